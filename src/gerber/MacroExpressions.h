// MacroExpressions: the arithmetic of aperture macros: expressions computed from left to
// right (or, where they multiply with "x", with the usual precedence), parameter copies of
// a macro for one aperture definition, and the conversion of inch macro lines to mm.
#pragma once

#include "aperture/ApertureTable.h"

#include <string>
#include <vector>

namespace perlido {

enum class ExpressionKind {
    Field,       // "+" and "-"
    Assignment,  // "+", "-" and "/"
};

// Computes an expression of numbers. Without "x": terms combined from left to right with
// no precedence ("--" counts as "+", an empty first term is 0, a sign right after an
// operator belongs to the number). With "x": the usual precedence of "x" and "/" over "+"
// and "-", parentheses allowed. A term that is no number throws the conversion message.
double evaluateExpression(const std::string& text, ExpressionKind kind);

// Converts a macro primitive line of an inch file to millimetres.
std::string inchMacroLineToMm(const std::string& line);

// Writes a parameter copy of the macro whose name line is nameLine into the table's macro
// lines: a name line "<name>-D<dCode>", the template's lines with the parameters filled in
// and computed, and "END". parameters is the text after the macro name's comma up to "*".
// Returns the number of the new name line.
int makeParameterCopy(ApertureTable& table, int nameLine, int dCode, const std::string& parameters, bool inch);

}  // namespace perlido
