// GerberHarness: runs Gerber text through the drawing pass against a recording canvas with
// a readable mapping (one device pixel per file unit of the 3.3 format, Y not flipped), and
// renders the drawing list and the canvas operations as text lines.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberContext.h"
#include "gerber/Interpreter.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScriptedUi.h"
#include "render/Renderer.h"

#include <string>
#include <vector>

namespace perlido::test {

struct GerberHarness {
    GerberInFormat format;
    ApertureTable table;
    ScriptedUi ui;
    RecordingCanvas canvas;
    GerberContext ctx{format, table, ui};
    IgnoreParameters params;

    GerberHarness();

    // Runs text as one file; the drawing list stays for records() and flush().
    PassResult run(const std::string& text);
    std::vector<std::string> records();  // one line per ShapeList/RegionList record
    std::vector<std::string> canvasOps() const { return canvas.dumpLines(); }
    void flush();

    GerberInterpreter& interpreter();
    Renderer& renderer() { return m_renderer; }

private:
    CancelPoll m_poll{ui};
    // The pass draws in black.
    Renderer m_renderer{ctx, canvas, Paint{Pen{kBlack}, Brush{kBlack}}};
    GerberInterpreter m_interpreter{ctx, m_renderer, m_poll, params};
};

}  // namespace perlido::test
