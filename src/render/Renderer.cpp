// Renderer: the entry points the interpreter calls, recording helpers and the common end of
// every flash. The shapes are in Flashes.cpp, strokes, arcs and region contours in
// Strokes.cpp.
#include "render/Renderer.h"

#include "gerber/ApertureSelect.h"
#include "render/MacroFlash.h"
#include "render/PaintColour.h"
#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace perlido {

void Renderer::take(const Stroke& stroke, const SelectedAperture* aperture)
{
    if (!m_fileOrder && !m_regionOpen && stroke.polarity == Polarity::Clear && m_ctx.fileOrderUnderClear)
        beginFileOrder();
    m_stroke = stroke;
    m_aperture = aperture;
}

Colour Renderer::paint() const { return paintColour(m_pass.brush.color, m_ctx.colours, m_stroke.polarity); }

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
    const int nameLine = strToInt(text.size() > 6 ? text.substr(6) : std::string());
    // A clear primitive inside the macro's outline stays a hole only when the primitives
    // are painted in their order.
    if (!m_fileOrder && m_ctx.fileOrderUnderClear && MacroFlash::hasClearPrimitive(m_ctx.table, nameLine))
        beginFileOrder();
    MacroFlash macro(m_ctx, m_canvas, m_list, current(), m_pass);
    if (m_fileOrder) macro.paintOutlinesAtOnce(m_ctx.regionFill);
    macro.setFrame(aperture().frame);
    macro.setPolarity(m_stroke.polarity);
    macro.draw(nameLine);
    leaveBrushSolid();
    leavePenWidth(macro.paint().pen.width);
}

// A box, oblong or donut turned by an angle that is not a multiple of 90 degrees: drawn as
// the macro primitives of its shape (its body, and a clear hole), turned with its frame.
void Renderer::flashTurned()
{
    const SelectedAperture& ap = aperture();
    const double mmX = m_ctx.mapping.mmPerPixelX / m_ctx.mapping.scale;
    const double mmY = m_ctx.mapping.mmPerPixelY / m_ctx.mapping.scale;
    const double w = ap.sizeX * mmX, h = (ap.shape == ApertureShapeId::Square ? ap.sizeX * mmX : ap.sizeY * mmY);
    std::vector<std::string> lines;
    auto box = [&](const char* exposure, double bw, double bh) {
        lines.push_back(std::string("21,") + exposure + "," + floatToStr(bw) + "," + floatToStr(bh) + ",0,0,0");
    };
    auto oblong = [&](const char* exposure, double bw, double bh) {
        const double d = std::min(bw, bh), run = std::fabs(bw - bh) / 2;
        box(exposure, bw > bh ? bw - bh : bw, bw > bh ? bh : bh - bw);
        for (int side = -1; side <= 1; side += 2) {
            const double x = bw > bh ? side * run : 0, y = bw > bh ? 0 : side * run;
            lines.push_back(std::string("1,") + exposure + "," + floatToStr(d) + "," + floatToStr(x) + "," + floatToStr(y));
        }
    };
    const bool oblongShape = ap.shape == ApertureShapeId::Oblong || ap.shape == ApertureShapeId::OblongDonut;
    if (oblongShape) oblong("1", w, h);
    else box("1", w, h);
    if (ap.shape == ApertureShapeId::RectangleDonut || ap.shape == ApertureShapeId::OblongDonut) {
        if (ap.inner2 > 0) oblongShape ? oblong("0", ap.inner1 * mmX, ap.inner2 * mmY) : box("0", ap.inner1 * mmX, ap.inner2 * mmY);
        else if (ap.inner1 > 0) lines.push_back("1,0," + floatToStr(ap.inner1 * mmX) + ",0,0");
    }
    MacroFlash macro(m_ctx, m_canvas, m_list, current(), m_pass);
    if (m_fileOrder) macro.paintOutlinesAtOnce(m_ctx.regionFill);
    macro.setFrame(ap.frame);
    macro.drawLines(lines);
    leaveBrushSolid();
    leavePenWidth(macro.paint().pen.width);
}

void Renderer::beginFileOrder()
{
    m_fileOrder = true;
    paintRecorded();
}

// Paints what is recorded so far; the shapes drawn at once after it go on taking the pass's
// paint.
void Renderer::paintRecorded() { m_list.replay(m_canvas, m_ctx.regionFill); }

void Renderer::startFile()
{
    m_fileOrder = false;
    m_list.reset();
    m_list.setRegionsInShapeOrder(m_ctx.rules.regionsInFileOrder);
}

void Renderer::flash(const Stroke& stroke, const SelectedAperture& ap)
{
    take(stroke, &ap);
    const InOrder inOrder{*this};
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
    if (!ap.frame.identity() && ap.shape != ApertureShapeId::Macro && ap.shape != ApertureShapeId::None) {
        flashTurned();
        flashEnd();
        return;
    }
    if (shape >= 0 && shape < int(std::size(kFlashes)) && kFlashes[shape]) (this->*kFlashes[shape])();
    flashEnd();
}

void Renderer::move(const Stroke& stroke)
{
    take(stroke);
    const InOrder inOrder{*this};
    recordMove(current());
}

void Renderer::movePen(Point at)
{
    const InOrder inOrder{*this};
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
    leaveBrushSolid();
    if (m_fileOrder) paintRecorded();
}

void Renderer::endFile()
{
    // A region left open has no paint: its points, and the contours it closed, are dropped.
    if (m_regionOpen) m_list.dropRegionRecordsFrom(m_regionFirst);
    m_regionOpen = false;
    m_contourPoints = 0;
}

bool Renderer::flush(CancelPoll* poll)
{
    const bool painted = m_list.replay(m_canvas, m_ctx.regionFill, poll);
    if (m_list.lastPen()) leavePenWidth(m_list.lastPen()->width);
    return painted;
}

}  // namespace perlido
