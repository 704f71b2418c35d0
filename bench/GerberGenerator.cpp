// GerberGenerator: writes one large, deterministic board drawing for the benchmarks, once as
// RS-274D (with its binary aperture table) and once as RS-274X; the pour mix, whose regions
// and polarity RS-274D cannot express, only as RS-274X.
//
// Usage: GerberGenerator [--mix board|legacy|pours|hatched|plane|silk] OUTDIR [SIZE_MB]
//   OUTDIR/big-274d.gbr  RS-274D, mm, 3.3 digits, leading zeros suppressed, absolute
//   OUTDIR/big.apt       the aperture table file the RS-274D file needs
//   OUTDIR/big-274x.gbr  RS-274X with %FSLAX33Y33*%, %MOMM*% and its own %ADD apertures
// Both Gerber files carry the same blocks after their headers, the RS-274D ones with
// sequence numbers, so the RS-274X file is about 30 % smaller. Every coordinate stays
// inside a 200 x 150 mm board whose lower left corner is at (10, 10) mm. A smaller SIZE_MB
// gives a prefix of the same drawing.
//
// Six mixes of features, each random but fixed:
//   board (default)  the proportions of a dense real board: about 3 pads (round,
//                    rectangular and oblong, up to 2.5 mm, in footprints and via fields)
//                    to 8 track pieces (0.1 ... 2.5 mm wide, thin ones far more common),
//                    about 5 % of the track pieces arcs (rounded corners, partial arcs).
//                    SIZE_MB (default 46) is the size of the RS-274X file: 46 MB is about
//                    1.1 million objects.
//   legacy           the earlier, lighter mix: round tracks up to 1 mm, round and square
//                    pads, and a third of the features arcs (rings, rounded corners,
//                    partial arcs). SIZE_MB (default 45) is the size of the RS-274D file.
//   pours            copper pours as Altium and CAM350 write them: regions of 50 ... 5000
//                    vertices with arcs, each followed by clear polarity clearances and
//                    islands and dark pads with thermal spokes. SIZE_MB (default 3) is the
//                    size of the RS-274X file; 3 MB is about 160 pours and 740 regions.
//   hatched          copper pours as older tools write them: grids of short strokes,
//                    outlines and pads; no regions.
//   plane            a negative (%IPNEG*%) inner plane: pin fields of thermal reliefs (the
//                    thermal primitive, or a ring whose spokes are cut out by exposure-off
//                    lines) and clearances, via clearance fields, split lines with arcs.
//   silk             a silkscreen: part outlines, circles, pin 1 marks and reference
//                    designators in a stroke font, 0.15 ... 0.254 mm wide.
//   The last three default to 3 MB of RS-274X, as pours does.

#include "BenchOptions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace perlido {
namespace {

// Lengths are integer micrometres: one unit of the 3.3 mm format.
constexpr int kUnitsPerMm = 1000;
constexpr int kBoardX0 = 10 * kUnitsPerMm;
constexpr int kBoardY0 = 10 * kUnitsPerMm;
constexpr int kBoardWidth = 200 * kUnitsPerMm;
constexpr int kBoardHeight = 150 * kUnitsPerMm;
// Flash centres, track points and arc circles keep this far from the outline, so that the
// largest pad (3 mm) and every arc stay on the board as well.
constexpr int kMargin = 3 * kUnitsPerMm;
constexpr std::uint64_t kSeed = 0x5045524c49444f31ULL;
constexpr double kLegacyDefaultSizeMb = 45.0;
constexpr double kBoardDefaultSizeMb = 46.0;
constexpr double kRealStyleDefaultSizeMb = 3.0;

struct Point {
    int x = 0;
    int y = 0;
};

struct Box {
    int x0, y0, x1, y1;
    bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

constexpr Box kInterior{kBoardX0 + kMargin, kBoardY0 + kMargin,
                        kBoardX0 + kBoardWidth - kMargin, kBoardY0 + kBoardHeight - kMargin};

// splitmix64: small, fast and the same on every platform, unlike the standard
// distributions, whose results differ between library implementations.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 ... n - 1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // lo ... hi inclusive.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) { return items[below(static_cast<int>(N))]; }

private:
    std::uint64_t m_state;
};

enum class PadShape { Round, Square, Rectangle, Oblong };

struct Aperture {
    int dCode;
    PadShape shape;
    int size;        // diameter, side or width, micrometres
    int height = 0;  // rectangle and oblong: height, micrometres
};

enum class Mix { Board, Legacy, Pours, Hatched, Plane, Silk };

// D10 ... D19 round track apertures, D20 ... D29 round pads, D30 ... D39 square pads of the
// same sizes as the round ones.
constexpr std::array<int, 10> kTrackSizes{100, 127, 150, 200, 254, 300, 400, 500, 800, 1000};
constexpr std::array<int, 10> kPadSizes{600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2500, 3000};
constexpr int kFirstTrack = 10;
constexpr int kFirstRoundPad = 20;
constexpr int kFirstSquarePad = 30;

std::vector<Aperture> legacyApertureList()
{
    std::vector<Aperture> list;
    for (std::size_t i = 0; i < kTrackSizes.size(); ++i)
        list.push_back({kFirstTrack + static_cast<int>(i), PadShape::Round, kTrackSizes[i]});
    for (std::size_t i = 0; i < kPadSizes.size(); ++i)
        list.push_back({kFirstRoundPad + static_cast<int>(i), PadShape::Round, kPadSizes[i]});
    for (std::size_t i = 0; i < kPadSizes.size(); ++i)
        list.push_back({kFirstSquarePad + static_cast<int>(i), PadShape::Square, kPadSizes[i]});
    return list;
}

// The board mix: D10 ... D22 round track apertures, D30 ... D37 round pads, D40 ... D47
// rectangular pads, D50 ... D55 oblong pads.
constexpr std::array<int, 13> kBoardTrackSizes{100, 127, 150, 200, 254, 300, 400, 500, 800, 1000, 1500, 2000, 2500};
constexpr std::array<int, 8> kBoardRoundPads{500, 600, 800, 1000, 1200, 1500, 2000, 2500};
constexpr std::array<Point, 8> kBoardRectPads{
    {{500, 300}, {800, 400}, {1000, 600}, {1200, 800}, {1500, 1000}, {2000, 1200}, {2500, 1500}, {1600, 1600}}};
constexpr std::array<Point, 6> kBoardOblongPads{{{800, 400}, {1200, 600}, {1600, 800}, {2000, 1000}, {2500, 1200}, {1500, 2500}}};
constexpr int kBoardFirstTrack = 10;
constexpr int kBoardFirstRound = 30;
constexpr int kBoardFirstRect = 40;
constexpr int kBoardFirstOblong = 50;

std::vector<Aperture> boardApertureList()
{
    std::vector<Aperture> list;
    for (std::size_t i = 0; i < kBoardTrackSizes.size(); ++i)
        list.push_back({kBoardFirstTrack + static_cast<int>(i), PadShape::Round, kBoardTrackSizes[i]});
    for (std::size_t i = 0; i < kBoardRoundPads.size(); ++i)
        list.push_back({kBoardFirstRound + static_cast<int>(i), PadShape::Round, kBoardRoundPads[i]});
    for (std::size_t i = 0; i < kBoardRectPads.size(); ++i)
        list.push_back({kBoardFirstRect + static_cast<int>(i), PadShape::Rectangle, kBoardRectPads[i].x,
                        kBoardRectPads[i].y});
    for (std::size_t i = 0; i < kBoardOblongPads.size(); ++i)
        list.push_back({kBoardFirstOblong + static_cast<int>(i), PadShape::Oblong, kBoardOblongPads[i].x,
                        kBoardOblongPads[i].y});
    return list;
}

// Micrometres as a millimetre text without trailing zeros: 127 -> "0.127", 1000 -> "1".
std::string mmText(int units)
{
    std::string text = std::to_string(units / kUnitsPerMm);
    int fraction = units % kUnitsPerMm;
    if (fraction != 0) {
        std::string f = std::to_string(fraction);
        f.insert(0, 3 - f.size(), '0');
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        text += "." + f;
    }
    return text;
}

// An output file written under a temporary name and renamed into place when complete, so
// that a cut-short run never leaves a file that looks finished.
class OutputFile {
public:
    explicit OutputFile(std::filesystem::path path)
        : m_path(std::move(path)), m_tempPath(m_path.string() + ".part")
    {
        m_file = std::fopen(m_tempPath.c_str(), "wb");
        if (!m_file)
            throw std::runtime_error("cannot create " + m_tempPath.string() + ": " +
                                     std::strerror(errno));
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile()
    {
        if (m_file) {
            std::fclose(m_file);
            std::remove(m_tempPath.c_str());
        }
    }

    void write(const char* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, m_file) != size)
            throw std::runtime_error("cannot write " + m_tempPath.string() + ": " +
                                     std::strerror(errno));
        m_bytes += size;
    }
    void write(const std::string& text) { write(text.data(), text.size()); }

    void commit()
    {
        std::FILE* file = m_file;
        m_file = nullptr;
        if (std::fclose(file) != 0)
            throw std::runtime_error("cannot write " + m_tempPath.string());
        std::filesystem::rename(m_tempPath, m_path);
    }

    std::uint64_t bytes() const { return m_bytes; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::filesystem::path m_tempPath;
    std::FILE* m_file = nullptr;
    std::uint64_t m_bytes = 0;
};

struct Counts {
    std::uint64_t flashes = 0;
    std::uint64_t strokes = 0;
    std::uint64_t arcs = 0;
    std::uint64_t fullCircles = 0;  // included in arcs
    std::uint64_t moves = 0;
    std::uint64_t selections = 0;
    std::uint64_t regions = 0;
    std::uint64_t polaritySwitches = 0;
    std::uint64_t blocks = 0;
    std::uint64_t primitives() const { return flashes + strokes + arcs; }
};

// Writes the blocks of the drawing to both Gerber files. Every drawing block carries both
// coordinates and its operation code, an arc block both centre offsets; G01/G02/G03 appear
// where the interpolation changes. In the RS-274D file the blocks other than comments and
// the G01/G75/M02 codes start with a sequence number (N1, N2 ...), as photoplotter files
// of that generation do; RS-274X has dropped sequence numbers (gerbv rejects them), so
// the RS-274X file has the same blocks without them. Lines end in CR LF.
class BlockWriter {
public:
    // rs274d may be null: a mix of RS-274X features only (regions, polarity) has no RS-274D file.
    BlockWriter(OutputFile* rs274d, OutputFile& rs274x) : m_rs274d(rs274d), m_rs274x(rs274x) {}

    void comment(const std::string& text)
    {
        m_line += "G04 ";
        m_line += text;
        endBlock();
        // A reader may fall back to linear after a comment: name the mode again next time.
        m_interpolation = 0;
    }

    // A block of its own, without sequence number (G01*, G75*, G36*, M02*).
    void code(const char* text)
    {
        m_line += text;
        endBlock();
    }

    // An RS-274X parameter block such as "LPC" (written as %LPC*%); only in the RS-274X file.
    void parameter(const char* text)
    {
        m_buffer274x += '%';
        m_buffer274x += text;
        m_buffer274x += "*%\r\n";
        ++m_counts.blocks;
    }

    // Clear (%LPC*%) or dark (%LPD*%) polarity from here on; nothing when it is so already.
    void polarity(bool clear)
    {
        if (clear == m_clear)
            return;
        m_clear = clear;
        parameter(clear ? "LPC" : "LPD");
        ++m_counts.polaritySwitches;
    }

    // A region (G36 ... G37): the contour's points follow as move, stroke and arc calls.
    void beginRegion()
    {
        code("G36");
        ++m_counts.regions;
    }
    void endRegion() { code("G37"); }

    void select(int dCode)
    {
        if (dCode == m_aperture)
            return;
        m_aperture = dCode;
        sequence();
        m_line += "G54D";
        appendInt(dCode);
        endBlock();
        ++m_counts.selections;
    }

    // A move to p; with again, also when the current point is p already (CAD exports that
    // write every track piece as its own D02/D01 pair do that).
    void move(Point p, bool again = false)
    {
        if (!again && m_started && p.x == m_current.x && p.y == m_current.y)
            return;
        sequence();
        coordinates(p);
        m_line += "D02";
        endBlock();
        ++m_counts.moves;
    }

    void stroke(Point p)
    {
        sequence();
        interpolation(1);
        coordinates(p);
        m_line += "D01";
        endBlock();
        ++m_counts.strokes;
    }

    void flash(Point p)
    {
        sequence();
        coordinates(p);
        m_line += "D03";
        endBlock();
        ++m_counts.flashes;
    }

    // An arc from the current point to end around current + (i, j); full-circle mode, so
    // the signs of i and j are those of the centre offset. end equal to the current point
    // draws the whole circle.
    void arc(bool clockwise, Point end, int i, int j)
    {
        const bool full = end.x == m_current.x && end.y == m_current.y;
        sequence();
        interpolation(clockwise ? 2 : 3);
        coordinates(end);
        m_line += 'I';
        appendInt(i);
        m_line += 'J';
        appendInt(j);
        m_line += "D01";
        endBlock();
        ++m_counts.arcs;
        if (full)
            ++m_counts.fullCircles;
    }

    Point current() const { return m_current; }
    const Counts& counts() const { return m_counts; }
    // Bytes of the RS-274D body so far.
    std::uint64_t bytesWritten() const { return m_written + m_buffer274d.size(); }
    // Bytes of the RS-274X body so far.
    std::uint64_t bytesWritten274x() const { return m_written274x + m_buffer274x.size(); }

    void flush()
    {
        if (m_rs274d)
            m_rs274d->write(m_buffer274d);
        m_rs274x.write(m_buffer274x);
        m_written += m_buffer274d.size();
        m_written274x += m_buffer274x.size();
        m_buffer274d.clear();
        m_buffer274x.clear();
    }

private:
    static constexpr std::size_t kFlushSize = 1 << 20;

    void appendInt(long long value)
    {
        char digits[24];
        auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_line.append(digits, result.ptr);
    }

    void sequence() { m_numbered = true; }

    void interpolation(int mode)
    {
        if (mode == m_interpolation)
            return;
        m_interpolation = mode;
        m_line += mode == 1 ? "G01" : mode == 2 ? "G02" : "G03";
    }

    void coordinates(Point p)
    {
        m_line += 'X';
        appendInt(p.x);
        m_line += 'Y';
        appendInt(p.y);
        m_current = p;
        m_started = true;
    }

    void endBlock()
    {
        m_line += "*\r\n";
        if (m_numbered) {
            char digits[24];
            auto result = std::to_chars(digits, digits + sizeof digits, ++m_sequence);
            m_buffer274d += 'N';
            m_buffer274d.append(digits, result.ptr);
            m_numbered = false;
        }
        if (m_rs274d)
            m_buffer274d += m_line;
        else
            m_buffer274d.clear();
        m_buffer274x += m_line;
        m_line.clear();
        ++m_counts.blocks;
        if (m_buffer274d.size() >= kFlushSize || m_buffer274x.size() >= kFlushSize)
            flush();
    }

    OutputFile* m_rs274d;
    OutputFile& m_rs274x;
    std::string m_line;
    bool m_numbered = false;
    std::string m_buffer274d;
    std::string m_buffer274x;
    std::uint64_t m_written = 0;
    std::uint64_t m_written274x = 0;
    long long m_sequence = 0;
    int m_aperture = 0;
    int m_interpolation = 1;
    bool m_clear = false;
    Point m_current;
    bool m_started = false;
    Counts m_counts;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point scaled(Point direction, int length) { return {direction.x * length, direction.y * length}; }
Point turnedLeft(Point d) { return {-d.y, d.x}; }
Point turnedRight(Point d) { return {d.y, -d.x}; }

constexpr std::array<Point, 4> kAxisDirections{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

// The features of the legacy mix; each call adds one feature at a random place.
class LegacyGenerator {
public:
    explicit LegacyGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, generated (fixed seed)");
        m_writer.code("G01");
        m_writer.code("G75");
        m_writer.comment("Board outline");
        m_writer.select(kFirstTrack);
        const Point corners[] = {{kBoardX0, kBoardY0},
                                 {kBoardX0 + kBoardWidth, kBoardY0},
                                 {kBoardX0 + kBoardWidth, kBoardY0 + kBoardHeight},
                                 {kBoardX0, kBoardY0 + kBoardHeight}};
        m_writer.move(corners[0]);
        for (int i = 1; i <= 4; ++i)
            m_writer.stroke(corners[i % 4]);
    }

    void addFeature()
    {
        ++m_features;
        if (m_features % 5000 == 0)
            m_writer.comment("Feature " + std::to_string(m_features));
        const int roll = m_random.below(100);
        if (roll < 52)
            addTrack();
        else if (roll < 57)
            addFootprint();
        else if (roll < 61)
            addViaField();
        else if (roll < 70)
            addRing();
        else if (roll < 85)
            addRoundedCorner();
        else
            addPartialArc();
    }

    void finish() { m_writer.code("M02"); }

private:
    Point randomPoint(const Box& box)
    {
        return {m_random.range(box.x0, box.x1), m_random.range(box.y0, box.y1)};
    }

    // Thin tracks are far more common than wide ones.
    int trackAperture()
    {
        static constexpr std::array<int, 16> kWeighted{0, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 8};
        const int index = m_random.chance(2) ? 9 : m_random.pick(kWeighted);
        return kFirstTrack + index;
    }

    // A polyline of one to six segments in the eight directions of board routing.
    void addTrack()
    {
        static constexpr std::array<Point, 8> kDirections{
            {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
        m_writer.select(trackAperture());
        Point p = randomPoint(kInterior);
        m_writer.move(p);
        int direction = m_random.below(8);
        const int segments = m_random.range(1, 4);
        for (int s = 0; s < segments; ++s) {
            if (s > 0)
                direction = (direction + m_random.range(-1, 1) + 8) % 8;
            int length = m_random.range(300, 9000);
            Point next;
            for (int attempt = 0;; ++attempt) {
                const Point d = kDirections[direction];
                // A diagonal step of the same routed length moves length / sqrt(2) on each axis.
                const int step = (d.x != 0 && d.y != 0) ? length * 707 / 1000 : length;
                next = p + scaled(d, step);
                if (kInterior.contains(next))
                    break;
                if (attempt < 8) {
                    direction = (direction + 3) % 8;
                } else {
                    length /= 2;
                    if (length < 10)
                        return;
                }
            }
            m_writer.stroke(next);
            p = next;
        }
    }

    // A part: two rows (SOIC, DIP), four sides (QFP), a grid (BGA) or one row (header).
    // Pin 1 is square, or every pad is square, as surface-mount parts often have.
    void addFootprint()
    {
        static constexpr std::array<int, 5> kPitches{1000, 1270, 2000, 2540, 3000};
        const int pitch = m_random.pick(kPitches);
        // The largest pad that leaves a gap of at least 0.25 mm between neighbours.
        int padIndex = 0;
        while (padIndex + 1 < static_cast<int>(kPadSizes.size()) && kPadSizes[padIndex + 1] + 250 <= pitch)
            ++padIndex;
        padIndex = m_random.range(0, padIndex);
        const bool allSquare = m_random.chance(35);
        const int roundPad = kFirstRoundPad + padIndex;
        const int squarePad = kFirstSquarePad + padIndex;

        std::vector<Point> pads;
        const int kind = m_random.below(4);
        if (kind == 0) {  // two rows
            const int perRow = m_random.range(3, 14);
            const int rowGap = pitch * m_random.range(3, 6);
            for (int i = 0; i < perRow; ++i)
                pads.push_back({i * pitch, 0});
            for (int i = perRow - 1; i >= 0; --i)
                pads.push_back({i * pitch, rowGap});
        } else if (kind == 1) {  // four sides
            const int perSide = m_random.range(4, 16);
            const int side = (perSide + 3) * pitch;
            for (int i = 0; i < perSide; ++i)
                pads.push_back({(i + 2) * pitch, 0});
            for (int i = 0; i < perSide; ++i)
                pads.push_back({side, (i + 2) * pitch});
            for (int i = perSide - 1; i >= 0; --i)
                pads.push_back({(i + 2) * pitch, side});
            for (int i = perSide - 1; i >= 0; --i)
                pads.push_back({0, (i + 2) * pitch});
        } else if (kind == 2) {  // grid
            const int columns = m_random.range(3, 10);
            const int rows = m_random.range(3, 10);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    pads.push_back({c * pitch, r * pitch});
        } else {  // one row, across or up
            const int count = m_random.range(2, 20);
            const bool vertical = m_random.chance(50);
            for (int i = 0; i < count; ++i)
                pads.push_back(vertical ? Point{0, i * pitch} : Point{i * pitch, 0});
        }

        int width = 0;
        int height = 0;
        for (const Point& p : pads) {
            width = std::max(width, p.x);
            height = std::max(height, p.y);
        }
        if (width > kInterior.x1 - kInterior.x0 || height > kInterior.y1 - kInterior.y0)
            return;
        const Point origin{m_random.range(kInterior.x0, kInterior.x1 - width),
                           m_random.range(kInterior.y0, kInterior.y1 - height)};

        m_writer.select(squarePad);
        m_writer.flash(origin + pads[0]);
        if (!allSquare)
            m_writer.select(roundPad);
        for (std::size_t i = 1; i < pads.size(); ++i)
            m_writer.flash(origin + pads[i]);
    }

    // Scattered vias around a spot: small round pads.
    void addViaField()
    {
        m_writer.select(kFirstRoundPad + m_random.below(2));
        const int count = m_random.range(3, 24);
        const int spread = m_random.range(2000, 15000);
        const Point centre = randomPoint(kInterior);
        const Box field{std::max(kInterior.x0, centre.x - spread), std::max(kInterior.y0, centre.y - spread),
                        std::min(kInterior.x1, centre.x + spread), std::min(kInterior.y1, centre.y + spread)};
        for (int i = 0; i < count; ++i) {
            // Via positions on a 0.05 mm grid, as routers place them.
            Point p = randomPoint(field);
            p.x -= (p.x - kBoardX0) % 50;
            p.y -= (p.y - kBoardY0) % 50;
            m_writer.flash(p);
        }
    }

    // A whole circle: start on the circle, end at the start, centre offset I only.
    void addRing()
    {
        m_writer.select(kFirstTrack + m_random.range(0, 5));
        const int radius = m_random.range(400, kMargin);
        const Box centres{kInterior.x0 + radius, kInterior.y0 + radius, kInterior.x1 - radius,
                          kInterior.y1 - radius};
        const Point centre = randomPoint(centres);
        const Point start{centre.x + radius, centre.y};
        m_writer.move(start);
        m_writer.arc(m_random.chance(50), start, -radius, 0);
    }

    // A track with a rounded 90 degree corner: straight, quarter arc, straight.
    void addRoundedCorner()
    {
        const Point d = m_random.pick(kAxisDirections);
        const bool clockwise = m_random.chance(50);
        const int first = m_random.range(500, 8000);
        const int radius = m_random.range(200, 3000);
        const int second = m_random.range(500, 8000);
        const Point start = randomPoint(kInterior);
        const Point corner = start + scaled(d, first);
        const Point offset = scaled(clockwise ? turnedRight(d) : turnedLeft(d), radius);
        const Point centre = corner + offset;
        const Point arcEnd = centre + scaled(d, radius);
        const Point end = arcEnd + scaled(clockwise ? turnedRight(d) : turnedLeft(d), second);
        if (!kInterior.contains(corner) || !kInterior.contains(arcEnd) || !kInterior.contains(end))
            return;
        m_writer.select(trackAperture());
        m_writer.move(start);
        m_writer.stroke(corner);
        m_writer.arc(clockwise, arcEnd, offset.x, offset.y);
        m_writer.stroke(end);
    }

    // An arc of 15 ... 345 degrees in steps of 15 degrees, ends rounded to the grid.
    void addPartialArc()
    {
        const int radius = m_random.range(300, kMargin);
        const Box centres{kInterior.x0 + radius, kInterior.y0 + radius, kInterior.x1 - radius,
                          kInterior.y1 - radius};
        const Point centre = randomPoint(centres);
        const bool clockwise = m_random.chance(50);
        const int startDegrees = 15 * m_random.below(24);
        const int sweep = 15 * m_random.range(1, 23);
        const int endDegrees = clockwise ? startDegrees - sweep : startDegrees + sweep;
        const auto onCircle = [&](int degrees) {
            const double a = degrees * 3.14159265358979323846 / 180.0;
            return Point{centre.x + static_cast<int>(std::lround(radius * std::cos(a))),
                         centre.y + static_cast<int>(std::lround(radius * std::sin(a)))};
        };
        const Point start = onCircle(startDegrees);
        const Point end = onCircle(endDegrees);
        m_writer.select(trackAperture());
        m_writer.move(start);
        m_writer.arc(clockwise, end, centre.x - start.x, centre.y - start.y);
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
};

// The board's outline, stroked with the widest track aperture: both board mixes start so.
void writeBoardOutline(BlockWriter& writer)
{
    writer.comment("Board outline");
    writer.select(kBoardFirstTrack + 3);
    const Point corners[] = {{kBoardX0, kBoardY0},
                             {kBoardX0 + kBoardWidth, kBoardY0},
                             {kBoardX0 + kBoardWidth, kBoardY0 + kBoardHeight},
                             {kBoardX0, kBoardY0 + kBoardHeight}};
    writer.move(corners[0]);
    for (int i = 1; i <= 4; ++i)
        writer.stroke(corners[i % 4]);
}

// The features of the board mix. Each call adds one feature; the kind is chosen so that
// the counts keep to about 3 pads for 8 track pieces and one arc in 20 track pieces.
class DenseBoardGenerator {
public:
    explicit DenseBoardGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed ^ 0xB0A2D) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, dense mix, generated (fixed seed)");
        m_writer.code("G01");
        m_writer.code("G75");
        writeBoardOutline(m_writer);
    }

    void addFeature()
    {
        ++m_features;
        if (m_features % 5000 == 0)
            m_writer.comment("Feature " + std::to_string(m_features));
        const Counts& c = m_writer.counts();
        const std::uint64_t pieces = c.strokes + c.arcs;
        if (c.flashes * 8 < pieces * 3) {
            if (m_random.chance(80))
                addFootprint();
            else
                addViaField();
        } else if (c.arcs * 20 < pieces) {
            if (m_random.chance(60))
                addRoundedCorner();
            else
                addPartialArc();
        } else {
            addTrack();
        }
    }

    void finish() { m_writer.code("M02"); }

private:
    Point randomPoint(const Box& box) { return {m_random.range(box.x0, box.x1), m_random.range(box.y0, box.y1)}; }

    // Signal tracks of 0.1 ... 0.3 mm are most of a board; power and wide tracks are rarer.
    int trackAperture()
    {
        static constexpr std::array<int, 20> kWeighted{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10};
        const int index = m_random.chance(3) ? m_random.range(10, 12) : m_random.pick(kWeighted);
        return kBoardFirstTrack + index;
    }

    void addTrack()
    {
        static constexpr std::array<Point, 8> kDirections{
            {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
        m_writer.select(trackAperture());
        Point p = randomPoint(kInterior);
        int direction = m_random.below(8);
        const int segments = m_random.range(1, 4);
        for (int s = 0; s < segments; ++s) {
            if (s > 0)
                direction = (direction + (m_random.chance(50) ? 1 : 7)) % 8;
            int length = m_random.range(300, 9000);
            Point next;
            for (int attempt = 0;; ++attempt) {
                const Point d = kDirections[direction];
                const int step = (d.x != 0 && d.y != 0) ? length * 707 / 1000 : length;
                next = p + scaled(d, step);
                if (kInterior.contains(next))
                    break;
                if (attempt < 8) {
                    direction = (direction + 3) % 8;
                } else {
                    length /= 2;
                    if (length < 10)
                        return;
                }
            }
            m_writer.move(p, true);
            m_writer.stroke(next);
            p = next;
        }
    }

    // The pads of a part: two rows (SOIC, chip arrays), four sides (QFP), a grid (BGA), a
    // row (headers) or a two-pad chip. The pad is the largest that leaves 0.2 mm between
    // neighbours, or smaller.
    void addFootprint()
    {
        static constexpr std::array<int, 6> kPitches{500, 650, 800, 1000, 1270, 2540};
        const int pitch = m_random.pick(kPitches);
        const int kind = m_random.below(5);
        std::vector<Point> pads;
        if (kind == 0) {
            const int perRow = m_random.range(3, 24);
            const int rowGap = pitch * m_random.range(4, 8);
            for (int i = 0; i < perRow; ++i)
                pads.push_back({i * pitch, 0});
            for (int i = perRow - 1; i >= 0; --i)
                pads.push_back({i * pitch, rowGap});
        } else if (kind == 1) {
            const int perSide = m_random.range(8, 36);
            const int side = (perSide + 3) * pitch;
            for (int i = 0; i < perSide; ++i)
                pads.push_back({(i + 2) * pitch, 0});
            for (int i = 0; i < perSide; ++i)
                pads.push_back({side, (i + 2) * pitch});
            for (int i = perSide - 1; i >= 0; --i)
                pads.push_back({(i + 2) * pitch, side});
            for (int i = perSide - 1; i >= 0; --i)
                pads.push_back({0, (i + 2) * pitch});
        } else if (kind == 2) {
            const int columns = m_random.range(4, 20);
            const int rows = m_random.range(4, 20);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    pads.push_back({c * pitch, r * pitch});
        } else if (kind == 3) {
            const int count = m_random.range(2, 40);
            const bool vertical = m_random.chance(50);
            for (int i = 0; i < count; ++i)
                pads.push_back(vertical ? Point{0, i * pitch} : Point{i * pitch, 0});
        } else {
            const int gap = m_random.range(1000, 3500);
            pads.push_back({0, 0});
            pads.push_back(m_random.chance(50) ? Point{gap, 0} : Point{0, gap});
        }

        int width = 0, height = 0;
        for (const Point& p : pads) {
            width = std::max(width, p.x);
            height = std::max(height, p.y);
        }
        if (width > kInterior.x1 - kInterior.x0 || height > kInterior.y1 - kInterior.y0)
            return;
        const Point origin{m_random.range(kInterior.x0, kInterior.x1 - width),
                           m_random.range(kInterior.y0, kInterior.y1 - height)};

        const int room = kind == 4 ? 2500 : pitch - 200;
        const int shape = m_random.below(3);
        int dCode = kBoardFirstRound;
        if (shape == 0) {
            int i = 0;
            while (i + 1 < static_cast<int>(kBoardRoundPads.size()) && kBoardRoundPads[i + 1] <= room)
                ++i;
            dCode = kBoardFirstRound + m_random.range(0, i);
        } else {
            const int count = shape == 1 ? static_cast<int>(kBoardRectPads.size()) : static_cast<int>(kBoardOblongPads.size());
            int i = 0;
            while (i + 1 < count && std::min(shape == 1 ? kBoardRectPads[i + 1].x : kBoardOblongPads[i + 1].x,
                                              shape == 1 ? kBoardRectPads[i + 1].y : kBoardOblongPads[i + 1].y) <= room)
                ++i;
            dCode = (shape == 1 ? kBoardFirstRect : kBoardFirstOblong) + m_random.range(0, i);
        }
        m_writer.select(dCode);
        for (const Point& p : pads)
            m_writer.flash(origin + p);
    }

    void addViaField()
    {
        m_writer.select(kBoardFirstRound + m_random.below(3));
        const int count = m_random.range(5, 40);
        const int spread = m_random.range(2000, 15000);
        const Point centre = randomPoint(kInterior);
        const Box field{std::max(kInterior.x0, centre.x - spread), std::max(kInterior.y0, centre.y - spread),
                        std::min(kInterior.x1, centre.x + spread), std::min(kInterior.y1, centre.y + spread)};
        for (int i = 0; i < count; ++i) {
            Point p = randomPoint(field);
            p.x -= (p.x - kBoardX0) % 50;
            p.y -= (p.y - kBoardY0) % 50;
            m_writer.flash(p);
        }
    }

    void addRoundedCorner()
    {
        const Point d = m_random.pick(kAxisDirections);
        const bool clockwise = m_random.chance(50);
        const int first = m_random.range(500, 8000);
        const int radius = m_random.range(200, 3000);
        const int second = m_random.range(500, 8000);
        const Point start = randomPoint(kInterior);
        const Point corner = start + scaled(d, first);
        const Point offset = scaled(clockwise ? turnedRight(d) : turnedLeft(d), radius);
        const Point centre = corner + offset;
        const Point arcEnd = centre + scaled(d, radius);
        const Point end = arcEnd + scaled(clockwise ? turnedRight(d) : turnedLeft(d), second);
        if (!kInterior.contains(corner) || !kInterior.contains(arcEnd) || !kInterior.contains(end))
            return;
        m_writer.select(trackAperture());
        m_writer.move(start);
        m_writer.stroke(corner);
        m_writer.arc(clockwise, arcEnd, offset.x, offset.y);
        m_writer.stroke(end);
    }

    void addPartialArc()
    {
        const int radius = m_random.range(300, kMargin);
        const Box centres{kInterior.x0 + radius, kInterior.y0 + radius, kInterior.x1 - radius,
                          kInterior.y1 - radius};
        const Point centre = randomPoint(centres);
        const bool clockwise = m_random.chance(50);
        const int startDegrees = 15 * m_random.below(24);
        const int sweep = 15 * m_random.range(1, 23);
        const int endDegrees = clockwise ? startDegrees - sweep : startDegrees + sweep;
        const auto onCircle = [&](int degrees) {
            const double a = degrees * 3.14159265358979323846 / 180.0;
            return Point{centre.x + static_cast<int>(std::lround(radius * std::cos(a))),
                         centre.y + static_cast<int>(std::lround(radius * std::sin(a)))};
        };
        const Point start = onCircle(startDegrees);
        const Point end = onCircle(endDegrees);
        m_writer.select(trackAperture());
        m_writer.move(start);
        m_writer.arc(clockwise, end, centre.x - start.x, centre.y - start.y);
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
};

// The pour mix: D10 ... D22 round track apertures and the pads of the board mix, and the
// clearances cut around pads in a pour: D60 ... D67 round ones, 0.5 mm larger than the
// round pads, D70 ... D77 rectangular ones, 0.5 mm larger than the rectangular pads.
constexpr int kPourFirstRoundClearance = 60;
constexpr int kPourFirstRectClearance = 70;
constexpr int kClearanceGrowth = 500;

std::vector<Aperture> pourApertureList()
{
    std::vector<Aperture> list = boardApertureList();
    for (std::size_t i = 0; i < kBoardRoundPads.size(); ++i)
        list.push_back({kPourFirstRoundClearance + static_cast<int>(i), PadShape::Round,
                        kBoardRoundPads[i] + kClearanceGrowth});
    for (std::size_t i = 0; i < kBoardRectPads.size(); ++i)
        list.push_back({kPourFirstRectClearance + static_cast<int>(i), PadShape::Rectangle,
                        kBoardRectPads[i].x + kClearanceGrowth, kBoardRectPads[i].y + kClearanceGrowth});
    std::sort(list.begin(), list.end(), [](const Aperture& a, const Aperture& b) { return a.dCode < b.dCode; });
    return list;
}

// The features of the pour mix, as the copper layers of Altium and CAM350 carry them: each
// call adds one copper pour, a region (G36/G37) of 50 ... 5000 vertices whose outline has
// arcs in it (G75 multi-quadrant G02/G03), then, in one to three rounds, clear polarity
// (%LPC*%) for the clearances of the pads inside the pour and for clear islands (regions
// of 52 ... 124 vertices with rounded corners), and dark polarity (%LPD*%) again for the
// pads themselves, their thermal spokes and the tracks leaving them.
class PourGenerator {
public:
    explicit PourGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed ^ 0x90A25) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, copper pours with clear islands, generated (fixed seed)");
        m_writer.code("G01");
        m_writer.code("G75");
        m_writer.parameter("LPD");
        writeBoardOutline(m_writer);
    }

    void addFeature()
    {
        ++m_features;
        m_writer.comment("Polygon pour " + std::to_string(m_features));
        m_writer.polarity(false);
        const Pour pour = makePour();
        writePour(pour);
        const int rounds = m_random.range(1, 3);
        for (int r = 0; r < rounds; ++r)
            addCutRound(pour);
    }

    void finish() { m_writer.code("M02"); }

private:
    static constexpr double kPi = 3.14159265358979323846;

    // A star-shaped outline around centre: its radius at angle a is
    // radius * (1 + a1 sin(k1 a + p1) + a2 sin(k2 a + p2)), never below 0.6 radius.
    struct Pour {
        Point centre;
        int radius = 0;
        int vertices = 0;
        double a1 = 0, a2 = 0, p1 = 0, p2 = 0;
        int k1 = 0, k2 = 0;
        double radiusAt(double angle) const
        {
            return radius * (1.0 + a1 * std::sin(k1 * angle + p1) + a2 * std::sin(k2 * angle + p2));
        }
        Point at(double angle, double fraction) const
        {
            const double r = radiusAt(angle) * fraction;
            return {centre.x + static_cast<int>(std::lround(r * std::cos(angle))),
                    centre.y + static_cast<int>(std::lround(r * std::sin(angle)))};
        }
    };

    Pour makePour()
    {
        Pour pour;
        // Most pours are small fills between parts; a few are planes of thousands of vertices.
        const int size = m_random.below(100);
        // Small fills between parts, larger areas, a few planes; the outline of a larger
        // pour is cut into shorter edges, as the tools flatten the arcs of its clearances.
        const int largest = std::min(kInterior.x1 - kInterior.x0, kInterior.y1 - kInterior.y0) * 10 / 29;
        if (size < 65) {
            pour.vertices = m_random.range(50, 300);
            pour.radius = m_random.range(3000, 10000);
        } else if (size < 93) {
            pour.vertices = m_random.range(300, 1500);
            pour.radius = m_random.range(8000, 20000);
        } else {
            pour.vertices = m_random.range(1500, 5000);
            pour.radius = m_random.range(15000, std::min(35000, largest));
        }
        pour.a1 = m_random.range(5, 25) / 100.0;
        pour.a2 = m_random.range(0, 15) / 100.0;
        pour.k1 = m_random.range(2, 7);
        pour.k2 = m_random.range(8, 40);
        pour.p1 = m_random.below(360) * kPi / 180;
        pour.p2 = m_random.below(360) * kPi / 180;
        // The pours go round a grid of 6 x 4 places, each somewhere near its place.
        const int reach = pour.radius * 14 / 10;
        const int place = static_cast<int>(m_features % 24);
        const Point aim{kInterior.x0 + (kInterior.x1 - kInterior.x0) * (2 * (place % 6) + 1) / 12,
                        kInterior.y0 + (kInterior.y1 - kInterior.y0) * (2 * (place / 6) + 1) / 8};
        const Box centres{kInterior.x0 + reach, kInterior.y0 + reach, kInterior.x1 - reach, kInterior.y1 - reach};
        pour.centre = {std::clamp(aim.x + m_random.range(-8000, 8000), centres.x0, centres.x1),
                       std::clamp(aim.y + m_random.range(-8000, 8000), centres.y0, centres.y1)};
        return pour;
    }

    // The contour through points (closed back to the first), one edge in arcPercent an arc
    // that bulges out of the contour or into it by a quarter of half its chord.
    void writeContour(const std::vector<Point>& points, int arcPercent)
    {
        m_writer.beginRegion();
        m_writer.move(points[0], true);
        const std::size_t n = points.size();
        for (std::size_t k = 1; k <= n; ++k) {
            const Point a = points[k - 1], b = points[k % n];
            if (!m_random.chance(arcPercent) || (a.x == b.x && a.y == b.y)) {
                m_writer.stroke(b);
                continue;
            }
            // The contour runs counterclockwise: the centre to the left of a -> b lies inside
            // (an outward bulge, drawn counterclockwise), to the right outside (clockwise).
            const bool outward = m_random.chance(60);
            const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
            const double lx = -(b.y - a.y), ly = b.x - a.x;  // left of a -> b, twice half the chord
            const double side = outward ? 1.0 : -1.0;
            const Point centre{static_cast<int>(std::lround(mx + side * lx)), static_cast<int>(std::lround(my + side * ly))};
            m_writer.arc(!outward, b, centre.x - a.x, centre.y - a.y);
        }
        m_writer.endRegion();
    }

    void writePour(const Pour& pour)
    {
        std::vector<Point> points;
        points.reserve(static_cast<std::size_t>(pour.vertices));
        for (int k = 0; k < pour.vertices; ++k) {
            const Point p = pour.at(2 * kPi * k / pour.vertices, 1.0);
            if (points.empty() || p.x != points.back().x || p.y != points.back().y)
                points.push_back(p);
        }
        writeContour(points, 20);
    }

    // A clear island: a rectangle of 1 ... 8 mm whose corners are rounded by 12 ... 30 short
    // edges each (52 ... 124 vertices), some of them arcs.
    void clearIsland(Point centre)
    {
        const int halfW = m_random.range(500, 4000), halfH = m_random.range(500, 4000);
        const int round = std::min(halfW, halfH) * m_random.range(20, 90) / 100;
        const int steps = m_random.range(12, 30);
        std::vector<Point> points;
        const Point corners[] = {{halfW - round, halfH - round}, {-(halfW - round), halfH - round},
                                 {-(halfW - round), -(halfH - round)}, {halfW - round, -(halfH - round)}};
        for (int c = 0; c < 4; ++c) {
            for (int s = 0; s <= steps; ++s) {
                const double a = (c + static_cast<double>(s) / steps) * kPi / 2;
                points.push_back({centre.x + corners[c].x + static_cast<int>(std::lround(round * std::cos(a))),
                                  centre.y + corners[c].y + static_cast<int>(std::lround(round * std::sin(a)))});
            }
        }
        writeContour(points, 10);
    }

    // One round of cuts: clearances and islands in clear polarity, then the pads, their
    // thermal spokes and a track from each in dark polarity.
    void addCutRound(const Pour& pour)
    {
        struct Pad {
            Point at;
            int index;   // into the round or the rectangular pads
            bool round;
        };
        std::vector<Pad> pads;
        const int count = m_random.range(3, 24);
        for (int i = 0; i < count; ++i) {
            const double angle = m_random.below(3600) * kPi / 1800;
            const double fraction = m_random.range(5, 75) / 100.0;
            pads.push_back({pour.at(angle, fraction), m_random.range(1, 6), m_random.chance(60)});
        }
        m_writer.polarity(true);
        for (const Pad& pad : pads) {
            m_writer.select((pad.round ? kPourFirstRoundClearance : kPourFirstRectClearance) + pad.index);
            m_writer.flash(pad.at);
        }
        const int islands = m_random.range(1, 7);
        for (int i = 0; i < islands; ++i) {
            const double angle = m_random.below(3600) * kPi / 1800;
            clearIsland(pour.at(angle, m_random.range(10, 60) / 100.0));
        }
        m_writer.polarity(false);
        for (const Pad& pad : pads) {
            m_writer.select((pad.round ? kBoardFirstRound : kBoardFirstRect) + pad.index);
            m_writer.flash(pad.at);
        }
        // Thermal spokes of 0.3 mm from each pad across its clearance into the pour.
        m_writer.select(kBoardFirstTrack + 5);
        for (const Pad& pad : pads) {
            const int reach = (pad.round ? kBoardRoundPads[pad.index] : kBoardRectPads[pad.index].x) / 2 + kClearanceGrowth;
            for (const Point& d : kAxisDirections) {
                m_writer.move(pad.at, true);
                m_writer.stroke(pad.at + scaled(d, reach));
            }
        }
        // A track from some of the pads out of the pour.
        m_writer.select(kBoardFirstTrack + m_random.below(6));
        for (const Pad& pad : pads) {
            if (!m_random.chance(30))
                continue;
            const Point d = m_random.pick(kAxisDirections);
            const Point end = pad.at + scaled(d, m_random.range(2000, 12000));
            if (!kInterior.contains(end))
                continue;
            m_writer.move(pad.at, true);
            m_writer.stroke(end);
        }
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
};

// The hatched mix: copper pours as older PCB tools wrote them, without regions: each pour
// is a grid of parallel strokes (and, in half of the pours, a second grid across it), each
// grid line broken into short strokes where the tool kept it clear of a pad, then the
// pour's outline stroked with the same aperture and the pads flashed in the gaps.
class HatchGenerator {
public:
    explicit HatchGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed ^ 0x4A7C4) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, hatched copper pours, generated (fixed seed)");
        m_writer.code("G01");
        writeBoardOutline(m_writer);
    }

    void addFeature()
    {
        ++m_features;
        m_writer.comment("Hatched pour " + std::to_string(m_features));
        Area area;
        area.halfW = m_random.range(4000, 30000);
        area.halfH = m_random.range(4000, 25000);
        area.power = m_random.range(2, 8);
        const Box centres{kInterior.x0 + area.halfW, kInterior.y0 + area.halfH, kInterior.x1 - area.halfW,
                          kInterior.y1 - area.halfH};
        area.centre = {m_random.range(centres.x0, std::max(centres.x0, centres.x1)),
                       m_random.range(centres.y0, std::max(centres.y0, centres.y1))};
        const int hatch = kBoardFirstTrack + m_random.range(2, 5);  // 0.15 ... 0.3 mm
        const int pitch = m_random.range(400, 1000);
        m_writer.select(hatch);
        hatchLines(area, pitch, false);
        if (m_random.chance(50))
            hatchLines(area, pitch, true);
        outline(area);
        for (const Point& pad : m_pads) {
            m_writer.select(kBoardFirstRound + m_random.range(0, 5));
            m_writer.flash(pad);
        }
        m_pads.clear();
    }

    void finish() { m_writer.code("M02"); }

private:
    static constexpr double kPi = 3.14159265358979323846;

    // A superellipse |x/halfW|^power + |y/halfH|^power <= 1 around centre.
    struct Area {
        Point centre;
        int halfW = 0, halfH = 0, power = 2;
        int halfSpanAt(int offset, int along, int across) const
        {
            const double t = std::abs(static_cast<double>(offset)) / across;
            if (t >= 1)
                return 0;
            return static_cast<int>(along * std::pow(1 - std::pow(t, power), 1.0 / power));
        }
    };

    // Grid lines across the area, every pitch, each cut into strokes of 1 ... 6 mm with gaps
    // of 1.5 ... 3 mm; one gap in five keeps a pad.
    void hatchLines(const Area& area, int pitch, bool vertical)
    {
        const int across = vertical ? area.halfW : area.halfH;
        const int along = vertical ? area.halfH : area.halfW;
        for (int offset = -across + pitch / 2; offset < across; offset += pitch) {
            const int half = area.halfSpanAt(offset, along, across);
            int from = -half;
            while (from < half) {
                const int to = std::min(half, from + m_random.range(1000, 6000));
                const auto at = [&](int t) {
                    return vertical ? Point{area.centre.x + offset, area.centre.y + t}
                                    : Point{area.centre.x + t, area.centre.y + offset};
                };
                m_writer.move(at(from), true);
                m_writer.stroke(at(to));
                const int gap = m_random.range(1500, 3000);
                if (to + gap < half && m_random.chance(20))
                    m_pads.push_back(at(to + gap / 2));
                from = to + gap;
            }
        }
    }

    void outline(const Area& area)
    {
        const int steps = m_random.range(48, 160);
        for (int k = 0; k <= steps; ++k) {
            const double a = 2 * kPi * k / steps;
            const double c = std::cos(a), s = std::sin(a);
            const double e = 2.0 / area.power;
            const Point p{area.centre.x + static_cast<int>(area.halfW * std::copysign(std::pow(std::abs(c), e), c)),
                          area.centre.y + static_cast<int>(area.halfH * std::copysign(std::pow(std::abs(s), e), s))};
            if (k == 0)
                m_writer.move(p, true);
            else
                m_writer.stroke(p);
        }
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
    std::vector<Point> m_pads;
};

// The plane mix: a negative plane layer (%IPNEG*%) as CAM350 and Allegro write inner
// power planes: what is drawn is where the copper is taken away. Pin fields whose pins
// are tied to the plane with thermal reliefs (macros: the thermal primitive, or a ring
// with its spokes cut out by exposure-off lines) or kept off it with round clearances,
// via fields of clearances, and split lines of wide strokes with arcs between plane areas.
constexpr int kPlaneFirstThermal = 80;    // D80 ... D83: THERMAL (primitive 7)
constexpr int kPlaneFirstCutThermal = 84; // D84 ... D87: THRCUT (ring, spokes cut out)
constexpr std::array<std::array<int, 3>, 4> kThermalSizes{
    {{1800, 1200, 300}, {2200, 1500, 350}, {2800, 2000, 400}, {3400, 2500, 500}}};

std::string planeMacros()
{
    std::string text = "%AMTHERMAL*\r\n7,0,0,$1,$2,$3,45*%\r\n"
                       "%AMTHRCUT*\r\n"
                       "1,1,$1,0,0*\r\n"
                       "1,0,$2,0,0*\r\n"
                       "21,0,$1,$3,0,0,45*\r\n"
                       "21,0,$1,$3,0,0,135*%\r\n";
    for (std::size_t i = 0; i < kThermalSizes.size(); ++i) {
        const auto& t = kThermalSizes[i];
        const std::string sizes = mmText(t[0]) + "X" + mmText(t[1]) + "X" + mmText(t[2]);
        text += "%ADD" + std::to_string(kPlaneFirstThermal + static_cast<int>(i)) + "THERMAL," + sizes + "*%\r\n";
        text += "%ADD" + std::to_string(kPlaneFirstCutThermal + static_cast<int>(i)) + "THRCUT," + sizes + "*%\r\n";
    }
    return text;
}

class PlaneGenerator {
public:
    explicit PlaneGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed ^ 0x91A4E) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, negative power plane, generated (fixed seed)");
        m_writer.code("G01");
        m_writer.code("G75");
        writeBoardOutline(m_writer);
    }

    void addFeature()
    {
        ++m_features;
        const int kind = m_random.below(100);
        if (kind < 55)
            pinField();
        else if (kind < 90)
            viaField();
        else
            splitLine();
    }

    void finish() { m_writer.code("M02"); }

private:
    Point somewhere(int reach)
    {
        return {m_random.range(kInterior.x0 + reach, kInterior.x1 - reach),
                m_random.range(kInterior.y0 + reach, kInterior.y1 - reach)};
    }

    // A connector or a BGA: rows of pins, most tied to the plane by a thermal relief.
    void pinField()
    {
        m_writer.comment("Pin field " + std::to_string(m_features));
        const int cols = m_random.range(2, 16), rows = m_random.range(1, 16);
        const int pitch = m_random.range(0, 1) ? 2540 : m_random.range(800, 2000);
        const Point origin = somewhere(std::max(cols, rows) * pitch);
        const int thermal = m_random.chance(50) ? kPlaneFirstThermal : kPlaneFirstCutThermal;
        const int size = m_random.range(0, 3);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const bool tied = m_random.chance(70);
                m_writer.select(tied ? thermal + size : kPourFirstRoundClearance + std::min(7, 3 + size));
                m_writer.flash({origin.x + c * pitch, origin.y + r * pitch});
            }
        }
    }

    // Vias passing through the plane: round clearances, scattered or in a row.
    void viaField()
    {
        m_writer.comment("Via clearances " + std::to_string(m_features));
        m_writer.select(kPourFirstRoundClearance + m_random.range(0, 3));
        const int count = m_random.range(10, 60);
        Point at = somewhere(10000);
        for (int i = 0; i < count; ++i) {
            m_writer.flash(at);
            at = {std::clamp(at.x + m_random.range(-1500, 1500), kInterior.x0, kInterior.x1),
                  std::clamp(at.y + m_random.range(-1500, 1500), kInterior.y0, kInterior.y1)};
        }
    }

    // A split between two plane areas: a wide track with a rounded turn.
    void splitLine()
    {
        m_writer.comment("Plane split " + std::to_string(m_features));
        m_writer.select(kBoardFirstTrack + m_random.range(6, 9));
        Point at = somewhere(20000);
        m_writer.move(at, true);
        for (int k = 0; k < 4; ++k) {
            const Point d = m_random.pick(kAxisDirections);
            const int r = m_random.range(2000, 6000);
            const Point end = at + scaled(d, m_random.range(5000, 15000));
            if (!kInterior.contains(end))
                break;
            m_writer.stroke(end);
            const Point turn = m_random.chance(50) ? turnedLeft(d) : turnedRight(d);
            const Point centre = end + scaled(turn, r);
            const Point after = centre + scaled(d, r);
            if (!kInterior.contains(after))
                break;
            const bool clockwise = turn.x == turnedRight(d).x && turn.y == turnedRight(d).y;
            m_writer.arc(clockwise, after, centre.x - end.x, centre.y - end.y);
            at = after;
        }
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
};

// The silkscreen mix: part outlines (strokes, rounded corners, circles), pin 1 marks and
// reference designators written in a stroke font, as every CAD tool writes the legend:
// thousands of short strokes with thin round apertures.
class SilkGenerator {
public:
    explicit SilkGenerator(BlockWriter& writer) : m_writer(writer), m_random(kSeed ^ 0x51C5) {}

    void start()
    {
        m_writer.comment("Benchmark board 200 x 150 mm, silkscreen legend, generated (fixed seed)");
        m_writer.code("G01");
        m_writer.code("G75");
        writeBoardOutline(m_writer);
    }

    void addFeature()
    {
        ++m_features;
        const int halfW = m_random.range(600, 8000), halfH = m_random.range(400, 6000);
        const Point centre{m_random.range(kInterior.x0 + halfW, kInterior.x1 - halfW - 6000),
                           m_random.range(kInterior.y0 + halfH + 2000, kInterior.y1 - halfH - 2000)};
        m_writer.select(kBoardFirstTrack + m_random.range(2, 4));  // 0.15 ... 0.254 mm
        if (m_random.chance(15))
            circle(centre, std::min(halfW, halfH));
        else
            box(centre, halfW, halfH);
        // Pin 1: a small circle beside the first corner.
        circle({centre.x - halfW - 500, centre.y + halfH + 500}, 200);
        static constexpr std::array<const char*, 8> kPrefixes{"R", "C", "U", "Q", "D", "L", "J", "TP"};
        const std::string name = std::string(m_random.pick(kPrefixes)) + std::to_string(m_random.range(1, 999));
        text({centre.x - halfW, centre.y + halfH + 900}, name, m_random.range(800, 1500));
    }

    void finish() { m_writer.code("M02"); }

private:
    void box(Point c, int halfW, int halfH)
    {
        const Point corners[] = {{c.x - halfW, c.y - halfH}, {c.x + halfW, c.y - halfH},
                                 {c.x + halfW, c.y + halfH}, {c.x - halfW, c.y + halfH}};
        m_writer.move(corners[0], true);
        for (int i = 1; i <= 4; ++i)
            m_writer.stroke(corners[i % 4]);
    }

    void circle(Point c, int r)
    {
        const Point start{c.x + r, c.y};
        m_writer.move(start, true);
        m_writer.arc(false, start, -r, 0);
    }

    // A glyph is up to four polylines on a 4 x 6 grid, points as "x y" digit pairs.
    static const char* glyph(char c)
    {
        switch (c) {
        case 'R': return "00060646434303|3340";
        case 'C': return "4606000040";
        case 'U': return "06000040|4640";
        case 'Q': return "0006464000|2240";
        case 'D': return "000636443200|";
        case 'L': return "060040";
        case 'J': return "46400000";
        case 'T': return "0646|2620";
        case 'P': return "00060646434303";
        case '0': return "0006464000|0046";
        case '1': return "15262620|1030";
        case '2': return "0646464303000040";
        case '3': return "06464000|0343";
        case '4': return "060343|4640";
        case '5': return "460603434000";
        case '6': return "4606000040434303";
        case '7': return "064620";
        case '8': return "0006464000|0343";
        case '9': return "4003060646434303";
        default: return "";
        }
    }

    void text(Point at, const std::string& s, int height)
    {
        const int unit = height / 6;
        for (char ch : s) {
            const char* g = glyph(ch);
            bool first = true;
            for (const char* p = g; *p != '\0'; ) {
                if (*p == '|') {
                    first = true;
                    ++p;
                    continue;
                }
                const Point q{at.x + (p[0] - '0') * unit, at.y + (p[1] - '0') * unit};
                if (first)
                    m_writer.move(q, true);
                else
                    m_writer.stroke(q);
                first = false;
                p += 2;
            }
            at.x += 6 * unit;
        }
    }

    BlockWriter& m_writer;
    Random m_random;
    long long m_features = 0;
};

// The table file: 990 records of 37 bytes, record k for D code k + 9: shape length,
// 15-byte shape field (code page 932), size length, 20-byte size field.
void writeApertureTable(const std::filesystem::path& path, const std::vector<Aperture>& apertures)
{
    constexpr int kRecords = 990;
    constexpr int kShapeField = 15;
    constexpr int kSizeField = 20;
    constexpr int kRecordSize = 2 + kShapeField + kSizeField;
    // "丸", "正方形", "長方形" and "楕円形" in code page 932; two sizes are written "W-H".
    static const std::string kRound = "\x8A\xDB";
    static const std::string kSquare = "\x90\xB3\x95\xFB\x8C\x60";
    static const std::string kRectangle = "\x92\xB7\x95\xFB\x8C\x60";
    static const std::string kOblong = "\x91\xC8\x89\x7E\x8C\x60";

    std::vector<char> table(static_cast<std::size_t>(kRecords) * kRecordSize, '\0');
    for (const Aperture& a : apertures) {
        const std::string& shape = a.shape == PadShape::Round    ? kRound
                                   : a.shape == PadShape::Square ? kSquare
                                   : a.shape == PadShape::Rectangle ? kRectangle
                                                                    : kOblong;
        std::string size = mmText(a.size);
        if (a.shape == PadShape::Rectangle || a.shape == PadShape::Oblong)
            size += "-" + mmText(a.height);
        char* record = table.data() + static_cast<std::size_t>(a.dCode - 10) * kRecordSize;
        record[0] = static_cast<char>(shape.size());
        std::memcpy(record + 1, shape.data(), shape.size());
        record[1 + kShapeField] = static_cast<char>(size.size());
        std::memcpy(record + 2 + kShapeField, size.data(), size.size());
    }
    OutputFile file(path);
    file.write(table.data(), table.size());
    file.commit();
}

std::string header274d(const std::vector<Aperture>& apertures)
{
    return "G04 RS-274D, mm, 3.3 digits, leading zeros suppressed, absolute, full-circle arcs*\r\n"
           "G04 Apertures: big.apt (D10 to D" + std::to_string(apertures.back().dCode) + ")*\r\n";
}

std::string header274x(const std::vector<Aperture>& apertures)
{
    std::string text = "G04 RS-274X, same drawing as big-274d.gbr*\r\n"
                       "%FSLAX33Y33*%\r\n"
                       "%MOMM*%\r\n";
    for (const Aperture& a : apertures) {
        const std::string size = mmText(a.size);
        text += "%ADD" + std::to_string(a.dCode);
        switch (a.shape) {
        case PadShape::Round: text += "C," + size; break;
        case PadShape::Square: text += "R," + size + "X" + size; break;
        case PadShape::Rectangle: text += "R," + size + "X" + mmText(a.height); break;
        case PadShape::Oblong: text += "O," + size + "X" + mmText(a.height); break;
        }
        text += "*%\r\n";
    }
    return text;
}

template <typename Generator>
void generate(BlockWriter& writer, const OutputFile& sized, std::uint64_t target)
{
    const std::uint64_t headerBytes = sized.bytes();
    const bool rs274x = sized.path().filename() == "big-274x.gbr";
    Generator board(writer);
    board.start();
    while (headerBytes + (rs274x ? writer.bytesWritten274x() : writer.bytesWritten()) < target)
        board.addFeature();
    board.finish();
}

// The head of a real-style mix's file, in the manner of a PCB tool's layer export: its
// comments, the format, then extra (image polarity, macros) and the apertures.
std::string headerRealStyle(const std::string& layer, const std::string& extra, const std::vector<Aperture>& apertures)
{
    std::string text = "G04*\r\n"
                       "G04 " + layer + ", generated for the benchmarks*\r\n"
                       "G04 Layer_Physical_Order=2*\r\n"
                       "G04*\r\n"
                       "%FSLAX33Y33*%\r\n"
                       "%MOMM*%\r\n"
                       "G71*\r\n" + extra +
                       "G04 Apertures*\r\n";
    text += header274x(apertures).substr(std::string("G04 RS-274X, same drawing as big-274d.gbr*\r\n"
                                                     "%FSLAX33Y33*%\r\n%MOMM*%\r\n").size());
    return text;
}

int run(const std::filesystem::path& folder, Mix mix, double sizeMb)
{
    std::filesystem::create_directories(folder);
    const std::vector<Aperture> apertures = mix == Mix::Legacy                          ? legacyApertureList()
                                            : mix == Mix::Pours || mix == Mix::Plane ? pourApertureList()
                                                                                     : boardApertureList();
    // Only the board and legacy mixes have an RS-274D twin: the others are written the way
    // the tools that make such layers write them, in RS-274X (regions, polarity, macros).
    const bool with274d = mix == Mix::Board || mix == Mix::Legacy;
    if (with274d)
        writeApertureTable(folder / "big.apt", apertures);

    std::optional<OutputFile> file274d;
    if (with274d)
        file274d.emplace(folder / "big-274d.gbr");
    OutputFile file274x(folder / "big-274x.gbr");
    if (with274d)
        file274d->write(header274d(apertures));
    switch (mix) {
    case Mix::Pours: file274x.write(headerRealStyle("Copper layer with polygon pours", "", apertures)); break;
    case Mix::Hatched: file274x.write(headerRealStyle("Copper layer with hatched pours", "", apertures)); break;
    case Mix::Plane:
        file274x.write(headerRealStyle("Inner power plane, negative", "%IPNEG*%\r\n" + planeMacros(), apertures));
        break;
    case Mix::Silk: file274x.write(headerRealStyle("Top silkscreen", "", apertures)); break;
    default: file274x.write(header274x(apertures)); break;
    }

    const auto target = static_cast<std::uint64_t>(sizeMb * 1e6);
    BlockWriter writer(with274d ? &*file274d : nullptr, file274x);
    switch (mix) {
    case Mix::Board: generate<DenseBoardGenerator>(writer, file274x, target); break;
    case Mix::Pours: generate<PourGenerator>(writer, file274x, target); break;
    case Mix::Hatched: generate<HatchGenerator>(writer, file274x, target); break;
    case Mix::Plane: generate<PlaneGenerator>(writer, file274x, target); break;
    case Mix::Silk: generate<SilkGenerator>(writer, file274x, target); break;
    case Mix::Legacy: generate<LegacyGenerator>(writer, *file274d, target); break;
    }
    writer.flush();
    if (with274d)
        file274d->commit();
    file274x.commit();

    const Counts& c = writer.counts();
    if (with274d) {
        std::printf("%s  %llu bytes\n", (folder / "big.apt").c_str(), 990ULL * 37);
        std::printf("%s  %llu bytes\n", file274d->path().c_str(),
                    static_cast<unsigned long long>(file274d->bytes()));
    }
    std::printf("%s  %llu bytes\n", file274x.path().c_str(),
                static_cast<unsigned long long>(file274x.bytes()));
    std::printf("blocks %llu, primitives %llu: flashes %llu, strokes %llu, arcs %llu "
                "(full circles %llu); moves %llu, aperture selections %llu\n",
                static_cast<unsigned long long>(c.blocks), static_cast<unsigned long long>(c.primitives()),
                static_cast<unsigned long long>(c.flashes), static_cast<unsigned long long>(c.strokes),
                static_cast<unsigned long long>(c.arcs), static_cast<unsigned long long>(c.fullCircles),
                static_cast<unsigned long long>(c.moves), static_cast<unsigned long long>(c.selections));
    if (c.regions != 0 || c.polaritySwitches != 0)
        std::printf("regions %llu, polarity changes %llu\n", static_cast<unsigned long long>(c.regions),
                    static_cast<unsigned long long>(c.polaritySwitches));
    return 0;
}

}  // namespace
}  // namespace perlido

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: GerberGenerator [--mix MIX] OUTDIR [SIZE_MB]\n"
        "Writes a large, deterministic Gerber drawing for the benchmarks into OUTDIR:\n"
        "  big-274x.gbr (RS-274X), and for board and legacy also big-274d.gbr (RS-274D)\n"
        "  with its aperture table big.apt. SIZE_MB is the size of the RS-274X file\n"
        "  (of the RS-274D file for legacy). MIX is one of:\n"
        "  board   (default) pads and tracks of a dense board; default 46\n"
        "  legacy  the earlier, lighter mix; default 45\n"
        "  pours   copper pours as regions of 50 ... 5000 vertices with arcs, cut by clear\n"
        "          polarity pad clearances and islands; default 3\n"
        "  hatched pours hatched with short strokes, as older tools write them; default 3\n"
        "  plane   a negative power plane: thermal reliefs (macros), clearances, splits;\n"
        "          default 3\n"
        "  silk    a silkscreen legend: part outlines, circles and stroke-font text; default 3\n";
    perlido::bench::checkOptions(argc, argv, kUsage, {"--mix"});
    static const std::array<std::pair<const char*, perlido::Mix>, 6> kMixes{
        {{"board", perlido::Mix::Board}, {"legacy", perlido::Mix::Legacy}, {"pours", perlido::Mix::Pours},
         {"hatched", perlido::Mix::Hatched}, {"plane", perlido::Mix::Plane}, {"silk", perlido::Mix::Silk}}};
    perlido::Mix mix = perlido::Mix::Board;
    int first = 1;
    if (argc >= 2 && std::strcmp(argv[1], "--mix") == 0) {
        if (argc < 3)
            perlido::bench::usageError(kUsage);
        const auto named = std::find_if(kMixes.begin(), kMixes.end(),
                                        [&](const auto& m) { return std::strcmp(argv[2], m.first) == 0; });
        if (named == kMixes.end()) {
            std::fprintf(stderr, "--mix takes board, legacy, pours, hatched, plane or silk: %s\n", argv[2]);
            return 2;
        }
        mix = named->second;
        first = 3;
    }
    const int rest = argc - first;
    if (rest < 1 || rest > 2)
        perlido::bench::usageError(kUsage);
    double sizeMb = mix == perlido::Mix::Board    ? perlido::kBoardDefaultSizeMb
                    : mix == perlido::Mix::Legacy ? perlido::kLegacyDefaultSizeMb
                                                  : perlido::kRealStyleDefaultSizeMb;
    if (rest == 2) {
        const char* text = argv[first + 1];
        char* end = nullptr;
        sizeMb = std::strtod(text, &end);
        if (end == text || *end != '\0' || !(sizeMb > 0) || sizeMb > 4000) {
            std::fprintf(stderr, "SIZE_MB must be a number above 0 and at most 4000: %s\n", text);
            return 2;
        }
    }
    try {
        return perlido::run(argv[first], mix, sizeMb);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "GerberGenerator: %s\n", e.what());
        return 1;
    }
}
