// DrillReader: number texts, the extents pass and the hit pass of a drill file.
#include "drill/DrillReader.h"

#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace perlido {

namespace {

constexpr double kMmPerInch = 25.4;

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isNumberChar(int c) { return isDigit(c) || c == '+' || c == '-' || c == '.'; }

// The text of a coordinate word after its letter: digits, signs and points, "+" dropped.
// The character that ends it stays in the reader.
void readNumberText(ByteReader& in, std::string& text)
{
    text.clear();
    while (isNumberChar(in.peek())) {
        const int c = in.get();
        if (c != '+') text.push_back(char(c));
    }
}

void readDigits(ByteReader& in, std::string& text, bool points)
{
    text.clear();
    for (int c = in.peek(); isDigit(c) || (points && c == '.'); c = in.peek()) text.push_back(char(in.get()));
}

bool isBlockEnd(int c) { return c == '\r' || c == '\n' || c == '*'; }

// A comment runs from ";" to the end of its line; the line end itself still ends the block.
void skipComment(ByteReader& in)
{
    for (int c = in.peek(); c != ByteReader::kEnd && c != '\r' && c != '\n'; c = in.peek()) in.get();
}

// A repeat count above this is taken for a damaged file rather than drawn hole by hole.
constexpr long kMaxRepeat = 10000;

long repeatCount(const std::string& digits)
{
    if (digits.empty()) return 0;
    const int n = strToInt(digits);
    if (n > kMaxRepeat) {
        throw PerlidoError("リピート回数 R" + digits + " が多すぎます（" + std::to_string(kMaxRepeat) +
                           " 回まで）");
    }
    return n;
}

// The number of a G code text ("G01" and "G1" are 1); -1 for none.
int gNumber(const std::string& gCode)
{
    int n = -1;
    if (gCode.size() > 1 && tryStrToInt(gCode.substr(1), n)) return n;
    return -1;
}

}  // namespace

const std::string& DrillToolTables::sizeText(int tool) const
{
    static const std::string none;
    const auto it = toolSizeText.find(tool);
    return it == toolSizeText.end() ? none : it->second;
}

std::vector<int> DrillToolTables::usedToolsAbove36() const
{
    std::vector<int> tools;
    for (const auto* counts : {&hitCount, &slotCount, &routeCount})
        for (const auto& [tool, n] : *counts)
            if (tool > kDrillTools && n > 0) tools.push_back(tool);
    std::sort(tools.begin(), tools.end());
    tools.erase(std::unique(tools.begin(), tools.end()), tools.end());
    return tools;
}

int drillMarkOf(int tool)
{
    if (tool < 1) return 0;
    return (tool - 1) % kDrillTools + 1;
}

DrillNumberFormat deriveDrillNumbers(const DrillInFormat& format)
{
    const int integerDigits = strToInt(format.integerDigits);
    const int decimalDigits = strToInt(format.decimalDigits);
    if (integerDigits < 1 || integerDigits > 4 || decimalDigits < 1 || decimalDigits > 5) {
        throw PerlidoError("ドリル入力フォーマットの桁数が正しくありません（整数部 1〜4、小数部 1〜5）",
                           format.integerDigits + "." + format.decimalDigits);
    }
    DrillNumberFormat number;
    number.decimalDivisor = 1;
    for (int i = 0; i < decimalDigits; ++i) number.decimalDivisor *= 10;
    number.totalDigits = integerDigits + decimalDigits;
    return number;
}

DrillNumber decodeDrillNumber(const std::string& text, const DrillInFormat& format,
                              const DrillNumberFormat& number)
{
    const std::string t = normaliseCoordinate(text, format.suppress, number.totalDigits);
    DrillNumber n;
    n.point = t.find('.') != std::string::npos;
    if (n.point) {
        n.raw = strToFloat(t);
        n.mm = n.raw;
    } else {
        n.raw = strToInt(t);
        n.mm = n.raw / number.decimalDivisor;
    }
    if (format.unit == Unit::Inch) n.mm *= kMmPerInch;
    return n;
}

// ---------------------------------------------------------------- extents pass

namespace {

// One axis of the extents pass: raw numbers until the end of the file.
struct ExtentsAxis {
    double min = 0, max = 0, sum = 0;
    double last = 0;  // the latest absolute value, where a repeat starts

    void take(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

class ExtentsPass {
public:
    ExtentsPass(const DrillInFormat& format, const DrillNumberFormat& number, const std::string& gCode)
        : m_format(format), m_number(number), m_gCode(gCode) {}

    DrillPassResult run(ByteReader& in, CancelPoll& poll, DrillExtents& out);

private:
    void value(ExtentsAxis& axis);
    void widen(ExtentsAxis& axis, double v);
    double raw() const
    {
        const std::string t = normaliseCoordinate(m_text, m_format.suppress, m_number.totalDigits);
        return t.find('.') != std::string::npos ? strToFloat(t) : double(strToInt(t));
    }

    const DrillInFormat& m_format;
    const DrillNumberFormat& m_number;
    std::string m_gCode;
    std::string m_text;
    bool m_pointSeen = false;
    long m_repeat = -1;  // the count of an R word in the block (-1: none); its X and Y are steps
    ExtentsAxis m_x, m_y;
};

void ExtentsPass::widen(ExtentsAxis& axis, double v)
{
    if (axis.min == 0 && axis.max == 0) axis.min = axis.max = v;
    else axis.take(v);
}

void ExtentsPass::value(ExtentsAxis& axis)
{
    const bool point = m_text.find('.') != std::string::npos;
    if (m_repeat >= 0) {
        // The last hole repeated m_repeat times by this step: the last copy is the farthest.
        // The step is brought to the units of the coordinates read so far (R05X0.1 in a file
        // without points steps by 0.1 mm, not by 0.1 of its last digit); it does not decide
        // those units itself.
        if (m_text.empty()) return;
        double step = raw() * double(m_repeat);
        if (point && !m_pointSeen) step *= m_number.decimalDivisor;
        if (!point && m_pointSeen) step /= m_number.decimalDivisor;
        if (m_format.type == CoordType::Absolute) {
            axis.last += step;
            widen(axis, axis.last);
        } else {
            axis.sum += step;
            widen(axis, axis.sum);
        }
        return;
    }
    if (point) m_pointSeen = true;
    if (m_text.empty()) return;
    if (axis.min == 0 && axis.max == 0) {
        // The first value of the axis (a first 0 leaves no trace once another follows).
        axis.min = axis.max = axis.sum = axis.last = raw();
    } else if (m_format.type == CoordType::Absolute) {
        axis.last = raw();
        axis.take(axis.last);
    } else if (m_gCode == "G80") {
        axis.sum = 0;
    } else {
        axis.sum += raw();
        axis.take(axis.sum);
    }
}

DrillPassResult ExtentsPass::run(ByteReader& in, CancelPoll& poll, DrillExtents& out)
{
    int c = ByteReader::kEnd;
    bool again = false;  // c is the character that ended a word and is examined once more
    for (;;) {
        if (poll.cancelled()) return DrillPassResult::Cancelled;
        if (!again) c = in.get();
        again = false;
        if (c == ByteReader::kEnd) break;
        if (c == ';') {
            skipComment(in);
        } else if (isBlockEnd(c)) {
            m_repeat = -1;
        } else if (c == 'R') {
            readDigits(in, m_text, false);
            m_repeat = repeatCount(m_text);
        } else if (c == 'X' || c == 'Y') {
            readNumberText(in, m_text);
            value(c == 'X' ? m_x : m_y);
            // Only the other coordinate letter is read again; any other ending character is
            // passed over, except that a comment or a block end still takes effect.
            const int end = in.get();
            if ((c == 'X' && end == 'Y') || (c == 'Y' && end == 'X') || end == ';') {
                c = end;
                again = true;
            } else if (isBlockEnd(end)) {
                m_repeat = -1;
            }
        } else if (c == 'G') {
            readDigits(in, m_text, false);
            if (!m_text.empty()) m_gCode = "G" + m_text;
            const int end = in.get();
            if (end == 'X' || end == 'Y' || end == ';') {
                c = end;
                again = true;
            } else if (isBlockEnd(end)) {
                m_repeat = -1;
            }
        }
    }

    DrillExtents e{m_x.min, m_x.max, m_y.min, m_y.max};
    if (!m_pointSeen) {
        const double d = m_number.decimalDivisor;
        e = {e.minX / d, e.maxX / d, e.minY / d, e.maxY / d};
    }
    if (m_format.unit == Unit::Inch) {
        e = {e.minX * kMmPerInch, e.maxX * kMmPerInch, e.minY * kMmPerInch, e.maxY * kMmPerInch};
    }
    out = e;
    return DrillPassResult::Completed;
}

}  // namespace

DrillPassResult runDrillExtentsPass(ByteReader& in, const DrillInFormat& format,
                                    const DrillNumberFormat& number, const std::string& startGCode,
                                    CancelPoll& poll, DrillExtents& out)
{
    ExtentsPass pass(format, number, startGCode);
    return pass.run(in, poll, out);
}

// ---------------------------------------------------------------- hit pass

void DrillHitPass::count(std::map<int, std::int32_t>& counts, int tool)
{
    std::int32_t& n = counts[tool];
    if (n < std::numeric_limits<std::int32_t>::max()) ++n;
}

void DrillHitPass::readTool(ByteReader& in)
{
    readDigits(in, m_text, false);
    if (!m_text.empty()) {
        m_command.currentTool = strToInt(m_text);
        m_sawTool = true;
    }
    // A tool definition may give feed, speed and other values before or after its size:
    // T1F00S00C0.0394 and T01C0.8F200S65 both give tool 1 the size text of their C.
    for (int c = in.peek(); c == 'C' || c == 'F' || c == 'S' || c == 'B' || c == 'H' || c == 'Z'; c = in.peek()) {
        in.get();
        if (c == 'C') {
            readDigits(in, m_pendingSize, true);
        } else {
            std::string value;
            readNumberText(in, value);
        }
    }
    m_lastLetter = 'T';
}

void DrillHitPass::readG(ByteReader& in)
{
    readDigits(in, m_text, false);
    if (!m_text.empty()) {
        m_gCode = "G" + m_text;
        const int n = gNumber(m_gCode);
        if (n == 5) m_routing = false;  // back to drilling
        if (n == 85) {
            m_slot = true;
            m_slotX = m_x;
            m_slotY = m_y;
        }
    }
    m_lastLetter = 'G';
}

void DrillHitPass::readM(ByteReader& in)
{
    // M16 and M17 lift the router: the route ends. Other M codes change nothing here.
    readDigits(in, m_text, false);
    int n = -1;
    if (tryStrToInt(m_text, n) && (n == 16 || n == 17)) m_routing = false;
}

void DrillHitPass::readRepeat(ByteReader& in)
{
    readDigits(in, m_text, false);
    m_repeat = repeatCount(m_text);
    m_stepX = m_stepY = 0;
}

void DrillHitPass::readArcWord(char letter, ByteReader& in)
{
    readNumberText(in, m_text);
    // Arc words mean something only on a routed path; elsewhere (ICI,OFF in a header) the
    // letter is passed over as before.
    if (!m_routing) return;
    const double mm = decodeDrillNumber(m_text, m_format, m_number).mm;
    (letter == 'A' ? m_arcA : letter == 'I' ? m_arcI : m_arcJ) = mm;
}

void DrillHitPass::readCoordinate(char letter, ByteReader& in)
{
    readNumberText(in, m_text);
    const DrillNumber n = decodeDrillNumber(m_text, m_format, m_number);
    const bool isX = letter == 'X';
    m_lastLetter = letter;
    if (m_repeat >= 0) {
        // The step of a repeat, not a position.
        (isX ? m_stepX : m_stepY) = n.mm;
        (isX ? m_stepRawX : m_stepRawY) = n.raw;
        return;
    }
    double& point = isX ? m_x : m_y;
    double& sum = isX ? m_sumX : m_sumY;
    const bool absolute = m_format.type == CoordType::Absolute;
    if (absolute) {
        point = n.mm;
    } else if (m_gCode == "G80") {
        // G80 restarts the incremental sum; the point stays where it was.
        sum = 0;
    } else {
        sum += n.raw;
        point = n.point ? sum : sum / m_number.decimalDivisor;
        if (m_format.unit == Unit::Inch) point *= kMmPerInch;
    }

    // X0Y0 without hit recognition: remember which of the two coordinates is 0.
    if (m_format.x0y0 == X0Y0Hit::No && absolute && n.mm == 0) {
        (isX ? m_zeroX : m_zeroY) = true;
    } else {
        m_zeroX = m_zeroY = false;
    }
}

void DrillHitPass::repeatHits(DrillHitSink& sink)
{
    const int tool = m_command.currentTool;
    for (long k = 0; k < m_repeat; ++k) {
        m_x += m_stepX;
        m_y += m_stepY;
        if (tool >= 1) {
            count(m_tables.hitCount, tool);
            sink.hit(tool, m_x, m_y);
        }
    }
    if (m_format.type == CoordType::Incremental) {
        m_sumX += m_stepRawX * double(m_repeat);
        m_sumY += m_stepRawY * double(m_repeat);
    }
    if (tool >= 1 && !m_pendingSize.empty()) {
        m_tables.toolSizeText[tool] = m_pendingSize;
        m_pendingSize.clear();
    }
}

void DrillHitPass::cutArc(DrillHitSink& sink, int tool, bool clockwise)
{
    const double sx = m_blockX, sy = m_blockY, ex = m_x, ey = m_y;
    double cx = 0, cy = 0;
    bool haveCentre = false;
    if (m_arcI || m_arcJ) {
        cx = sx + m_arcI.value_or(0);
        cy = sy + m_arcJ.value_or(0);
        haveCentre = true;
    } else if (m_arcA) {
        // The centre of the shorter arc of radius A through both ends: left of the chord
        // for a counterclockwise arc, right of it for a clockwise one.
        const double dx = ex - sx, dy = ey - sy;
        const double d = std::hypot(dx, dy);
        const double r = std::max(std::fabs(*m_arcA), d / 2);
        if (d > 0) {
            const double h = std::sqrt(std::max(0.0, r * r - d * d / 4)) * (clockwise ? -1 : 1);
            cx = (sx + ex) / 2 - h * dy / d;
            cy = (sy + ey) / 2 + h * dx / d;
            haveCentre = true;
        }
    }
    const double r0 = std::hypot(sx - cx, sy - cy), r1 = std::hypot(ex - cx, ey - cy);
    const double a0 = std::atan2(sy - cy, sx - cx);
    double sweep = std::atan2(ey - cy, ex - cx) - a0;
    constexpr double kTurn = 2 * M_PI;
    if (clockwise) {
        while (sweep >= 0) sweep -= kTurn;
    } else {
        while (sweep <= 0) sweep += kTurn;
    }
    if (!haveCentre || !(r0 > 0) || !std::isfinite(sweep) || !std::isfinite(r0 + r1)) {
        sink.cut(tool, sx, sy, ex, ey);
        return;
    }
    // Pieces of at most 5 degrees; the last one ends exactly at the end point.
    const int pieces = std::max(1, int(std::ceil(std::fabs(sweep) / (kTurn / 72))));
    double px = sx, py = sy;
    for (int k = 1; k <= pieces; ++k) {
        double qx = ex, qy = ey;
        if (k < pieces) {
            const double t = double(k) / pieces;
            const double r = r0 + (r1 - r0) * t;
            qx = cx + r * std::cos(a0 + sweep * t);
            qy = cy + r * std::sin(a0 + sweep * t);
        }
        sink.cut(tool, px, py, qx, qy);
        px = qx;
        py = qy;
    }
}

bool DrillHitPass::endRouteBlock(DrillHitSink& sink)
{
    const int g = gNumber(m_gCode);
    if (g == 0) {
        // A G00 block begins a route: the tool moves up to its start.
        m_routing = true;
        m_routeCounted = false;
        m_motion = 0;
        return true;
    }
    if (!m_routing) return false;
    if (g >= 1 && g <= 3) m_motion = g;
    const int tool = m_command.currentTool;
    if (m_motion != 0 && tool >= 1) {
        if (!m_routeCounted) {
            count(m_tables.routeCount, tool);
            m_routeCounted = true;
        }
        if (m_motion == 1) sink.cut(tool, m_blockX, m_blockY, m_x, m_y);
        else cutArc(sink, tool, m_motion == 2);
    }
    return true;
}

void DrillHitPass::endBlock(DrillHitSink& sink)
{
    const int tool = m_command.currentTool;
    const bool toolHasMark = tool >= 1;
    // What belongs to this block alone is reset when it ends, whatever it was.
    struct BlockEnd {
        DrillHitPass& p;
        ~BlockEnd()
        {
            p.m_blockX = p.m_x;
            p.m_blockY = p.m_y;
            p.m_repeat = -1;
            p.m_stepX = p.m_stepY = p.m_stepRawX = p.m_stepRawY = 0;
            p.m_slot = false;
            p.m_arcA.reset();
            p.m_arcI.reset();
            p.m_arcJ.reset();
        }
    } blockEnd{*this};

    if (m_lastLetter == 'T' && !m_pendingSize.empty()) {
        // A tool definition such as T01C0.800; tool 0 has no size.
        if (toolHasMark) m_tables.toolSizeText[tool] = m_pendingSize;
        m_pendingSize.clear();
        return;
    }
    if (m_lastLetter != 'X' && m_lastLetter != 'Y') {
        // No word, or a G code on a line of its own: it applies to the next block.
        return;
    }

    if (m_repeat >= 0) {
        // R: the last hole again, m_repeat times, each moved by the step (drilling only).
        if (!m_routing) repeatHits(sink);
    } else if (m_slot && !slotIsHole()) {
        // G85: a slot from where G85 stood to the block's end point; no hole.
        if (toolHasMark) {
            count(m_tables.slotCount, tool);
            sink.cut(tool, m_slotX, m_slotY, m_x, m_y);
        }
    } else if (m_slot) {
        // A slot shorter than the drill can move is the hole itself (some writers give every
        // round hole as a G85 slot of a few micrometres): the tool's mark at its middle.
        if (toolHasMark) {
            count(m_tables.hitCount, tool);
            if (!m_pendingSize.empty()) {
                m_tables.toolSizeText[tool] = m_pendingSize;
                m_pendingSize.clear();
            }
            sink.hit(tool, (m_slotX + m_x) / 2, (m_slotY + m_y) / 2);
        }
    } else if (!endRouteBlock(sink)) {
        bool hit = true;
        if (m_format.x0y0 == X0Y0Hit::No) {
            if (m_format.type == CoordType::Absolute ? (m_zeroX && m_zeroY) : (m_sumX == 0 && m_sumY == 0))
                hit = false;
        }
        if (m_gCode == "G80") hit = false;
        if (!toolHasMark) hit = false;
        if (hit) {
            count(m_tables.hitCount, tool);
            if (!m_pendingSize.empty()) {
                m_tables.toolSizeText[tool] = m_pendingSize;
                m_pendingSize.clear();
            }
            sink.hit(tool, m_x, m_y);
        }
    }
    m_lastLetter = 0;
    m_gCode.clear();
}

bool DrillHitPass::slotIsHole() const
{
    return std::hypot(m_x - m_slotX, m_y - m_slotY) < kShortestSlotMm;
}

DrillPassResult DrillHitPass::run(ByteReader& in, CancelPoll& poll, DrillHitSink& sink)
{
    m_gCode.clear();
    m_lastLetter = 0;
    m_pendingSize.clear();
    m_sumX = m_sumY = 0;
    m_zeroX = m_zeroY = false;
    m_x = m_y = 0;
    m_blockX = m_blockY = 0;
    m_repeat = -1;
    m_stepX = m_stepY = m_stepRawX = m_stepRawY = 0;
    m_slot = false;
    m_routing = false;
    m_motion = 0;
    m_routeCounted = false;
    m_arcA.reset();
    m_arcI.reset();
    m_arcJ.reset();

    DrillPassResult result = DrillPassResult::Completed;
    for (;;) {
        if (poll.cancelled()) {
            result = DrillPassResult::Cancelled;
            break;
        }
        const int c = in.get();
        if (c == ByteReader::kEnd) break;
        switch (c) {
        case 'T': readTool(in); break;
        case 'G': readG(in); break;
        case 'M': readM(in); break;
        case 'R': readRepeat(in); break;
        case 'A':
        case 'I':
        case 'J': readArcWord(char(c), in); break;
        case 'X':
        case 'Y': readCoordinate(char(c), in); break;
        case '\r':
        case '\n':
        case '*': endBlock(sink); break;
        case ';': skipComment(in); break;
        default: break;  // other header words, lower case: nothing
        }
    }
    m_command.gCode = m_gCode;
    return result;
}

// ---------------------------------------------------------------- header

namespace {

// The header is looked for in this much of the file at most.
constexpr std::size_t kHeaderScanLimit = 1 << 20;
// Longer lines are cut here for reading; header statements are short.
constexpr std::size_t kHeaderLineLimit = 200;

std::string trimmedLine(const std::string& line)
{
    std::size_t b = 0, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\t')) ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\t')) --e;
    return line.substr(b, e - b);
}

std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        out.push_back(trimmedLine(text.substr(start, comma - start)));
        if (comma == std::string::npos) return out;
        start = comma + 1;
    }
}

// "2:4" at the start of text, within the digit counts the format window offers.
bool digitPair(const std::string& text, int& integers, int& decimals)
{
    if (text.size() < 3 || !isDigit(text[0]) || text[1] != ':' || !isDigit(text[2])) return false;
    if (text.size() > 3 && isDigit(text[3])) return false;
    integers = text[0] - '0';
    decimals = text[2] - '0';
    return integers >= 1 && integers <= 4 && decimals >= 1 && decimals <= 5;
}

// A digit pattern such as "000.000": zeros before and after one point.
bool digitPattern(const std::string& text, int& integers, int& decimals)
{
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == 0 || point + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && text[i] != '0') return false;
    integers = int(point);
    decimals = int(text.size() - point - 1);
    return integers >= 1 && integers <= 4 && decimals >= 1 && decimals <= 5;
}

void setDigits(DrillHeaderFormat& h, int integers, int decimals, const std::string& line)
{
    h.integerDigits = integers;
    h.decimalDigits = decimals;
    h.digitsText = line;
}

void readHeaderLine(const std::string& raw, DrillHeaderFormat& h)
{
    const std::string line = trimmedLine(raw);
    if (line.empty()) return;
    int integers = 0, decimals = 0;
    if (line[0] == ';') {
        const std::string comment = trimmedLine(line.substr(1));
        for (const char* key : {"FILE_FORMAT=", "FORMAT={"}) {
            const std::string k = key;
            if (comment.compare(0, k.size(), k) == 0 && digitPair(comment.substr(k.size()), integers, decimals))
                setDigits(h, integers, decimals, line);
        }
        return;
    }
    const std::string statement = trimmedLine(line.substr(0, line.find(';')));
    if (statement == "M71" || statement == "M72") {
        h.unit = statement == "M71" ? Unit::Mm : Unit::Inch;
        h.unitText = statement;
        return;
    }
    const std::vector<std::string> words = fields(statement);
    if (words[0] != "METRIC" && words[0] != "INCH") return;
    h.unit = words[0] == "METRIC" ? Unit::Mm : Unit::Inch;
    h.unitText = statement;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // Excellon names the zeros that are written: LZ keeps the leading ones, so the
        // trailing ones are the suppressed ones.
        if (words[i] == "LZ" || words[i] == "TZ") {
            h.suppress = words[i] == "LZ" ? ZeroSuppress::TZ : ZeroSuppress::LZ;
            h.suppressText = statement;
        } else if (digitPattern(words[i], integers, decimals)) {
            setDigits(h, integers, decimals, statement);
        }
    }
}

// A line that holds a coordinate word (X or Y and a number) outside its comment: the header
// is over.
bool holdsCoordinate(const std::string& line)
{
    const std::size_t end = std::min(line.find(';'), line.size());
    for (std::size_t i = 0; i + 1 < end; ++i)
        if ((line[i] == 'X' || line[i] == 'Y') && isNumberChar(static_cast<unsigned char>(line[i + 1]))) return true;
    return false;
}

const char* unitName(Unit u) { return u == Unit::Mm ? "ミリ" : "インチ"; }
const char* suppressName(ZeroSuppress z) { return z == ZeroSuppress::LZ ? "LZ" : "TZ"; }

}  // namespace

DrillHeaderFormat readDrillHeader(ByteReader& in)
{
    DrillHeaderFormat header;
    std::string line;
    for (std::size_t read = 0; read < kHeaderScanLimit; ++read) {
        const int c = in.get();
        if (c == ByteReader::kEnd || c == '\r' || c == '\n') {
            if (holdsCoordinate(line)) break;
            readHeaderLine(line, header);
            line.clear();
            if (c == ByteReader::kEnd) break;
        } else if (line.size() < kHeaderLineLimit) {
            line.push_back(char(c));
        }
    }
    return header;
}

DrillInFormat withHeaderFormat(const DrillInFormat& format, const DrillHeaderFormat& header)
{
    DrillInFormat f = format;
    if (header.unit) f.unit = *header.unit;
    if (header.suppress) f.suppress = *header.suppress;
    if (header.integerDigits && header.decimalDigits) {
        f.integerDigits = std::to_string(*header.integerDigits);
        f.decimalDigits = std::to_string(*header.decimalDigits);
    }
    return f;
}

std::string drillHeaderWarning(const std::string& fileName, const DrillInFormat& format,
                               const DrillHeaderFormat& header, bool commandLine)
{
    std::vector<std::string> parts;
    if (header.unit && *header.unit != format.unit) {
        parts.push_back(std::string("単位はヘッダ「") + header.unitText + "」が" + unitName(*header.unit) +
                        "、設定が" + unitName(format.unit));
    }
    if (header.suppress && *header.suppress != format.suppress) {
        parts.push_back(std::string("ゼロサプレスはヘッダ「") + header.suppressText + "」が" +
                        suppressName(*header.suppress) + "、設定が" + suppressName(format.suppress));
    }
    if (header.integerDigits && header.decimalDigits &&
        (std::to_string(*header.integerDigits) != format.integerDigits ||
         std::to_string(*header.decimalDigits) != format.decimalDigits)) {
        parts.push_back("桁数はヘッダ「" + header.digitsText + "」が" + std::to_string(*header.integerDigits) + "." +
                        std::to_string(*header.decimalDigits) + "、設定が" + format.integerDigits + "." +
                        format.decimalDigits);
    }
    if (parts.empty()) return {};
    std::string text = fileName + ": ファイルのヘッダがドリル入力フォーマットの設定と違います（";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "、" : "") + parts[i];
    text += "）。設定のフォーマットで読みます。ヘッダのフォーマットで読むには";
    text += commandLine ? "「--drill-format header」を指定して下さい。"
                        : "ドリル入力フォーマットの「ヘッダの書式を使う」を選んで下さい。";
    return text;
}

}  // namespace perlido
