// GerberFuzzInput: one fuzz input through the drawing pass: the first byte chooses the input
// format, the arc mode, the answers, mirroring and the region fill; the rest is the file. A
// table holds every standard shape. Shared by the fuzz target and the regression test that
// replays the inputs the fuzzer once found.
#pragma once

#include "FuzzSupport.h"
#include "aperture/ApertureTable.h"
#include "gerber/Coordinates.h"
#include "gerber/Interpreter.h"
#include "gerber/Rs274xParameters.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScriptedUi.h"
#include "render/Renderer.h"

#include <cstddef>
#include <cstdint>

namespace perlido {

inline void runGerberFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    const std::uint8_t mode = data[0];
    GerberInFormat format = fuzz::gerberFormatOf(mode);
    ApertureTable& table = fuzz::freshTable();
    fuzz::fillStandardShapes(table);
    ScriptedUi ui;
    ui.answerYes = (mode & 32) == 0;
    RecordingCanvas canvas;
    GerberContext ctx(format, table, ui);
    ctx.mapping.scale = 1.0f;
    ctx.mapping.mmPerPixelX = ctx.mapping.mmPerPixelY = 25.4 / 600;
    ctx.mapping.flipBase = 7000;
    ctx.mapping.mirrored = (mode & 64) != 0;
    ctx.regionFill = (mode & 128) ? RegionFill::Hatch : RegionFill::Solid;
    Rs274xParameters params(table, format);
    CancelPoll poll(ui);
    try {
        deriveNumberFormat(format, ctx.number);
        Renderer renderer(ctx, canvas, Paint{});
        GerberInterpreter interpreter(ctx, renderer, poll, params);
        ByteReader in(reinterpret_cast<const char*>(data + 1), size - 1);
        if (interpreter.run(in) == PassResult::Completed) renderer.flush();
    } catch (const PerlidoError&) {
        // A failure that ends the job with its message is a correct outcome.
    }
}

}  // namespace perlido
