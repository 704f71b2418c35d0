// MacroExpressions: the arithmetic of aperture macros: expressions with the usual
// precedence, the storing of a macro's primitive lines (constant fields computed and, in an
// inch file, converted to millimetres), and parameter copies of a macro for one aperture
// definition, every field computed from the definition's values.
#pragma once

#include "aperture/ApertureTable.h"

#include <functional>
#include <string>
#include <vector>

namespace perlido {

// The value of variable $n (n >= 1) while an expression is computed.
using MacroVariables = std::function<double(int)>;

// Computes an expression of numbers and variables: "x" and "X" (multiplication) and "/"
// before "+" and "-", left to right within each; a sign may stand before any operand
// ("1--0.5" is 1.5); parentheses group. A text that is no such expression, a division by
// zero, a value beyond the range of numbers, or a variable where variables is empty throws
// a message naming the text.
double evaluateExpression(const std::string& text, const MacroVariables& variables = {});

// Whether field i (0 is the primitive code) of a macro primitive is a length: diameters,
// widths, coordinates. Exposures, counts and rotations are not.
bool isLengthField(const std::vector<std::string>& fields, std::size_t i);

// A primitive line of a macro body (without its "*") as it is kept among the macro lines:
// fields of constants are computed, and in an inch file the lengths among them converted
// to millimetres; fields with variables stay as written, in the file's unit, since only an
// aperture definition gives their values. Assignments ("$n=...") stay as written. Throws,
// naming the field, when a field of constants cannot be computed.
std::string storedMacroLine(const std::string& line, bool inch);

// Whether the macro lines after nameLine (up to "END") use variables, so that an aperture
// definition must compute them before the macro can be drawn.
bool macroUsesVariables(const ApertureTable& table, int nameLine);

// Writes a parameter copy of the macro whose name line is nameLine into the table's macro
// lines: a name line "<name>-D<dCode>", the template's lines with every field computed
// from the parameters (the text after the macro name's comma up to "*", values separated by
// "X", in the file's unit; a variable given no value counts 0), and "END". In an inch file
// each computed length is converted to millimetres once. Returns the number of the new
// name line; throws, writing nothing, when a field cannot be computed.
int makeParameterCopy(ApertureTable& table, int nameLine, int dCode, const std::string& parameters, bool inch);

}  // namespace perlido
