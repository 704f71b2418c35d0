// TintedCanvas: draws on another canvas with black ink turned into a tint. A drill page
// draws its composed Gerber file through it, so that the black hit marks drawn afterwards
// stay visible where they cross copper as well as on bare paper.
#pragma once

#include "platform/Canvas.h"

namespace perlido {

// The ink of a Gerber file under hit marks: a middle grey, light enough for black marks
// to stand out on it and dark enough to show the copper on a monochrome page.
inline constexpr Colour kComposedInk = 0xA0A0A0;

class TintedCanvas : public Canvas {
public:
    // Starts at target's position; black becomes tint.
    TintedCanvas(Canvas& target, Colour tint);

protected:
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;
    void doMoveTo(Point to) override;

private:
    Colour tinted(Colour c) const;
    Pen tintedPen() const;
    Brush tintedBrush() const;
    Paint tintedPaint() const;

    Canvas& m_target;
    Colour m_tint;
    bool m_started = false;
};

}  // namespace perlido
