// Extents: the character reader of the extents pass and the choice of JobExtents.
#include "job/Extents.h"

#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/InputSpool.h"
#include "platform/Ui.h"
#include "gerber/Coordinates.h"
#include "gerber/ImageTransform.h"
#include "gerber/StepRepeat.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace perlido {

int firstReadSlot(const std::array<std::string, 17>& paths)
{
    int best = 0;
    long long bestSize = 0;
    for (int slot = 1; slot <= 15; ++slot) {
        const std::string& p = paths[std::size_t(slot)];
        if (p.empty()) continue;
        struct stat st;
        if (::stat(readablePath(p).c_str(), &st) != 0) throwFileError(p, errno);
        const long long size = st.st_size;
        if (best == 0 || size < bestSize) {
            best = slot;
            bestSize = size;
        }
    }
    return best;
}

namespace {

struct Axis {
    double min = 0, max = 0, sum = 0;
    bool seen = false;  // a value has widened min and max
    double position = 0;  // where the last block left the pen
    bool positionKnown = false;
    void takeIn(double v)
    {
        if (!seen) {
            min = max = v;
            seen = true;
        }
        if (v < min) min = v;
        if (v > max) max = v;
    }
};

// A coordinate value of the block being read.
struct BlockValue {
    char letter;
    double value;
};

// The values of one block. Their storage is kept from block to block, so that taking a
// value is a store and a count in all but the first blocks.
class BlockValues {
public:
    void push_back(const BlockValue& v)
    {
        if (m_count < m_store.size()) m_store[m_count] = v;
        else m_store.push_back(v);
        ++m_count;
    }
    bool empty() const { return m_count == 0; }
    void clear() { m_count = 0; }
    const BlockValue* begin() const { return m_store.data(); }
    const BlockValue* end() const { return m_store.data() + m_count; }

private:
    std::vector<BlockValue> m_store;
    std::size_t m_count = 0;
};

// A UI for the thread that reads a file's second half: it shows nothing, and its stop is
// asked for when the first half no longer needs it.
class SecondHalfUi : public Ui {
public:
    std::atomic<bool> stop{false};
    MsgResult messageDlg(const std::string&, MsgType, MsgButtons) override { return MsgResult::Ok; }
    bool printDialog(Printer&) override { return false; }
    void showPrinting(const std::string&) override {}
    void hidePrinting() override {}
    std::string printingStatus() const override { return {}; }
    void processEvents() override {}
    bool stopRequested() const override { return stop.load(std::memory_order_relaxed); }
    void setBusy(bool) override {}
};

// Two reals that a box may take in in either order with the same result: neither is NaN,
// and they are not zeros of opposite signs (whichever comes first stays as the bound).
bool takenInEitherOrder(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && !(a == b && std::signbit(a) != std::signbit(b));
}

bool sameImage(const ImageParameters& a, const ImageParameters& b)
{
    return a.offsetA == b.offsetA && a.offsetB == b.offsetB && a.scaleA == b.scaleA && a.scaleB == b.scaleB &&
           a.mirrorA == b.mirrorA && a.mirrorB == b.mirrorB && a.imageRotation == b.imageRotation &&
           a.objectMirrorX == b.objectMirrorX && a.objectMirrorY == b.objectMirrorY &&
           a.objectRotation == b.objectRotation && a.objectScale == b.objectScale;
}

// What a reader has in force at a block's end that decides how the blocks after it are
// read: the second half starts from it, and is joined only where the first half reaches
// the second's start with the same.
struct InForce {
    GerberInFormat format;
    NumberFormat number;
    bool fsSeen = false, moSeen = false, imageNegative = false;
    ImageParameters image;
    double sumX = 0, sumY = 0;  // the running sums of incremental values

    bool operator==(const InForce& o) const
    {
        return format == o.format && number.decimalDivisor == o.number.decimalDivisor &&
               number.totalDigits == o.number.totalDigits && number.unitCode == o.number.unitCode &&
               fsSeen == o.fsSeen && moSeen == o.moSeen && imageNegative == o.imageNegative &&
               sameImage(image, o.image) && sumX == o.sumX && sumY == o.sumY;
    }
};

class ExtentsReader {
public:
    bool fsSeen() const { return m_fsSeen; }
    bool moSeen() const { return m_moSeen; }
    bool knockoutSeen() const { return m_knockout; }

    ExtentsReader(GerberInFormat& format, NumberFormat& number, CancelPoll& poll, ExtentsResult& result,
                  bool composition)
        : m_format(format), m_number(number), m_poll(poll), m_result(result), m_composition(composition) {}

    // Reads one file; false when the cancel button was pressed.
    bool read(const std::string& path, bool firstRead);
    // Files of at least from bytes are read in two halves at once, the second on another
    // thread; secondHalfAt and startedAfter as in ExtentsInput.
    void readInHalves(std::uint64_t from, std::uint64_t secondHalfAt, std::uint64_t startedAfter)
    {
        m_halvesFrom = from;
        m_secondHalfAt = secondHalfAt;
        m_startedAfter = startedAfter;
    }
    // The extents of the file just read, in millimetres.
    void finish(const std::string& path, Extents& out);

private:
    int next()
    {
        if (m_cancelled) return ByteReader::kEnd;
        if (m_poll.cancelled()) {
            m_cancelled = true;
            return ByteReader::kEnd;
        }
        return m_in->get();
    }
    void readBlocks();
    // Where a block has ended at the top level past m_checkAt: starts the second half,
    // or takes its result in; true when the file has been read to its end so.
    bool checkpoint();
    bool startSecondHalf();
    bool takeInSecondHalf();
    InForce inForce() const
    {
        return {m_format, m_number, m_fsSeen, m_moSeen, m_result.imageNegative, m_image, m_x.sum, m_y.sum};
    }
    void endSecondHalf();
    // The second half has come upon a block that depends on what came before it.
    void unsure()
    {
        m_unsure = true;
        m_cancelled = true;
    }
    // The second half wants the point where the first half left the pen on an axis: it is
    // taken in when the halves are joined, unless a block aperture is being defined.
    bool startWanted(bool& wanted)
    {
        if (!m_open.empty()) {
            unsure();
            return false;
        }
        wanted = true;
        return true;
    }
    void parameterBlock();
    void otherFileBlock();
    void compositionParameter();
    void piece(const std::string& text);
    void gCode();
    void dCode();
    void value(char letter);
    std::string_view gatherValue();
    static bool continuesValue(unsigned char c);
    // A block without words changes nothing: most line breaks end no block at all.
    void endOfBlock()
    {
        if (!m_block.empty() || m_blockOperation != 0) closeBlock();
    }
    void closeBlock();
    void stepAndRepeat(const std::string& text);
    bool imagePiece(const std::string& text);
    void takeIn(double x, double y);

    GerberInFormat& m_format;
    NumberFormat& m_number;
    CancelPoll& m_poll;
    ExtentsResult& m_result;
    bool m_composition;
    ByteReader* m_in = nullptr;
    bool m_cancelled = false;
    bool m_firstRead = false;
    bool m_fsSeen = false;
    bool m_moSeen = false;
    Axis m_x, m_y;
    std::string m_text;
    // The values of the block being read: they count once the block's end shows whether
    // it carries an explicit D02 (a move, which does not widen the extents).
    BlockValues m_block;
    int m_blockOperation = 0;  // 1, 2, 3 for D01, D02, D03 written in the block
    int m_operation = 0;       // the operation in force; 0 before the first one
    // Step and repeat: how far the repeated copies reach beyond the first one, in file
    // units as written (decimal), on each side.
    double m_repeatLeft = 0, m_repeatRight = 0, m_repeatDown = 0, m_repeatUp = 0;
    // The image and object parameters read so far, and whether the file has a %KO.
    ImageParameters m_image;
    bool m_knockout = false;
    // Block apertures: the box of each block (as the values are written, about the file's
    // origin), the definitions being read (innermost last) and the D code selected.
    struct BlockBox {
        int dCode = 0;
        Axis x, y;
    };
    std::map<int, BlockBox> m_blocks;
    std::vector<BlockBox> m_open;
    int m_selected = 0;

    // Reading in halves. The first half (this reader) stops at the first line end past the
    // opening stretch, copies what is in force there to a second reader and starts it at
    // the second half on another thread. Where the first half then ends a block at the top
    // level right at the second half's start with the same things in force, the second
    // half's result is taken in; otherwise the first half reads on by itself.
    static constexpr int kUnknownOperation = -1;
    static constexpr int kUnknownSelection = INT_MIN;
    std::uint64_t m_halvesFrom = UINT64_MAX;
    std::uint64_t m_secondHalfAt = 0;
    std::uint64_t m_startedAfter = 0;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_checkAt = UINT64_MAX;  // no checkpoint before this offset
    struct SecondHalf;
    std::unique_ptr<SecondHalf> m_half;
    // In the second half's reader: a block needed the operation, the selection or the
    // position in force before it; the start point of a stroke before any X (Y) of the
    // second half was wanted.
    bool m_isSecondHalf = false;
    bool m_unsure = false;
    bool m_needsStartX = false, m_needsStartY = false;
};

// The second half being read: its reader with its own copies of what the first half
// shares with the job, and its thread.
struct ExtentsReader::SecondHalf {
    InForce start;  // as the first half had it when the second was started
    GerberInFormat format;
    NumberFormat number;
    ExtentsResult result;
    SecondHalfUi ui;
    CancelPoll poll{ui};
    std::optional<ExtentsReader> reader;
    std::uint64_t at = 0;
    std::future<bool> done;  // true when the second half was read to its end without doubt

    ~SecondHalf()
    {
        ui.stop = true;
        if (done.valid()) done.wait();
    }
};

bool ExtentsReader::read(const std::string& path, bool firstRead)
{
    ByteReader in(path);
    m_in = &in;
    m_firstRead = firstRead;
    m_fsSeen = m_moSeen = false;
    m_x = Axis();
    m_y = Axis();
    m_block.clear();
    m_blockOperation = m_operation = 0;
    m_repeatLeft = m_repeatRight = m_repeatDown = m_repeatUp = 0;
    m_image = ImageParameters();
    m_knockout = false;
    m_blocks.clear();
    m_open.clear();
    m_selected = 0;
    m_checkAt = UINT64_MAX;
    m_half.reset();
    m_fileSize = in.fileSize();
    if (m_fileSize >= m_halvesFrom && m_fileSize > 0)
        m_checkAt = m_startedAfter ? m_startedAfter : std::min<std::uint64_t>(m_fileSize / 64, 256 * 1024);
    readingFile(path, in, [&] { readBlocks(); });
    endSecondHalf();
    m_in = nullptr;
    return !m_cancelled;
}

// The blocks of the file from where the reader stands on, to its end.
void ExtentsReader::readBlocks()
{
    for (;;) {
        const int c = next();
        if (c == ByteReader::kEnd) break;
        if (c == '%') {
            if (!m_firstRead) otherFileBlock();  // the other files only step over blocks
            else if (m_format.format == GerberFormat::RS274X) m_composition ? compositionParameter() : parameterBlock();
            continue;
        }
        if (c == 'G') gCode();
        else if (c == 'D') dCode();
        else if (c == 'X' || c == 'Y') value(char(c));
        // A line break right after a value belongs to the value (it may go on on the next
        // line); any other ends the block, as "*" does.
        else if (c == '*' || c == '\r' || c == '\n') {
            endOfBlock();
            if (m_in->offset() >= m_checkAt && checkpoint()) return;
        }
    }
    endOfBlock();
}

bool ExtentsReader::checkpoint()
{
    if (!m_half) {
        m_checkAt = UINT64_MAX;
        bool started = false;
        try {
            started = startSecondHalf();
        } catch (const std::exception&) {
            // No thread or no memory to spare: this reader reads the file by itself.
        }
        if (started) m_checkAt = m_half->at;
        return false;
    }
    if (m_in->offset() == m_half->at && takeInSecondHalf()) return true;
    // Not at the second half's start, or not with the same things in force there: this
    // reader reads on by itself.
    endSecondHalf();
    m_checkAt = UINT64_MAX;
    return false;
}

// Starts the second half on another thread where a line begins after the middle of what
// is left, right after an ended block; false when it cannot be started.
bool ExtentsReader::startSecondHalf()
{
    if (!m_blocks.empty() || !m_open.empty() || m_cancelled) return false;
    const std::uint64_t here = m_in->offset();
    std::uint64_t at = m_secondHalfAt;
    if (at == 0) {
        // The first "*" and line end after the middle, within 64 KiB of it.
        const std::uint64_t middle = here + (m_fileSize - here) / 2;
        char look[65536];
        const std::size_t got = m_in->readAt(middle, look, sizeof look);
        int before = 0;
        for (std::size_t n = 0; n < got; ++n) {
            const int c = look[n];
            if (c == '\n' && before == '*') {
                at = middle + std::uint64_t(n) + 1;
                break;
            }
            if (c != '\r') before = c;
        }
    }
    if (at <= here || at >= m_fileSize) return false;

    auto half = std::make_unique<SecondHalf>();
    half->at = at;
    const InForce& start = half->start = inForce();
    half->format = start.format;
    half->number = start.number;
    half->result = m_result;
    half->poll.beginPhase(JobProgress::Phase::Measuring, 0);
    ExtentsReader& r = half->reader.emplace(half->format, half->number, half->poll, half->result, m_composition);
    r.m_isSecondHalf = true;
    r.m_firstRead = m_firstRead;
    r.m_fsSeen = start.fsSeen;
    r.m_moSeen = start.moSeen;
    r.m_x.sum = start.sumX;
    r.m_y.sum = start.sumY;
    r.m_image = start.image;
    r.m_operation = kUnknownOperation;
    r.m_selected = kUnknownSelection;
    const std::string path = m_in->path();
    SecondHalf* h = half.get();
    h->done = std::async(std::launch::async, [h, path] {
        try {
            ExtentsReader& reader = *h->reader;
            ByteReader in(path, h->at);
            reader.m_in = &in;
            reader.readBlocks();
            reader.m_in = nullptr;
            return !reader.m_cancelled && !reader.m_unsure;
        } catch (...) {
            return false;  // the first half reads on, and meets what went wrong itself
        }
    });
    m_half = std::move(half);
    return true;
}

// At the second half's start, at the top level: takes its result in when the same things
// are in force here as when it was started, and it was read without doubt.
bool ExtentsReader::takeInSecondHalf()
{
    SecondHalf& h = *m_half;
    const bool same = inForce() == h.start && m_blocks.empty() && m_open.empty() && m_block.empty() &&
                      m_blockOperation == 0;
    if (!same) return false;
    // The events are still seen to while the second half is read.
    while (h.done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (m_poll.pollNow()) {
            m_cancelled = true;
            return true;
        }
    }
    if (!h.done.get()) return false;
    const ExtentsReader& t = *h.reader;

    // The second half's boxes, with the point a stroke started from before its first X or
    // Y (where this half left the pen), widen this half's; the bounds must come out as
    // they would in the file's order.
    auto mergeable = [](const Axis& head, const Axis& tail, bool startWanted) {
        double v[5];
        int n = 0;
        if (head.seen) v[n++] = head.min, v[n++] = head.max;
        if (startWanted && head.positionKnown) v[n++] = head.position;
        if (tail.seen) v[n++] = tail.min, v[n++] = tail.max;
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                if (!takenInEitherOrder(v[i], v[j])) return false;
        return true;
    };
    if (!mergeable(m_x, t.m_x, t.m_needsStartX) || !mergeable(m_y, t.m_y, t.m_needsStartY)) return false;
    auto merge = [](Axis& head, const Axis& tail, bool startWanted) {
        if (startWanted && head.positionKnown) head.takeIn(head.position);
        if (tail.seen) {
            head.takeIn(tail.min);
            head.takeIn(tail.max);
        }
    };
    merge(m_x, t.m_x, t.m_needsStartX);
    merge(m_y, t.m_y, t.m_needsStartY);
    m_repeatLeft = std::max(m_repeatLeft, t.m_repeatLeft);
    m_repeatRight = std::max(m_repeatRight, t.m_repeatRight);
    m_repeatDown = std::max(m_repeatDown, t.m_repeatDown);
    m_repeatUp = std::max(m_repeatUp, t.m_repeatUp);
    // What the second half set is what the file leaves in force.
    m_format = h.format;
    m_number = h.number;
    m_fsSeen = t.m_fsSeen;
    m_moSeen = t.m_moSeen;
    m_image = t.m_image;
    m_knockout = m_knockout || t.m_knockout;
    m_result.decimalPointSeen = m_result.decimalPointSeen || h.result.decimalPointSeen;
    m_result.parameterSeen = m_result.parameterSeen || h.result.parameterSeen;
    m_result.imageNegative = h.result.imageNegative;
    if (m_fileSize > h.at && m_poll.advance(m_fileSize - h.at)) m_cancelled = true;
    ++m_result.filesReadInHalves;
    return true;
}

void ExtentsReader::endSecondHalf() { m_half.reset(); }

void ExtentsReader::finish(const std::string& path, Extents& out)
{
    // The copies of a step and repeat reach beyond the first one; the distances are
    // written with a decimal point, so they are brought to the same units as the values.
    const double stepUnit = m_result.decimalPointSeen ? 1.0 : double(m_number.decimalDivisor);
    m_x.min -= m_repeatLeft * stepUnit;
    m_x.max += m_repeatRight * stepUnit;
    m_y.min -= m_repeatDown * stepUnit;
    m_y.max += m_repeatUp * stepUnit;
    if (!m_result.decimalPointSeen) {
        if (m_number.decimalDivisor == 0) throw PerlidoError(missingFormatStatementMessage(), path);
        m_x.min /= m_number.decimalDivisor;
        m_x.max /= m_number.decimalDivisor;
        m_y.min /= m_number.decimalDivisor;
        m_y.max /= m_number.decimalDivisor;
    }
    if (m_format.unit == Unit::Inch) {
        m_x.min *= 25.4;
        m_x.max *= 25.4;
        m_y.min *= 25.4;
        m_y.max *= 25.4;
    }
    // The image parameters move, scale, mirror and turn the whole board: its box is the box
    // of the four corners so placed (exact for the quarter turns they allow).
    const BoardAffine image = m_image.image(m_format.unit == Unit::Inch ? 25.4 : 1.0);
    if (!image.identity() && (m_x.seen || m_y.seen)) {
        double cx[4] = {m_x.min, m_x.max, m_x.min, m_x.max}, cy[4] = {m_y.min, m_y.min, m_y.max, m_y.max};
        for (int i = 0; i < 4; ++i) image.apply(cx[i], cy[i]);
        m_x.min = *std::min_element(cx, cx + 4);
        m_x.max = *std::max_element(cx, cx + 4);
        m_y.min = *std::min_element(cy, cy + 4);
        m_y.max = *std::max_element(cy, cy + 4);
    }
    out.minX = m_x.min;
    out.maxX = m_x.max;
    out.minY = m_y.min;
    out.maxY = m_y.max;
    out.width = m_x.max - m_x.min;
    out.height = m_y.max - m_y.min;
}

// A parameter block of the first-read RS-274X file, joined over its line breaks and cut
// at every "*".
void ExtentsReader::parameterBlock()
{
    m_text.clear();
    for (;;) {
        const int c = next();
        if (c == ByteReader::kEnd || c == '%') break;
        if (c == '\r' || c == '\n') continue;
        if (c == '*') {
            piece(m_text);
            m_text.clear();
        } else {
            m_text += char(c);
        }
    }
    if (!m_text.empty() && !m_cancelled) piece(m_text);
}

// A parameter block of any other file is stepped over; only whether it declares the number
// format or the unit, and its step and repeat, are noted.
void ExtentsReader::otherFileBlock()
{
    m_text.clear();
    for (;;) {
        const int c = next();
        if (c == ByteReader::kEnd || c == '%' || c == '*') {
            const std::string name = m_text.substr(0, 2);
            if (name == "FS") m_fsSeen = true;
            else if (name == "MO") m_moSeen = true;
            else if (name == "SR") stepAndRepeat(m_text.substr(2));
            else imagePiece(m_text);
            m_text.clear();
            if (c != '*') return;
        } else if (c != '\r' && c != '\n') {
            m_text += char(c);
        }
    }
}

// SR: X and Y copies, I and J apart (decimal, in the file's unit). The repeated copies
// reach (X - 1) * I and (Y - 1) * J beyond the first.
void ExtentsReader::stepAndRepeat(const std::string& text)
{
    const std::array<double, 4> value = stepRepeatWords(text);  // X, Y, I, J
    const double copiesX = std::max(0.0, std::floor(value[0]) - 1), copiesY = std::max(0.0, std::floor(value[1]) - 1);
    const double reachX = copiesX * value[2], reachY = copiesY * value[3];
    m_repeatRight = std::max(m_repeatRight, reachX);
    m_repeatLeft = std::max(m_repeatLeft, -reachX);
    m_repeatUp = std::max(m_repeatUp, reachY);
    m_repeatDown = std::max(m_repeatDown, -reachY);
}

// Under a drill print a "%" starts one parameter that runs to the next "*"; line breaks and
// "%" are dropped from it, and only FS and MO are read.
void ExtentsReader::compositionParameter()
{
    m_text.clear();
    for (;;) {
        const int c = next();
        if (c == ByteReader::kEnd || c == '*') break;
        if (c != '\r' && c != '\n' && c != '%') m_text += char(c);
    }
    if (m_cancelled) return;
    const std::string name = m_text.substr(0, 2);
    if (name == "FS" || name == "MO" || name == "SR") piece(m_text);
    else imagePiece(m_text);
}

// Block apertures, aperture definitions that replace them, and the image and object
// parameters; true when the text was one of them.
bool ExtentsReader::imagePiece(const std::string& text)
{
    if (text.compare(0, 2, "AB") == 0) {
        if (text.size() > 2 && text[2] == 'D') {
            BlockBox box;
            box.dCode = std::atoi(text.c_str() + 3);
            m_open.push_back(box);
        } else if (!m_open.empty()) {
            const BlockBox box = m_open.back();
            m_open.pop_back();
            m_blocks[box.dCode] = box;
        }
        return true;
    }
    if (text.compare(0, 3, "ADD") == 0) {
        m_blocks.erase(std::atoi(text.c_str() + 3));
        return false;
    }
    const ImageParameters::Kind kind = m_image.read(text);
    if (kind == ImageParameters::Kind::Knockout) m_knockout = true;
    return kind != ImageParameters::Kind::None;
}

// A point widens the box of the block being defined, or else the file's.
void ExtentsReader::takeIn(double x, double y)
{
    Axis& ax = m_open.empty() ? m_x : m_open.back().x;
    Axis& ay = m_open.empty() ? m_y : m_open.back().y;
    ax.takeIn(x);
    ay.takeIn(y);
}

void ExtentsReader::piece(const std::string& text)
{
    const std::string name = text.substr(0, 2);
    if (name == "FS") {
        applyFS(text.substr(2), m_format, m_number);
        m_fsSeen = true;
    } else if (name == "MO") {
        applyMO(text.substr(2), m_format, m_number);
        m_moSeen = true;
    } else if (name == "IP") {
        const std::string polarity = text.substr(2, 3);
        if (polarity == "POS") m_result.imageNegative = false;
        else if (polarity == "NEG") m_result.imageNegative = true;
    } else if (name == "SR") {
        stepAndRepeat(text.substr(2));
        return;
    } else if (name != "MI") {
        imagePiece(text);
        return;
    }
    imagePiece(text);
    m_result.parameterSeen = true;
}

void ExtentsReader::gCode()
{
    m_text.clear();
    while (m_in->peek() >= '0' && m_in->peek() <= '9') {
        const int c = next();
        if (c == ByteReader::kEnd) return;
        m_text += char(c);
    }
    // The character after the digits is dropped unless it starts a coordinate.
    const int after = m_in->peek();
    if (after != 'X' && after != 'Y' && after != 'D' && after != '*' && after != ByteReader::kEnd) next();
    if (wordIs(m_text, "04") || wordIs(m_text, "4")) {
        if (after == '*') return;  // an empty comment has already ended
        for (;;) {
            const int c = next();
            if (c == ByteReader::kEnd || c == '*') return;
        }
    }
    if (!m_firstRead) return;
    if (wordIs(m_text, "90") && !m_fsSeen) m_format.type = CoordType::Absolute;
    else if (wordIs(m_text, "91") && !m_fsSeen) m_format.type = CoordType::Incremental;
    else if (wordIs(m_text, "70") && !m_moSeen) {
        m_format.unit = Unit::Inch;
        m_number.unitCode = 2;
    } else if (wordIs(m_text, "71") && !m_moSeen) {
        m_format.unit = Unit::Mm;
        m_number.unitCode = 1;
    }
}

// The operation written in a block: D01 draws, D02 moves, D03 flashes.
void ExtentsReader::dCode()
{
    // The digits, where they stand in the reader's buffer when they end within it.
    std::size_t size = 0;
    const unsigned char* p = m_in->window(size);
    std::size_t n = 0;
    while (n < size && p[n] >= '0' && p[n] <= '9') ++n;
    std::string_view digits;
    if (n < size) {
        m_in->skip(n);
        if (n > 0 && m_poll.advance(n)) m_cancelled = true;
        digits = std::string_view(reinterpret_cast<const char*>(p), n);
    } else {
        m_text.clear();
        while (m_in->peek() >= '0' && m_in->peek() <= '9') {
            const int c = next();
            if (c == ByteReader::kEnd) return;
            m_text += char(c);
        }
        digits = m_text;
    }
    if (wordIs(digits, "01") || wordIs(digits, "1")) m_blockOperation = 1;
    else if (wordIs(digits, "02") || wordIs(digits, "2")) m_blockOperation = 2;
    else if (wordIs(digits, "03") || wordIs(digits, "3")) m_blockOperation = 3;
    else if (!digits.empty()) m_selected = std::atoi(std::string(digits).c_str());  // an aperture selection
}

void ExtentsReader::value(char letter)
{
    // Most values end within the bytes read ahead: they are looked at where they stand in
    // the reader's buffer, and a plain integer is decoded in the same scan. The others are
    // gathered one character at a time.
    std::size_t size = 0;
    const unsigned char* ahead = m_in->window(size);
    int quick = 0;
    if (const std::size_t n = plainValue(ahead, size, m_format.suppress, m_number.totalDigits, quick)) {
        // An optional "-" and a few digits, as the general way below would take them.
        m_in->skip(n);
        if (m_poll.advance(n)) m_cancelled = true;
        m_block.push_back({letter, double(quick)});
        return;
    }
    const ValueRun run = scanValueRun(ahead, size);
    std::string_view text;
    if (run.length < size && !run.plus && !continuesValue(ahead[run.length])) {
        m_in->skip(run.length);
        if (run.length > 0 && m_poll.advance(run.length)) m_cancelled = true;
        text = std::string_view(reinterpret_cast<const char*>(ahead), run.length);
        if (run.plainInteger &&
            filledInteger(run.magnitude, run.digits, run.negative, m_format.suppress, m_number.totalDigits, quick)) {
            m_block.push_back({letter, double(quick)});
            return;
        }
    } else {
        text = gatherValue();
    }
    if (text.empty()) return;  // an empty value takes no part
    const bool decimal = text.find('.') != std::string_view::npos;
    if (decimal) {
        if (!m_firstRead && m_format.format == GerberFormat::RS274X) return;
        m_result.decimalPointSeen = true;
    }
    if (!decimal && quickInteger(text, m_format.suppress, m_number.totalDigits, quick)) {
        m_block.push_back({letter, double(quick)});
        return;
    }
    const std::string t = normaliseCoordinate(std::string(text), m_format.suppress, m_number.totalDigits);
    m_block.push_back({letter, decimal ? strToFloat(t) : double(strToInt(t))});
}

// A value one character at a time: digits, "-" and "." are kept, "+" and line breaks
// stepped over.
std::string_view ExtentsReader::gatherValue()
{
    m_text.clear();
    for (;;) {
        const int c = m_in->peek();
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') m_text += char(c);
        else if (c != '+' && c != '\r' && c != '\n') break;
        if (next() == ByteReader::kEnd) break;
    }
    return m_text;
}

// Whether c, after the characters of a value, lets the value go on: a "+" or a line break
// is stepped over and the value continues after it.
bool ExtentsReader::continuesValue(unsigned char c) { return c == '+' || c == '\r' || c == '\n'; }

// The values of a block, "0" among them, widen the extents unless the block moves (a D02
// written in it, or in the block that set the operation it repeats); in an incremental file
// a move still moves the running sum. A stroke widens them by its start point as well,
// which a move may have left outside them.
void ExtentsReader::closeBlock()
{
    if (m_blockOperation) m_operation = m_blockOperation;
    if (m_operation == kUnknownOperation) return unsure();
    const bool moves = m_operation == 2;
    if (m_operation == 1 && !m_block.empty()) {
        if (m_x.positionKnown) (m_open.empty() ? m_x : m_open.back().x).takeIn(m_x.position);
        else if (m_isSecondHalf && !startWanted(m_needsStartX)) return;
        if (m_y.positionKnown) (m_open.empty() ? m_y : m_open.back().y).takeIn(m_y.position);
        else if (m_isSecondHalf && !startWanted(m_needsStartY)) return;
    }
    bool placed = false;
    for (const BlockValue& b : m_block) {
        Axis& axis = b.letter == 'X' ? m_x : m_y;
        if (m_format.type == CoordType::Absolute) {
            axis.position = b.value;
        } else {
            axis.sum += b.value;
            axis.position = axis.sum;
        }
        axis.positionKnown = true;
        placed = true;
    }
    if (m_isSecondHalf && placed && m_operation == 3 && !m_blocks.empty() && m_selected == kUnknownSelection)
        return unsure();
    const auto block = m_blocks.empty() ? m_blocks.end() : m_blocks.find(m_selected);
    if (placed && m_operation == 3 && block != m_blocks.end()) {
        // A flash of a block aperture: the block's box about the flash point, mirrored,
        // turned and scaled as the block is.
        const BlockBox& box = block->second;
        if (box.x.seen && box.y.seen) {
            const ApertureFrame f = m_image.object();
            const double bx[4] = {box.x.min, box.x.max, box.x.min, box.x.max};
            const double by[4] = {box.y.min, box.y.min, box.y.max, box.y.max};
            for (int i = 0; i < 4; ++i)
                takeIn(m_x.position + f.a * bx[i] + f.b * by[i], m_y.position + f.c * bx[i] + f.d * by[i]);
        }
    } else if (!moves) {
        for (const BlockValue& b : m_block) {
            Axis& axis = b.letter == 'X' ? m_x : m_y;
            (m_open.empty() ? axis : (b.letter == 'X' ? m_open.back().x : m_open.back().y)).takeIn(axis.position);
        }
    }
    m_block.clear();
    m_blockOperation = 0;
}

}  // namespace

std::string missingDeclarationsWarning(const std::string& path, bool noFormat, bool noUnit,
                                      const GerberInFormat& format)
{
    std::string missing = noFormat && noUnit ? "%FS と %MO" : noFormat ? "%FS" : "%MO";
    return path + ": " + missing + " がないため、単位 " + (format.unit == Unit::Mm ? "mm" : "inch") +
           "、桁数 " + format.integerDigits + "." + format.decimalDigits + "（" +
           (format.suppress == ZeroSuppress::LZ ? "LZ" : "TZ") + "）で読みます。";
}

std::string knockoutWarning(const std::string& path)
{
    return path + ": %KO（ノックアウト）は廃止されたパラメータのため、無視して印刷します。";
}

ExtentsResult runExtentsPass(const ExtentsInput& input, GerberInFormat& format, NumberFormat& number,
                             bool imageNegative, CancelPoll& poll)
{
    ExtentsResult result;
    result.imageNegative = imageNegative;
    result.firstReadSlot = firstReadSlot(input.paths);
    if (result.firstReadSlot == 0) return result;

    ExtentsReader reader(format, number, poll, result, input.compositionExtents);
    reader.readInHalves(input.halvesFrom, input.secondHalfAt, input.secondHalfStartedAfter);
    const bool ipAllowed = !input.firstRowPositive;
    const bool before = result.imageNegative;
    const std::string& firstPath = input.paths[std::size_t(result.firstReadSlot)];
    if (!reader.read(firstPath, true)) {
        result.outcome = ExtentsResult::Outcome::Cancelled;
        return result;
    }
    const bool rs274x = format.format == GerberFormat::RS274X;
    auto noteDeclarations = [&](int slot) {
        if (!rs274x) return;
        result.missingFormat[std::size_t(slot)] = !reader.fsSeen();
        result.missingUnit[std::size_t(slot)] = !reader.moSeen();
        result.knockout[std::size_t(slot)] = reader.knockoutSeen();
    };
    noteDeclarations(result.firstReadSlot);
    // An IP parameter counts only when the first printed row is not marked positive.
    if (!ipAllowed) result.imageNegative = before;

    if (format.format == GerberFormat::RS274X && !result.parameterSeen) {
        result.outcome = ExtentsResult::Outcome::NotRs274x;
        return result;
    }
    // Where the first-read file does not declare them, the job reads with the number
    // format and unit of the input format.
    if (rs274x && !reader.fsSeen() && number.decimalDivisor == 0) deriveDigits(format, number);
    if (rs274x && !reader.moSeen() && number.unitCode == 0) number.unitCode = format.unit == Unit::Mm ? 1 : 2;
    reader.finish(firstPath, result.fileExtents[std::size_t(result.firstReadSlot)]);

    for (int slot = 1; slot <= 15; ++slot) {
        const std::string& p = input.paths[std::size_t(slot)];
        if (p.empty() || slot == result.firstReadSlot) continue;
        if (!reader.read(p, false)) {
            result.outcome = ExtentsResult::Outcome::Cancelled;
            return result;
        }
        noteDeclarations(slot);
        reader.finish(p, result.fileExtents[std::size_t(slot)]);
    }

    bool chosen = false;
    for (int slot = 1; slot <= 15; ++slot) {
        const Extents& e = result.fileExtents[std::size_t(slot)];
        if (e.width > result.job.width && e.height > result.job.height) {
            result.job = e;
            chosen = true;
        }
    }
    // Boards without width or height (a flash, flashes on one line) are placed where they
    // lie: the first-read file's.
    if (!chosen) result.job = result.fileExtents[std::size_t(result.firstReadSlot)];
    return result;
}

}  // namespace perlido
