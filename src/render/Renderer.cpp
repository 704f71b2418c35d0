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

void Renderer::take(const Stroke& stroke, const SelectedAperture* aperture)
{
    m_stroke = stroke;
    m_aperture = aperture;
}

Colour Renderer::paint() const { return paintColour(m_canvas, m_ctx.colours, m_stroke.polarity); }

void Renderer::recordMove(Point p) { m_list.add(TDrawRec::move(p)); }

// Every flash, whatever its shape (none selected yet included), ends with the pen at the
// flash point, on the canvas and in the list.
void Renderer::flashEnd()
{
    const Point c = current();
    m_canvas.moveTo(c.x, c.y);
    recordMove(c);
}

// A macro aperture: the primitives of the macro whose name line is the number after
// "Macro " in the shape text.
void Renderer::flashMacro()
{
    const std::string& text = aperture().shapeText;
    MacroFlash(m_ctx, m_canvas, m_list, current()).draw(strToInt(text.size() > 6 ? text.substr(6) : std::string()));
}

void Renderer::startFile()
{
    m_list.reset();
    m_list.setRegionsInShapeOrder(m_ctx.rules.regionsInFileOrder);
}

void Renderer::flash(const Stroke& stroke, const SelectedAperture& ap)
{
    take(stroke, &ap);
    using Flash = void (Renderer::*)();
    // Indexed by shape. None: no aperture selected yet, the flash only moves.
    static constexpr Flash kFlashes[] = {
        nullptr,                       // None
        &Renderer::flashCircle,        // "丸"
        &Renderer::flashSquare,        // "正方形"
        &Renderer::flashRectangle,     // "長方形"
        &Renderer::flashOblong,        // "楕円形"
        &Renderer::flashDrillHole,     // "キリ穴"
        &Renderer::flashRegisterMark,  // "トンボ"
        &Renderer::flashCounterbore,   // "ザグリ"
        &Renderer::flashThermalX,      // "サーマル×"
        &Renderer::flashThermalPlus,   // "サーマル＋"
        &Renderer::flashMacro,         // "Macro n"
        &Renderer::flashCircleDonut,   // "丸ドーナツ"
        &Renderer::flashRectangleDonut,// "角ドーナツ"
        &Renderer::flashOblongDonut,   // "楕円ドーナツ"
    };
    const int shape = int(ap.shape);
    if (shape >= 0 && shape < int(std::size(kFlashes)) && kFlashes[shape]) (this->*kFlashes[shape])();
    flashEnd();
}

void Renderer::move(const Stroke& stroke)
{
    take(stroke);
    recordMove(current());
}

void Renderer::movePen(Point at)
{
    m_canvas.moveTo(at.x, at.y);
    recordMove(at);
}

void Renderer::returnPen(Point from) { m_canvas.moveTo(from.x, from.y); }

void Renderer::regionEnd(Polarity polarity)
{
    m_stroke.polarity = polarity;
    // The region's colour is the paint colour at its end; contours closed earlier by a D02
    // inside the region take it too.
    const Colour c = paint();
    m_list.add(TDrawRec::regionPaint(c));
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

bool Renderer::flush(CancelPoll* poll) { return m_list.replay(m_canvas, m_ctx.regionFill, poll); }

}  // namespace perlido
