// ParameterHandler: what the drawing pass does with the pieces of RS-274X parameter blocks
// and with the lines of aperture macro definitions. The block reader cuts them; a handler
// gives them meaning (layer polarity, aperture definitions, macros).
#pragma once

#include "gerber/InterpreterState.h"

#include <string>

namespace perlido {

class ParameterHandler {
public:
    virtual ~ParameterHandler() = default;
    // A parameter piece as cut by the reader (e.g. "%ADD10C,0.5*").
    virtual void piece(const std::string& piece, InterpreterState& state) = 0;
    // A macro definition line; endedBy is the CR, LF or "%" that ended it, or -1 at the end
    // of the file.
    virtual void macroLine(const std::string& line, int endedBy, InterpreterState& state) = 0;
    // A new file is opened for drawing; path names it in messages (empty for text read
    // from memory).
    virtual void startFile(const std::string& path) { (void)path; }
};

// Gives no meaning to any piece.
class IgnoreParameters : public ParameterHandler {
public:
    void piece(const std::string&, InterpreterState&) override {}
    void macroLine(const std::string&, int, InterpreterState&) override {}
};

}  // namespace perlido
