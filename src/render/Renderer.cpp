// Renderer: the entry points the interpreter calls, recording helpers and the common end of
// every flash. The shapes are in Flashes.cpp, strokes, arcs and region contours in
// Strokes.cpp.
#include "render/Renderer.h"

#include "gerber/ApertureSelect.h"
#include "render/MacroFlash.h"
#include "render/PaintColour.h"
#include "platform/Convert.h"

#include <iterator>

namespace perlido {

Colour Renderer::paint() const { return paintColour(m_canvas, m_ctx.colours, m_state.clearPolarity); }

void Renderer::record(int code, Colour colour, int width, int x1, int x2, int y1, int y2)
{
    m_list.add(code, colour, width, current(), m_ctx.previousPoint, x1, x2, y1, y2);
}

void Renderer::recordMove(Point p) { record(OpMove, 0, 0, p.x, 0, p.y, 0); }

// Every flash, whatever its shape (none selected yet included), ends with the pen at the
// flash point, on the canvas and in the list.
void Renderer::flashEnd()
{
    const Point c = current();
    m_canvas.moveTo(c.x, c.y);
    recordMove(c);
    m_ctx.previousPoint = c;
}

// A macro aperture: the primitives of the macro whose name line is the number after
// "Macro " in the shape text.
void Renderer::flashMacro()
{
    const std::string& text = m_ctx.aperture.shapeText;
    MacroFlash(m_ctx, m_canvas, m_list, current(), m_ctx.previousPoint)
        .draw(strToInt(text.size() > 6 ? text.substr(6) : std::string()));
}

void Renderer::flash()
{
    using Flash = void (Renderer::*)();
    // Indexed by ApertureShape. 0: no aperture selected yet, the flash only moves.
    static constexpr Flash kFlashes[] = {
        nullptr,                       // 0
        &Renderer::flashCircle,        // 1 "丸"
        &Renderer::flashSquare,        // 2 "正方形"
        &Renderer::flashRectangle,     // 3 "長方形"
        &Renderer::flashOblong,        // 4 "楕円形"
        &Renderer::flashDrillHole,     // 5 "キリ穴"
        &Renderer::flashRegisterMark,  // 6 "トンボ"
        &Renderer::flashCounterbore,   // 7 "ザグリ"
        &Renderer::flashThermalX,      // 8 "サーマル×"
        &Renderer::flashThermalPlus,   // 9 "サーマル＋"
        &Renderer::flashMacro,         // 10 "Macro n"
        &Renderer::flashCircleDonut,   // 11 "丸ドーナツ"
        &Renderer::flashRectangleDonut,// 12 "角ドーナツ"
        &Renderer::flashOblongDonut,   // 13 "楕円ドーナツ"
    };
    const int shape = m_ctx.aperture.shape;
    if (shape >= 0 && shape < int(std::size(kFlashes)) && kFlashes[shape]) (this->*kFlashes[shape])();
    flashEnd();
}

void Renderer::move()
{
    const Point c = current();
    if (inRegion()) contourStart();
    else recordMove(c);
    m_ctx.previousPoint = c;
}

void Renderer::draw()
{
    // A block of a circular mode without I and J (a writer leaving G02/G03 in force) is a
    // straight stroke, as every viewer draws it.
    const bool centreGiven = m_state.centreInBlock;
    switch (m_state.interpolationMode) {
    case 1: straightStroke(); break;
    case 2: case 3: centreGiven ? fullCircleArc() : straightStroke(); break;
    case 4: case 5: centreGiven ? quarterCircleArc() : straightStroke(); break;
    default: break;  // inside a comment: nothing
    }
}

void Renderer::endRegion()
{
    // The region's colour is the paint colour at its end; contours closed earlier by a D02
    // inside the region take it too.
    const Colour c = paint();
    record(OpRegionPaint, c, 0);
    if (m_regionOpen) m_list.colourRegionPaints(m_regionFirst, c);
    m_regionOpen = false;
    m_contourPoints = 0;
    m_canvas.brush.style = BrushStyle::Solid;
}

void Renderer::endFile()
{
    // A region left open has no paint: its points, and the contours it closed, are dropped.
    if (m_regionOpen) m_list.dropRegionRecordsFrom(m_regionFirst);
    m_regionOpen = false;
    m_contourPoints = 0;
}

}  // namespace perlido
