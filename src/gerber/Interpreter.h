// Interpreter: the drawing pass over one Gerber file. It turns the file's bytes into
// words and blocks, keeps the modal state, hands parameter pieces and macro lines to the
// parameter handler and aperture selections to the table look-up, and hands every executed
// block to its block sink (flash, move, stroke, arc, region contour).
#pragma once

#include "gerber/BlockAperture.h"
#include "gerber/BlockSink.h"
#include "gerber/StepRepeat.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"
#include "gerber/ParameterHandler.h"

#include <string>
#include <string_view>

namespace perlido {

enum class PassResult {
    Completed,  // the file was read to its end
    Cancelled,  // the printing window's cancel button was pressed
    Abandoned,  // an aperture question was answered No
};

class GerberInterpreter {
public:
    GerberInterpreter(GerberContext& ctx, BlockSink& sink, CancelPoll& poll, ParameterHandler& params);

    // Resets the file state and reads in to its end (or until the page is given up),
    // handing every executed block to the sink.
    PassResult run(ByteReader& in);

    const InterpreterState& state() const { return m_state; }

private:
    [[gnu::always_inline]] inline int next();
    bool isValueChar(int c) const;
    void dispatch(int c);
    void readPiece(int first);
    void handPiece();
    void readMacroLine(int first);
    void closeParameterBlock();
    void formatParameter(const char* text);
    void formatCode(std::string_view word);
    enum class NumberKind { Digits, Value };
    std::string_view collectNumber(NumberKind kind);
    void dWord();
    void gWord();
    void coordinateWord(char letter);
    void decode(char letter, std::string_view text, const int* quick = nullptr);
    void operation(Operation op);
    void endOfBlock();
    void executeOperation();
    void executeDraw(const Stroke& stroke);
    Stroke stroke() const;
    // Keeps the exact points of the operation being executed (when the page keeps them).
    void keepSnapPoints();

    GerberContext& m_ctx;
    StepRepeat m_repeat;  // between the interpreter and the caller's sink
    BlockApertures m_blocks;  // block apertures and image parameters, before the repeat
    BlockSink& m_sink;
    CancelPoll& m_poll;
    ParameterHandler& m_params;
    InterpreterState m_state;
    ByteReader* m_in = nullptr;
    bool m_cancelled = false;
    bool m_abandoned = false;
    std::string m_word;   // the text of the word being read; reused, so no allocation per word
    // The integer of the value just collected, when it was found while collecting it.
    bool m_quickValid = false;
    int m_quickValue = 0;
    std::string m_piece;
    // The board point of the previous block's end, in millimetres: the start of a stroke.
    double m_fromXMm = 0, m_fromYMm = 0;
};

}  // namespace perlido
