// QtCanvas: the printer canvas drawn with a QPainter (a page image, a PDF page or the system
// printer), giving every operation the meaning the drawing code was written for.
#pragma once

#include "platform/Canvas.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPen>
#include <QPointF>
#include <QSizeF>

#include <string>
#include <vector>

class QPainter;

namespace perlido {

// The installed family that stands in for a font name of the drawing code: "ＭＳ Ｐゴシック",
// an empty name and "IPAPGothic" give IPAPGothic, "MS ゴシック" gives IPAGothic; any other
// name is handed to the font system as it is.
QString qtFontFamily(const std::string& name);

// The QFont for a canvas font on a device of dpi dots per inch: pointSize points high,
// drawn without antialiasing.
QFont qtFont(const Font& font, int dpi);

inline QColor qtColour(Colour c) { return QColor(redOf(c), greenOf(c), blueOf(c)); }

class QtCanvas : public Canvas {
public:
    // Draws with painter, which must be active on its device for the life of the canvas;
    // dpi is the device's resolution (for font sizes). The canvas sets the painter's hints
    // (no antialiasing, transparent background for hatches) and owns its pen and brush from
    // then on.
    QtCanvas(QPainter& painter, int dpi);
    // Draws a page of extent (page pixels) through the painter's transform, scaled onto a
    // screen: what lies wholly outside the page is skipped, and the end-pixel rules of a
    // page image do not apply, as one page pixel is not one device pixel there.
    QtCanvas(QPainter& painter, int dpi, QSizeF extent);

protected:
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;

private:
    // What is set on the painter, so that pens and brushes are only rebuilt on a change.
    enum class PenKind : std::uint8_t { None, Thin, Wide };
    enum class BrushKind : std::uint8_t { None, Solid, Hatch };
    struct PenKey {
        PenKind kind = PenKind::None;
        Colour colour = 0;
        int width = 0;
        bool operator==(const PenKey& o) const
        {
            return kind == o.kind && colour == o.colour && width == o.width;
        }
    };
    struct BrushKey {
        BrushKind kind = BrushKind::None;
        Colour colour = 0;
        bool operator==(const BrushKey& o) const { return kind == o.kind && colour == o.colour; }
    };

    bool thinPen() const { return pen.width <= 1; }
    void usePen(PenKind kind, Colour colour, int width);
    void useCanvasPen();            // the canvas pen, thin or wide
    void useBrush(BrushKind kind, Colour colour);
    void useCanvasBrush();          // the canvas brush, or none when it is clear
    void useNoPen() { usePen(PenKind::None, 0, 0); }
    void useNoBrush() { useBrush(BrushKind::None, 0); }

    // A filled round dot of the pen's width centred on p (a wide line of length zero).
    void dot(Point p);
    // The points of the ellipse inscribed in the box, counterclockwise from the ray through
    // (x3, y3) to the ray through (x4, y4), appended to m_points; returns false when the
    // rays coincide (the whole ellipse is meant).
    bool arcPoints(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // The box lies wholly outside the device with a margin of the pen: nothing to paint.
    bool offDevice(double x1, double y1, double x2, double y2) const;

    QPainter& m_painter;
    int m_dpi;
    bool m_raster;       // a pixel device, where end pixels and pixel rules show
    double m_shift;      // added to filled and wide-stroked geometry (see QtCanvas.cpp)
    double m_thinShift;  // added to thin-line geometry
    double m_deviceWidth;
    double m_deviceHeight;
    double m_minWideWidth = 0;  // page pixels of one screen pixel when drawn scaled
    PenKey m_penKey;
    BrushKey m_brushKey;
    QPen m_thinPen;
    QPen m_inclusivePen;  // thin, painting both end pixels
    QPen m_widePen;
    std::string m_fontName;
    int m_fontSize = -1;
    QFont m_qfont;
    std::vector<QPointF> m_points;
};

}  // namespace perlido
