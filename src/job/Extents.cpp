// Extents: the character reader of the extents pass and the choice of JobExtents.
#include "job/Extents.h"

#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/InputSpool.h"
#include "gerber/Coordinates.h"
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <cerrno>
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
    void takeIn(double v)
    {
        if (v < min) min = v;
        if (v > max) max = v;
    }
};

class ExtentsReader {
public:
    ExtentsReader(GerberInFormat& format, NumberFormat& number, CancelPoll& poll, ExtentsResult& result,
                  bool composition)
        : m_format(format), m_number(number), m_poll(poll), m_result(result), m_composition(composition) {}

    // Reads one file; false when the cancel button was pressed.
    bool read(const std::string& path, bool firstRead);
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
    void parameterBlock();
    void compositionParameter();
    void piece(const std::string& text);
    void gCode();
    void value(char letter);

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
    bool m_inBlock = false;
    Axis m_x, m_y;
    std::string m_text;
};

bool ExtentsReader::read(const std::string& path, bool firstRead)
{
    ByteReader in(path);
    m_in = &in;
    m_firstRead = firstRead;
    m_fsSeen = m_moSeen = false;
    m_inBlock = false;
    m_x = Axis();
    m_y = Axis();
    readingFile(path, in, [&] {
        for (;;) {
            const int c = next();
            if (c == ByteReader::kEnd) break;
            if (c == '%') {
                if (!firstRead) m_inBlock = !m_inBlock;  // the other files only step over blocks
                else if (m_format.format == GerberFormat::RS274X) m_composition ? compositionParameter() : parameterBlock();
                continue;
            }
            if (m_inBlock) continue;
            if (c == 'G') gCode();
            else if (c == 'X' || c == 'Y') value(char(c));
        }
    });
    m_in = nullptr;
    return !m_cancelled;
}

void ExtentsReader::finish(const std::string& path, Extents& out)
{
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
    if (name == "FS" || name == "MO") piece(m_text);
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
    } else if (name != "MI") {
        return;
    }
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
    if (after != 'X' && after != 'Y' && after != ByteReader::kEnd) next();
    if (m_text == "04" || m_text == "4") {
        if (after == '*') return;  // an empty comment has already ended
        for (;;) {
            const int c = next();
            if (c == ByteReader::kEnd || c == '*') return;
        }
    }
    if (!m_firstRead) return;
    if (m_text == "90" && !m_fsSeen) m_format.type = CoordType::Absolute;
    else if (m_text == "91" && !m_fsSeen) m_format.type = CoordType::Incremental;
    else if (m_text == "70" && !m_moSeen) {
        m_format.unit = Unit::Inch;
        m_number.unitCode = 2;
    } else if (m_text == "71" && !m_moSeen) {
        m_format.unit = Unit::Mm;
        m_number.unitCode = 1;
    }
}

void ExtentsReader::value(char letter)
{
    m_text.clear();
    for (;;) {
        const int c = m_in->peek();
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') m_text += char(c);
        else if (c != '+' && c != '\r' && c != '\n') break;
        if (next() == ByteReader::kEnd) return;
    }
    const bool decimal = m_text.find('.') != std::string::npos;
    if (decimal) {
        if (!m_firstRead && m_format.format == GerberFormat::RS274X) return;
        m_result.decimalPointSeen = true;
    }
    std::string t = m_text;
    if (!t.empty()) t = normaliseCoordinate(t, m_format.suppress, m_number.totalDigits);
    const bool empty = t.empty();
    const bool zero = t == "0" && !m_composition;  // under a drill print "0" counts
    const double v = empty ? 0.0 : (decimal ? strToFloat(t) : double(strToInt(t)));

    Axis& axis = letter == 'X' ? m_x : m_y;
    if (axis.min == 0 && axis.max == 0 && !empty && !zero) {
        axis.min = axis.max = axis.sum = v;
    } else if (m_format.type == CoordType::Absolute) {
        if (!empty && !zero) axis.takeIn(v);
        else if (zero && letter == 'Y' && !m_firstRead) axis.takeIn(v);
    } else if (!empty) {
        axis.sum += v;
        axis.takeIn(axis.sum);
    }
}

}  // namespace

ExtentsResult runExtentsPass(const ExtentsInput& input, GerberInFormat& format, NumberFormat& number,
                             bool imageNegative, CancelPoll& poll)
{
    ExtentsResult result;
    result.imageNegative = imageNegative;
    result.firstReadSlot = firstReadSlot(input.paths);
    if (result.firstReadSlot == 0) return result;

    ExtentsReader reader(format, number, poll, result, input.compositionExtents);
    const bool ipAllowed = !input.firstRowPositive;
    const bool before = result.imageNegative;
    const std::string& firstPath = input.paths[std::size_t(result.firstReadSlot)];
    if (!reader.read(firstPath, true)) {
        result.outcome = ExtentsResult::Outcome::Cancelled;
        return result;
    }
    // An IP parameter counts only when the first printed row is not marked positive.
    if (!ipAllowed) result.imageNegative = before;

    if (format.format == GerberFormat::RS274X && !result.parameterSeen) {
        result.outcome = ExtentsResult::Outcome::NotRs274x;
        return result;
    }
    reader.finish(firstPath, result.fileExtents[std::size_t(result.firstReadSlot)]);

    for (int slot = 1; slot <= 15; ++slot) {
        const std::string& p = input.paths[std::size_t(slot)];
        if (p.empty() || slot == result.firstReadSlot) continue;
        if (!reader.read(p, false)) {
            result.outcome = ExtentsResult::Outcome::Cancelled;
            return result;
        }
        reader.finish(p, result.fileExtents[std::size_t(slot)]);
    }

    for (int slot = 1; slot <= 15; ++slot) {
        const Extents& e = result.fileExtents[std::size_t(slot)];
        if (e.width > result.job.width && e.height > result.job.height) result.job = e;
    }
    return result;
}

}  // namespace perlido
