// MacroExpressions: macro arithmetic, the stored form of macro lines and parameter copies.
#include "gerber/MacroExpressions.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

#include <cctype>
#include <cmath>

namespace perlido {

namespace {

[[noreturn]] void notANumber(const std::string& text)
{
    throw PerlidoError("'" + cutForMessage(text) + "' は正しい浮動小数点値ではありません");
}

[[noreturn]] void badVariable(const std::string& text)
{
    throw PerlidoError("'" + cutForMessage(text) + "' は正しい変数番号ではありません");
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A recursive descent over sums, products ("x", "X", "/"), signed operands, parentheses,
// numbers and variables.
class Parser {
public:
    Parser(const std::string& text, const MacroVariables& variables) : m_text(text), m_variables(variables) {}
    double parse()
    {
        const double v = sum();
        if (m_pos != m_text.size()) notANumber(m_text);
        if (!std::isfinite(v)) throw PerlidoError("アパーチャマクロの式の値が大きすぎます: " + cutForMessage(m_text));
        return v;
    }

private:
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }
    double sum()
    {
        double v = product();
        for (;;) {
            const char c = peek();
            if (c != '+' && c != '-') return v;
            ++m_pos;
            const double r = product();
            v = c == '+' ? v + r : v - r;
        }
    }
    double product()
    {
        double v = factor();
        for (;;) {
            const char c = peek();
            if (c != 'x' && c != 'X' && c != '/') return v;
            ++m_pos;
            const double r = factor();
            if (c == '/') {
                if (r == 0) throw PerlidoError("アパーチャマクロの式で 0 による除算があります: " + cutForMessage(m_text));
                v /= r;
            } else {
                v *= r;
            }
        }
    }
    double factor()
    {
        if (++m_depth > 64) notANumber(m_text);
        double v;
        const char c = peek();
        if (c == '+' || c == '-') {
            ++m_pos;
            v = c == '-' ? -factor() : factor();
        } else if (c == '(') {
            ++m_pos;
            v = sum();
            if (peek() != ')') notANumber(m_text);
            ++m_pos;
        } else if (c == '$') {
            const std::size_t start = m_pos++;
            while (isDigit(peek())) ++m_pos;
            const std::string digits = m_text.substr(start + 1, m_pos - start - 1);
            if (!m_variables) notANumber(m_text);
            int n = 0;
            if (digits.empty() || digits.size() > 4 || (n = std::stoi(digits)) < 1)
                badVariable(m_text.substr(start, m_pos - start));
            v = m_variables(n);
        } else {
            const std::size_t start = m_pos;
            while (isDigit(peek()) || peek() == '.') ++m_pos;
            const std::string number = m_text.substr(start, m_pos - start);
            if (!tryStrToFloat(number, v)) notANumber(number.empty() ? m_text : number);
        }
        --m_depth;
        return v;
    }

    const std::string& m_text;
    const MacroVariables& m_variables;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

std::string joinFields(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += ',';
        out += fields[i];
    }
    return out;
}

bool isComment(const std::string& line) { return line.rfind("0 ", 0) == 0 || line == "0"; }

bool knownCode(int code)
{
    switch (code) {
    case 1: case 2: case 20: case 21: case 22: case 4: case 5: case 6: case 7: return true;
    default: return false;
    }
}

// A stored length of an inch file: the value in millimetres, "+" before a positive one.
std::string mmText(double inches)
{
    const double mm = inches * 25.4;
    return mm > 0 ? "+" + floatToStr(mm) : floatToStr(mm);
}

}  // namespace

double evaluateExpression(const std::string& text, const MacroVariables& variables)
{
    return Parser(text, variables).parse();
}

bool isLengthField(const std::vector<std::string>& f, std::size_t i)
{
    int code = 0;
    if (f.empty() || !tryStrToInt(f[0], code) || i == 0) return false;
    switch (code) {
    case 1: return i >= 2 && i <= 4;                   // exposure, diameter, x, y, rotation
    case 2: case 20: return i >= 2 && i <= 6;          // exposure, width, x1, y1, x2, y2, rotation
    case 21: case 22: return i >= 2 && i <= 5;         // exposure, width, height, x, y, rotation
    case 4: return i >= 3 && i + 1 < f.size();         // exposure, count, vertices, rotation
    case 5: return i >= 3 && i <= 5;                   // exposure, vertices, x, y, diameter, rotation
    case 6: return (i >= 1 && i <= 5) || i == 7 || i == 8;  // ring count (6) and rotation (9) not
    case 7: return i >= 1 && i <= 5;                   // x, y, outer, inner, gap, rotation
    default: return false;
    }
}

std::string storedMacroLine(const std::string& line, bool inch)
{
    if (line.empty() || line[0] == '$') return line;  // assignments are computed per definition
    std::vector<std::string> f = splitAt(line, ',');
    int code = 0;
    if (!tryStrToInt(f[0], code) || !knownCode(code)) return line;
    if (inch) {
        // The circle's fields after its centre are not kept; a vector line gets its rotation.
        if (code == 1 && f.size() > 5) f.resize(5);
        if ((code == 2 || code == 20) && f.size() < 8) f.push_back("0");
    }
    for (std::size_t i = 1; i < f.size(); ++i) {
        std::string& field = f[i];
        if (field.empty() || field.find('$') != std::string::npos) continue;
        const bool length = inch && isLengthField(f, i);
        double value;
        if (tryStrToFloat(field, value)) {
            if (length) field = mmText(value);
            continue;
        }
        // A field of constants is computed first; only its value is a length.
        value = evaluateExpression(field);
        field = length ? mmText(value) : floatToStr(value);
    }
    return joinFields(f);
}

bool macroUsesVariables(const ApertureTable& table, int nameLine)
{
    for (int line = std::max(nameLine, 0) + 1; line <= table.macroCount(); ++line) {
        const std::string& text = table.macroLine(line);
        if (text == "END") break;
        if (!isComment(text) && text.find('$') != std::string::npos) return true;
    }
    return false;
}

int makeParameterCopy(ApertureTable& table, int nameLine, int dCode, const std::string& parameters, bool inch)
{
    // $1, $2, ... : the definition's values, then what the macro's assignments give them.
    std::vector<double> values;
    if (!parameters.empty())
        for (const std::string& p : splitAt(parameters, 'X')) values.push_back(strToFloat(p));
    const MacroVariables variables = [&](int n) {
        return std::size_t(n) <= values.size() ? values[std::size_t(n - 1)] : 0.0;
    };

    std::vector<std::string> lines{table.macroLine(nameLine) + "-D" + std::to_string(dCode)};
    for (int line = nameLine + 1; line <= table.macroCount() && table.macroLine(line) != "END"; ++line) {
        const std::string& templateLine = table.macroLine(line);
        if (isComment(templateLine)) {
            lines.push_back(templateLine);  // a comment kept among the lines stays as it is
            continue;
        }
        if (templateLine[0] == '$') {
            // An assignment: "$n=" and an expression of the values so far.
            std::size_t eq = 1;
            while (eq < templateLine.size() && isDigit(templateLine[eq])) ++eq;
            if (eq == 1 || eq >= templateLine.size() || templateLine[eq] != '=') notANumber(templateLine);
            const std::string digits = templateLine.substr(1, eq - 1);
            const int target = digits.size() <= 4 ? std::stoi(digits) : 0;
            if (target < 1) badVariable(templateLine);
            const double value = evaluateExpression(templateLine.substr(eq + 1), variables);
            if (values.size() < std::size_t(target)) values.resize(std::size_t(target), 0.0);
            values[std::size_t(target - 1)] = value;
            continue;
        }
        std::vector<std::string> fields = splitAt(templateLine, ',');
        int code = 0;
        if (!tryStrToInt(fields[0], code) || !knownCode(code)) {
            lines.push_back(templateLine);  // drawn as any unknown primitive: not at all
            continue;
        }
        for (std::size_t i = 1; i < fields.size(); ++i) {
            std::string& field = fields[i];
            double value;
            if (field.empty() || tryStrToFloat(field, value)) continue;  // stored in mm already
            const bool variable = field.find('$') != std::string::npos;
            value = evaluateExpression(field, variables);
            // A field with variables was kept in the file's unit: its value is converted once.
            if (variable && inch && isLengthField(fields, i)) value *= 25.4;
            field = floatToStr(value);
        }
        lines.push_back(joinFields(fields));
    }
    const int copyLine = table.macroCount() + 1;
    for (const std::string& text : lines) table.appendMacroLine(text);
    table.appendMacroLine("END");
    return copyLine;
}

}  // namespace perlido
