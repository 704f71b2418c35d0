// Rs274xParameters: LP, AD and AM pieces and macro bodies.
#include "gerber/Rs274xParameters.h"

#include "gerber/MacroExpressions.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

#include <cctype>
#include <algorithm>
#include <cmath>

namespace perlido {

namespace {

constexpr const char* kNoSize = "**********";

bool allDigits(const std::string& text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string sizes(std::initializer_list<double> values)
{
    std::string out;
    for (double v : values) {
        if (!out.empty()) out += '-';
        out += floatToStr(v);
    }
    return out;
}

// Writers put blanks between the fields of aperture definitions and macro lines
// ("%ADD10C, 0.2540*%", "$4 = $2X0.0000"); they carry no meaning.
std::string withoutBlanks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

// The first n characters of a UTF-8 text.
std::string cutToCharacters(const std::string& text, std::size_t n)
{
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// A comment primitive: code 0, then its text.
bool isCommentPrimitive(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < text.size() && text[i] == '0' && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\t');
}

// A macro whose lines cannot be computed for a definition: the definition is refused with a
// message about the macro rather than about the definition's own numbers.
class MacroFailure : public PerlidoError {
public:
    MacroFailure(const std::string& reason, std::string macro) : PerlidoError(reason), m_macro(std::move(macro)) {}
    const std::string& macro() const { return m_macro; }

private:
    std::string m_macro;
};

// A failure that ends the job whatever definition caused it: a table that is full.
bool isCapacityFailure(const PerlidoError& e)
{
    const std::string message = e.what();
    return message == ApertureTable::macroLinesFullMessage() ||
           message.find(std::to_string(Rs274xParameters::kMacroCapacity)) != std::string::npos;
}

}  // namespace

void Rs274xParameters::startFile(const std::string& path)
{
    m_path = path;
    m_names.clear();
    m_keys.clear();
    m_shapeTexts.clear();
    m_unusable.clear();
    m_nameLinePending = false;
    m_continued.clear();
}

int Rs274xParameters::addMacro(std::string name, std::string shapeText)
{
    if (m_names.size() >= std::size_t(kMacroCapacity))
        throw PerlidoError("1 つのファイルのアパーチャマクロが " + std::to_string(kMacroCapacity) +
                           " 個を超えました。処理を中止します。");
    m_keys.push_back(withoutBlanks(name));
    m_names.push_back(std::move(name));
    m_shapeTexts.push_back(std::move(shapeText));
    m_unusable.emplace_back();
    return int(m_names.size());
}

void Rs274xParameters::piece(const std::string& piece, InterpreterState& state)
{
    if (piece.compare(0, 3, "LPD") == 0 || piece.compare(0, 4, "%LPD") == 0) {
        state.polarity = Polarity::Dark;
    } else if (piece.compare(0, 3, "LPC") == 0 || piece.compare(0, 4, "%LPC") == 0) {
        state.polarity = Polarity::Clear;
    } else if (piece.find("%ADD") != std::string::npos) {
        apertureDefinition(piece, state.pieceLine);
    } else if (state.adBlockOpen && piece.compare(0, 3, "ADD") == 0) {
        apertureDefinition("%" + piece, state.pieceLine);
    } else if (piece.find("%AM") != std::string::npos) {
        // A macro header: its name is the whole text from the fourth character to the first
        // "*", blanks, "/", "." and "X" included ("%AMRECT 1.2X0.6/ROT45*").
        const std::size_t star = piece.find('*');
        const std::string name = piece.size() > 3 ? piece.substr(3, star == std::string::npos ? std::string::npos : star - 3)
                                                  : std::string();
        addMacro(name, std::string());
        m_nameLinePending = true;
        m_continued.clear();
        state.inMacroDefinition = true;
    }
}

void Rs274xParameters::apertureDefinition(const std::string& written, int line)
{
    if (m_markUnsaved) m_table.setFileField(kUnsaved);
    const std::string piece = withoutBlanks(written);
    const std::size_t add = piece.find("%ADD") + 4;
    const std::size_t comma = piece.find(',', add);
    const std::size_t star = piece.find('*', add);
    std::size_t digitsEnd = add;
    while (digitsEnd < piece.size() && std::isdigit(static_cast<unsigned char>(piece[digitsEnd]))) ++digitsEnd;
    int dCode = 0;
    if (!tryStrToInt(piece.substr(add, digitsEnd - add), dCode)) return;  // no row can exist for it
    try {
        if (comma != std::string::npos && comma > add && allDigits(piece.substr(add, comma - 1 - add))) {
            const char type = piece[comma - 1];
            const std::string parameters =
                piece.substr(comma + 1, star == std::string::npos || star < comma ? std::string::npos : star - comma - 1);
            standardAperture(dCode, type, parameters);
            return;
        }
        // A macro aperture: the name runs from the D number to the comma (or the end).
        const std::size_t end = std::min(comma, star);
        const std::string name = piece.substr(digitsEnd, end == std::string::npos ? std::string::npos : end - digitsEnd);
        const bool hasParameters = comma != std::string::npos && comma < star;
        const std::string parameters =
            hasParameters ? piece.substr(comma + 1, star == std::string::npos ? std::string::npos : star - comma - 1)
                          : std::string();
        macroAperture(dCode, name, parameters, hasParameters);
    } catch (const MacroFailure& e) {
        rejectDefinition(dCode, written, line, e.what(), e.macro());
    } catch (const PerlidoError& e) {
        if (isCapacityFailure(e)) throw;
        rejectDefinition(dCode, written, line, e.what(), std::string());
    }
}

// A definition whose numbers cannot be read, or whose macro cannot be computed, defines
// nothing: its row is emptied, so that a use of the D code asks whether to go on as for any
// aperture that is not set, and the job goes on with the other definitions.
void Rs274xParameters::rejectDefinition(int dCode, const std::string& piece, int line, const std::string& reason,
                                        const std::string& macro)
{
    const int row = ApertureTable::rowOfDCode(dCode);
    if (row) {
        m_table.setShape(row, std::string());
        m_table.setSize(row, std::string());
    }
    // A parameter copy given up half-way is closed, so that the next definition starts
    // on a line of its own.
    if (m_table.macroCount() > 0 && m_table.macroLine(m_table.macroCount()) != "END") m_table.appendMacroLine("END");
    if (!m_ui) return;
    std::string text = piece;
    if (!text.empty() && text[0] == '%') text.erase(0, 1);
    if (!text.empty() && text.back() == '*') text.pop_back();
    text = cutToCharacters(text, 40);
    const std::string where = (m_path.empty() ? std::string("(メモリ)") : m_path) + " の " + std::to_string(line) + " 行目";
    const std::string what = macro.empty() ? "アパーチャ定義「" + text + "」の数値が読めない"
                                           : "アパーチャマクロ「" + cutToCharacters(macro, 40) + "」を計算できない";
    m_ui->messageDlg(where + ": " + what + "ため、D" + std::to_string(dCode) + " は未設定として扱います。\n" + reason,
                     MsgType::Warning, MsgButtons::Ok);
}

void Rs274xParameters::standardAperture(int dCode, char type, const std::string& parameters)
{
    const int row = ApertureTable::rowOfDCode(dCode);
    if (!row) return;
    std::vector<double> written, v;  // as written, and in millimetres
    for (const std::string& text : splitAt(parameters, 'X')) {
        const double value = strToFloat(text);
        written.push_back(value);
        v.push_back(inch() ? value * 25.4 : value);
    }
    auto need = [&](std::size_t n) {
        if (v.size() < n) strToFloat("");  // the missing value does not convert
    };
    auto set = [&](const char* shape, const std::string& size) {
        m_table.setShape(row, shape);
        m_table.setSize(row, size);
    };
    switch (type) {
    case 'C':
        if (v.size() == 1) {
            set("丸", sizes({v[0]}));
        } else if (v.size() == 2) {
            double d = v[0], h = v[1];
            if (h > d) std::swap(d, h);
            set("丸ドーナツ", sizes({d, h}));
        } else {
            std::string size = floatToStr(v[0]);
            for (std::size_t i = 1; i < 3; ++i)
                if (v[i] > 0) size += "-" + floatToStr(v[i]);
            set(size.find('-') == std::string::npos ? "丸" : "丸ドーナツ", size);
        }
        break;
    case 'R':
        if (v.size() == 1) set("正方形", sizes({v[0]}));
        else if (v.size() == 2) v[0] != v[1] ? set("長方形", sizes({v[0], v[1]})) : set("正方形", sizes({v[0]}));
        else if (v.size() == 3) set("角ドーナツ", sizes({v[0], v[1], v[2]}));
        else set("角ドーナツ", v[3] > 0 ? sizes({v[0], v[1], v[2], v[3]}) : sizes({v[0], v[1], v[2]}));
        break;
    case 'O':
        need(2);
        if (v.size() == 2) set("楕円形", sizes({v[0], v[1]}));
        else set("楕円ドーナツ", v.size() > 3 && v[3] > 0 ? sizes({v[0], v[1], v[2], v[3]}) : sizes({v[0], v[1], v[2]}));
        break;
    case 'P':
        need(2);
        polygonAperture(row, written);
        break;
    default:
        break;  // another type leaves the row as it was
    }
}

// A polygon aperture becomes a macro of its own: one outline through its vertices and,
// for a rotated polygon with a hole, a clear hole.
void Rs274xParameters::polygonAperture(int row, const std::vector<double>& v)
{
    // v as written: diameter and holes are lengths; the count and rotation are not.
    const double unit = inch() ? 25.4 : 1.0;
    const double d = v[0] * unit;
    const int n = std::abs(v[1]) <= 100000 ? int(v[1]) : 0;
    double r = v.size() > 2 ? v[2] : 0;
    const double h1 = v.size() > 3 ? v[3] * unit : 0, h2 = v.size() > 4 ? v[4] * unit : 0;
    if (n < 1 || n > 1000) throw PerlidoError("多角形アパーチャの頂点数が正しくありません: " + floatToStr(v[1]));
    if (n == 8) r += 22.5;

    if (m_table.macroCount() == 0 || m_table.macroLine(m_table.macroCount()) != "END") m_table.appendMacroLine("END");
    const int nameLine = m_table.macroCount() + 1;
    const std::string name = "POLMAC" + std::to_string(nameLine);
    const std::string shape = "Macro " + std::to_string(nameLine);
    addMacro(name, shape);
    m_table.appendMacroLine(name);

    std::string outline = "4,1," + std::to_string(n);
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= n; ++i) {
        const double a = (r + (i % n) * 360.0 / n) * pi / 180.0;
        outline += "," + floatToStr(std::cos(a) * d / 2) + "," + floatToStr(std::sin(a) * d / 2);
    }
    m_table.appendMacroLine(outline + ",0");
    if (r != 0 && !(n == 8 && r == 22.5) && (h1 != 0 || h2 != 0)) {
        if (h1 > 0 && h2 == 0) m_table.appendMacroLine("1,0," + floatToStr(h1) + ",0,0");
        else if (h1 > 0 && h2 > 0) m_table.appendMacroLine("21,0," + floatToStr(h1) + "," + floatToStr(h2) + ",0,0,0");
    }
    m_table.appendMacroLine("END");
    m_table.setShape(row, shape);
    m_table.setSize(row, kNoSize);
}

// The macro whose name is the whole name of the definition (blanks aside); a definition that
// names no macro of the file leaves its row as it was. A macro with variables is computed for
// the definition, with the values it gives (none: every variable not assigned counts 0).
void Rs274xParameters::macroAperture(int dCode, const std::string& name, const std::string& parameters,
                                     bool hasParameters)
{
    const int row = ApertureTable::rowOfDCode(dCode);
    if (!row || name.empty()) return;
    for (int k = 1; k <= macroCount(); ++k) {
        if (m_keys[std::size_t(k - 1)] != name) continue;  // parameter copies have no name and never match
        const std::string& shape = macroShapeText(k);
        const std::size_t comma = shape.find(',');
        if (shape.rfind("Macro ", 0) != 0 && comma != std::string::npos) {
            // A thermal description: shape and size.
            m_table.setShape(row, shape.substr(0, comma));
            m_table.setSize(row, shape.substr(comma + 1));
            return;
        }
        const std::string& unusable = m_unusable[std::size_t(k - 1)];
        if (!unusable.empty()) throw MacroFailure(unusable, macroName(k));
        if (shape.empty()) return;  // a macro that wrote no line refers to nothing
        // Every parameter is a number; one that is not makes the definition unreadable.
        if (hasParameters)
            for (const std::string& p : splitAt(parameters, 'X')) strToFloat(p);
        const int nameLine = strToInt(shape.substr(6));
        if (hasParameters || macroUsesVariables(m_table, nameLine)) {
            int copy = 0;
            try {
                copy = makeParameterCopy(m_table, nameLine, dCode, parameters, inch());
            } catch (const PerlidoError& e) {
                if (isCapacityFailure(e)) throw;
                throw MacroFailure(e.what(), macroName(k));
            }
            const std::string copyShape = "Macro " + std::to_string(copy);
            addMacro(std::string(), copyShape);
            m_table.setShape(row, copyShape);
        } else {
            m_table.setShape(row, shape);
        }
        m_table.setSize(row, kNoSize);
        return;
    }
}

void Rs274xParameters::macroLine(const std::string& text, int endedBy, InterpreterState& state)
{
    (void)state;
    const std::string line = m_continued + text;
    m_continued.clear();
    // A primitive left open at a line break with a "," goes on on the next line; a comment
    // never does (its text may end in a comma).
    const std::size_t lastStar = line.rfind('*');
    const std::string open = withoutBlanks(lastStar == std::string::npos ? line : line.substr(lastStar + 1));
    const bool lineBreak = endedBy == '\r' || endedBy == '\n';
    if (lineBreak && !open.empty() && open.back() == ',' &&
        !isCommentPrimitive(lastStar == std::string::npos ? line : line.substr(lastStar + 1))) {
        m_continued = line;
        return;
    }
    bodyLine(line, endedBy);
}

// The primitives of a body line, each ended by "*": a line may hold one primitive or the
// whole body ("%AMBOX*0 Rounded rectangle pad*4,1,4,...*%"). Text after the last "*" is
// dropped, unless it is a thermal.
void Rs274xParameters::bodyLine(const std::string& line, int endedBy)
{
    if (m_names.empty()) return;
    const std::size_t k = m_names.size() - 1;
    bool wrote = false;
    std::size_t start = 0;
    for (std::size_t star; (star = line.find('*', start)) != std::string::npos; start = star + 1)
        wrote = bodyPrimitive(line.substr(start, star - start), k) || wrote;
    const std::string rest = withoutBlanks(line.substr(start));
    if (!rest.empty() && rest[0] == '7') bodyPrimitive(rest, k);
    if (endedBy == '%' && wrote) m_table.appendMacroLine("END");
}

// One primitive of macro k: a comment is skipped (or kept, for a composed file), a thermal
// makes the macro a thermal aperture, anything else becomes a macro line. Returns whether a
// line was written.
bool Rs274xParameters::bodyPrimitive(const std::string& written, std::size_t k)
{
    const bool comment = isCommentPrimitive(written);
    if (comment && !m_keepComments) return false;
    // A comment keeps its blanks; every other primitive loses them.
    std::string primitive = written;
    if (comment) primitive.erase(0, primitive.find('0'));
    else primitive = withoutBlanks(written);
    if (primitive.empty()) return false;
    if (!comment && primitive[0] == '7') {
        // A thermal primitive makes the aperture a thermal: outer, inner diameter, gap.
        std::vector<std::string> f;
        std::size_t from = 0, gapEnd = std::string::npos;
        for (int i = 0; i < 6; ++i) {
            const std::size_t comma = primitive.find(',', from);
            f.push_back(primitive.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) {
                gapEnd = primitive.size();
                break;
            }
            from = comma + 1;
            gapEnd = comma;
        }
        while (f.size() < 6) f.push_back(std::string());
        const double factor = inch() ? 25.4 : 1.0;
        try {
            const double od = evaluateExpression(f[3]) * factor, id = evaluateExpression(f[4]) * factor,
                         gap = evaluateExpression(f[5]) * factor;
            const std::string rest = gapEnd < primitive.size() ? primitive.substr(gapEnd) : std::string();
            const char* shape = rest.find("45") != std::string::npos ? "サーマル×" : "サーマル＋";
            m_shapeTexts[k] = std::string(shape) + "," + sizes({od, id, gap});
        } catch (const PerlidoError& e) {
            // Sizes given by variables: the thermal aperture has no sizes to take.
            if (m_unusable[k].empty()) m_unusable[k] = e.what();
        }
        return false;
    }
    if (m_nameLinePending) {
        const int nameLine = m_table.appendMacroLine(m_names[k]);
        m_shapeTexts[k] = "Macro " + std::to_string(nameLine);
        m_nameLinePending = false;
    }
    std::string stored = primitive;
    if (!comment) {
        try {
            stored = storedMacroLine(primitive, inch());
        } catch (const PerlidoError& e) {
            // Kept as written; every definition of the macro is refused with this reason.
            if (m_unusable[k].empty()) m_unusable[k] = e.what();
        }
    }
    m_table.appendMacroLine(stored);
    return true;
}

}  // namespace perlido
