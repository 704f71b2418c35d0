// DrillReader: number texts, the extents pass and the hit pass of a drill file.
#include "drill/DrillReader.h"

#include "gerber/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <algorithm>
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

}  // namespace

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
    ExtentsAxis m_x, m_y;
};

void ExtentsPass::value(ExtentsAxis& axis)
{
    if (m_text.find('.') != std::string::npos) m_pointSeen = true;
    if (m_text.empty()) return;
    if (axis.min == 0 && axis.max == 0) {
        // The first value of the axis (a first 0 leaves no trace once another follows).
        axis.min = axis.max = axis.sum = raw();
    } else if (m_format.type == CoordType::Absolute) {
        axis.take(raw());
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
        if (c == 'X' || c == 'Y') {
            readNumberText(in, m_text);
            value(c == 'X' ? m_x : m_y);
            // Only the other coordinate letter is read again; any other ending character is
            // passed over.
            const int end = in.get();
            if ((c == 'X' && end == 'Y') || (c == 'Y' && end == 'X')) {
                c = end;
                again = true;
            }
        } else if (c == 'G') {
            readDigits(in, m_text, false);
            if (!m_text.empty()) m_gCode = "G" + m_text;
            const int end = in.get();
            if (end == 'X' || end == 'Y') {
                c = end;
                again = true;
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

void DrillHitPass::readTool(ByteReader& in)
{
    readDigits(in, m_text, false);
    if (!m_text.empty()) m_command.currentTool = strToInt(m_text);
    if (in.peek() == 'C') {
        in.get();
        readDigits(in, m_pendingSize, true);
    }
    m_lastLetter = 'T';
}

void DrillHitPass::readG(ByteReader& in)
{
    readDigits(in, m_text, false);
    if (!m_text.empty()) m_gCode = "G" + m_text;
    m_lastLetter = 'G';
}

void DrillHitPass::readCoordinate(char letter, ByteReader& in)
{
    readNumberText(in, m_text);
    const DrillNumber n = decodeDrillNumber(m_text, m_format, m_number);
    const bool isX = letter == 'X';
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
    m_lastLetter = letter;
}

void DrillHitPass::endBlock(DrillHitSink& sink)
{
    const int tool = m_command.currentTool;
    const bool toolHasMark = tool >= 1 && tool <= kDrillTools;
    if (m_lastLetter == 'T' && !m_pendingSize.empty()) {
        // A tool definition such as T01C0.800: the size of an unknown tool is dropped.
        if (toolHasMark) m_tables.toolSizeText[std::size_t(tool)] = m_pendingSize;
        m_pendingSize.clear();
        return;
    }
    if (m_lastLetter != 'X' && m_lastLetter != 'Y') {
        // No word, or a G code on a line of its own: it applies to the next block.
        return;
    }

    bool hit = true;
    if (m_format.x0y0 == X0Y0Hit::No) {
        if (m_format.type == CoordType::Absolute ? (m_zeroX && m_zeroY) : (m_sumX == 0 && m_sumY == 0))
            hit = false;
    }
    if (m_gCode == "G80") hit = false;
    if (!toolHasMark) hit = false;
    if (hit) {
        std::int32_t& count = m_tables.hitCount[std::size_t(tool)];
        if (count < std::numeric_limits<std::int32_t>::max()) ++count;
        if (!m_pendingSize.empty()) {
            m_tables.toolSizeText[std::size_t(tool)] = m_pendingSize;
            m_pendingSize.clear();
        }
        sink.hit(tool, m_x, m_y);
    }
    m_lastLetter = 0;
    m_gCode.clear();
}

DrillPassResult DrillHitPass::run(ByteReader& in, CancelPoll& poll, DrillHitSink& sink)
{
    m_gCode.clear();
    m_lastLetter = 0;
    m_pendingSize.clear();
    m_sumX = m_sumY = 0;
    m_zeroX = m_zeroY = false;
    m_x = m_y = 0;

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
        case 'X':
        case 'Y': readCoordinate(char(c), in); break;
        case '\r':
        case '\n':
        case '*': endBlock(sink); break;
        default: break;  // M codes, header words, comments, lower case: nothing
        }
    }
    m_command.gCode = m_gCode;
    return result;
}

}  // namespace perlido
