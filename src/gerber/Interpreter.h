// Interpreter: the drawing pass over one Gerber file. It turns the file's bytes into
// words and blocks, keeps the modal state, hands parameter pieces and macro lines to the
// parameter handler and aperture selections to the table look-up, and at every executed
// block asks the renderer to flash, move, stroke or add a region point.
#pragma once

#include "gerber/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"
#include "gerber/ParameterHandler.h"
#include "render/DrawList.h"
#include "render/Renderer.h"

#include <string>

namespace perlido {

enum class PassResult {
    Completed,  // the file was read to its end
    Cancelled,  // the printing window's cancel button was pressed
    Abandoned,  // an aperture question was answered No
};

class GerberInterpreter {
public:
    GerberInterpreter(GerberContext& ctx, Canvas& canvas, CancelPoll& poll, ParameterHandler& params);

    // Resets the file state and reads in to its end (or until the page is given up).
    // The drawing list is left for flush().
    PassResult run(ByteReader& in);
    // Paints the file's drawing list onto the canvas and frees it.
    // Paints the drawing list under the pass's poll; false when a cancel stopped it.
    bool flush();

    const InterpreterState& state() const { return m_state; }
    DrawList& drawList() { return m_list; }
    const DrawList& drawList() const { return m_list; }

private:
    int next();
    bool isValueChar(int c) const;
    void dispatch(int c);
    void readPiece(int first);
    void readMacroLine(int first);
    void closeParameterBlock();
    enum class NumberKind { Digits, Value };
    void collectNumber(std::string& out, NumberKind kind);
    void dWord();
    void gWord();
    void coordinateWord(char letter);
    void decode(char letter, const std::string& text);
    void operation(Operation op);
    void endOfBlock();

    GerberContext& m_ctx;
    Canvas& m_canvas;
    CancelPoll& m_poll;
    ParameterHandler& m_params;
    InterpreterState m_state;
    DrawList m_list;
    Renderer m_renderer;
    ByteReader* m_in = nullptr;
    bool m_cancelled = false;
    bool m_abandoned = false;
    std::string m_word;   // the text of the word being read; reused, so no allocation per word
    std::string m_piece;
};

}  // namespace perlido
