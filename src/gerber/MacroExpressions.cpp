// MacroExpressions: macro arithmetic, parameter copies and inch conversion.
#include "gerber/MacroExpressions.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

#include <cctype>

namespace perlido {

namespace {

[[noreturn]] void notANumber(const std::string& text)
{
    throw PerlidoError("'" + cutForMessage(text) + "' は正しい浮動小数点値ではありません");
}

bool isNumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; }

// Left to right, no precedence.
double evaluateLeftToRight(const std::string& text, ExpressionKind kind)
{
    auto isOperator = [&](char c) { return c == '+' || c == '-' || (c == '/' && kind == ExpressionKind::Assignment); };
    double result = 0;
    char op = '+';
    std::size_t i = 0;
    bool first = true;
    while (i <= text.size()) {
        // A sign right after an operator belongs to the number; "--" is "+".
        std::string term;
        if (!first) {
            if (i < text.size() && text[i] == '-' && op == '-') {
                op = '+';
                ++i;
            } else if (i < text.size() && (text[i] == '-' || text[i] == '+') && op != '-') {
                term += text[i++];
            }
        }
        while (i < text.size() && !isOperator(text[i])) term += text[i++];
        double value = 0;
        if (!(first && term.empty())) {
            if (!tryStrToFloat(term, value)) notANumber(term);
        }
        switch (op) {
        case '+': result += value; break;
        case '-': result -= value; break;
        case '/':
            if (value == 0) throw PerlidoError("アパーチャマクロの式で 0 による除算があります: " + cutForMessage(text));
            result /= value;
            break;
        }
        if (i >= text.size()) break;
        op = text[i++];
        first = false;
    }
    return result;
}

// With "x": a small recursive descent over + - x / and parentheses.
class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}
    double parse()
    {
        const double v = sum();
        if (m_pos != m_text.size()) notANumber(m_text);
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
        } else {
            const std::size_t start = m_pos;
            while (isNumberChar(peek())) ++m_pos;
            const std::string number = m_text.substr(start, m_pos - start);
            if (!tryStrToFloat(number, v)) notANumber(number.empty() ? m_text : number);
        }
        --m_depth;
        return v;
    }

    const std::string& m_text;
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

bool isVariableOnly(const std::string& field, int* number)
{
    if (field.size() < 2 || field[0] != '$') return false;
    for (std::size_t i = 1; i < field.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return false;
    if (field.size() > 4) return false;
    *number = std::stoi(field.substr(1));
    return true;
}

std::string mm(double value) { return floatToStr(value * 25.4); }

// A field of an inch macro line converted to millimetres.
std::string convertField(const std::string& field)
{
    int variable;
    if (isVariableOnly(field, &variable)) return field;
    double plain;
    if (tryStrToFloat(field, plain)) {
        const std::string text = mm(plain);
        return plain * 25.4 > 0 ? "+" + text : text;
    }
    const bool product = field.find('x') != std::string::npos || field.find('X') != std::string::npos;
    std::string out;
    std::size_t i = 0;
    while (i < field.size()) {
        const char c = field[i];
        if (c == '$') {
            out += c;
            ++i;
            while (i < field.size() && std::isdigit(static_cast<unsigned char>(field[i]))) out += field[i++];
            continue;
        }
        if (!isNumberChar(c)) {
            out += c;
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < field.size() && isNumberChar(field[end])) ++end;
        const std::string number = field.substr(i, end - i);
        const char after = end < field.size() ? field[end] : '\0';
        const char before = i > 0 ? field[i - 1] : '\0';
        double value;
        if (!tryStrToFloat(number, value)) notANumber(number);
        if (product) {
            // A product is a length only once: in a field of constants the first factor of
            // each product is converted; with a variable (already in mm) the factors and
            // every divisor stay as written.
            const bool firstFactor = !(before == 'x' || before == 'X' || before == '/');
            const bool factor = !firstFactor || after == 'x' || after == 'X' || after == '/';
            const bool hasVariable = field.find('$') != std::string::npos;
            out += !factor || (firstFactor && !hasVariable) ? mm(value) : number;
        } else {
            if (after == '$') notANumber(field);
            out += mm(value);
        }
        i = end;
    }
    return out;
}

}  // namespace

double evaluateExpression(const std::string& text, ExpressionKind kind)
{
    if (text.find('x') != std::string::npos || text.find('X') != std::string::npos || text.find('(') != std::string::npos)
        return Parser(text).parse();
    return evaluateLeftToRight(text, kind);
}

std::string inchMacroLineToMm(const std::string& line)
{
    if (!line.empty() && line[0] == '$') {
        // An assignment: the part up to "=" is kept; a trailing part with "/" has no unit.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) return line;
        std::string expr = line.substr(eq + 1);
        std::string tail;
        const std::size_t slash = expr.find('/');
        if (slash != std::string::npos && expr.find_first_of("xX") == std::string::npos) {
            // The divisor and what follows it stay as written; the operand before it is a
            // length.
            tail = expr.substr(slash);
            expr = expr.substr(0, slash);
        }
        return line.substr(0, eq + 1) + (expr.empty() ? expr : convertField(expr)) + tail;
    }
    std::vector<std::string> f = splitAt(line, ',');
    int code = 0;
    if (!tryStrToInt(f[0], code)) return line;
    auto convert = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to && i < f.size(); ++i) f[i] = convertField(f[i]);
    };
    switch (code) {
    case 1:
        convert(2, 4);
        if (f.size() > 5) f.resize(5);
        break;
    case 2:
    case 20:
        convert(2, 6);
        if (f.size() < 8) f.push_back("0");
        break;
    case 21:
    case 22:
        convert(2, 5);
        break;
    case 4:
        if (f.size() > 4) convert(3, f.size() - 2);
        break;
    case 5:
        convert(3, 5);
        break;
    case 6:
        convert(1, 5);
        convert(7, 8);
        break;
    default:
        break;
    }
    return joinFields(f);
}

int makeParameterCopy(ApertureTable& table, int nameLine, int dCode, const std::string& parameters, bool inch)
{
    // The parameters, as written and (in an inch file) converted.
    const std::vector<std::string> written = splitAt(parameters, 'X');
    std::vector<std::string> params;
    for (const std::string& p : written) params.push_back(inch ? floatToStr(strToFloat(p) * 25.4) : p);
    std::vector<std::string> assigned;
    auto parameter = [&](int n, bool asWritten) -> std::string {
        const std::vector<std::string>& list = asWritten ? written : params;
        return n >= 1 && std::size_t(n) <= list.size() ? list[std::size_t(n - 1)] : std::string();
    };
    auto variable = [&](int n) -> std::string {
        if (n >= 1 && std::size_t(n) <= assigned.size() && !assigned[std::size_t(n - 1)].empty())
            return assigned[std::size_t(n - 1)];
        return parameter(n, false);
    };
    // "$" and one digit inside expressions.
    auto substitute = [&](const std::string& expr, bool parametersOnly) {
        std::string out;
        for (std::size_t i = 0; i < expr.size(); ++i) {
            if (expr[i] == '$' && i + 1 < expr.size() && std::isdigit(static_cast<unsigned char>(expr[i + 1]))) {
                const int n = expr[i + 1] - '0';
                out += parametersOnly ? parameter(n, false) : variable(n);
                ++i;
            } else {
                out += expr[i];
            }
        }
        return out;
    };

    const std::string name = table.macroLine(nameLine);
    const int templateEnd = table.macroCount();
    const int copyLine = table.appendMacroLine(name + "-D" + std::to_string(dCode));
    for (int line = nameLine + 1; line <= templateEnd && table.macroLine(line) != "END"; ++line) {
        const std::string& templateLine = table.macroLine(line);
        if (templateLine.rfind("0 ", 0) == 0) {
            table.appendMacroLine(templateLine);  // a comment kept among the lines stays as it is
            continue;
        }
        const std::vector<std::string> fields = splitAt(templateLine, ',');
        const bool outline = fields.size() > 1 && fields[0] == "4";
        std::vector<std::string> out;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const std::string& field = fields[i];
            int n;
            if (field.find('$') == std::string::npos) {
                out.push_back(field);
            } else if (isVariableOnly(field, &n)) {
                // An outline's rotation is in degrees as written in the definition.
                const bool rotation = outline && i + 1 == fields.size();
                out.push_back(rotation ? parameter(n, true) : variable(n));
            } else if (field.size() > 3 && field[0] == '$' && std::isdigit(static_cast<unsigned char>(field[1])) &&
                       field[2] == '=') {
                const int target = field[1] - '0';
                // Variables are numbered from $1; "$0=" names no variable.
                if (target < 1)
                    throw PerlidoError("'" + cutForMessage(field) + "' は正しい変数番号ではありません");
                const double value =
                    evaluateExpression(substitute(field.substr(3), true), ExpressionKind::Assignment);
                if (assigned.size() < std::size_t(target)) assigned.resize(std::size_t(target));
                assigned[std::size_t(target - 1)] = floatToStr(value);
                continue;  // writes nothing
            } else {
                std::string expr = substitute(field, false);
                for (std::size_t p; (p = expr.find("--")) != std::string::npos;) expr.replace(p, 2, "+");
                out.push_back(floatToStr(evaluateExpression(expr, ExpressionKind::Field)));
            }
        }
        const std::string text = joinFields(out);
        if (!text.empty()) table.appendMacroLine(text);
    }
    table.appendMacroLine("END");
    return copyLine;
}

}  // namespace perlido
