// MacroFlash: a flash of a macro aperture: the primitive lines of the macro definition
// drawn one after the other around the flash point, with their exposure colours. One
// construction serves two frames: the print job's (its scale, the printer's pixel size, the
// page colours, outlines kept in the drawing list for the file's end) and the macro
// preview's (a magnification, the screen's pixel size, black or white by exposure,
// everything painted at once). A macro with primitives of exposure off is combined into one
// shape first, in either frame, so that its holes show what lies under the flash.
#pragma once

#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"
#include "render/DrawList.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace perlido {

class FlashShape;

// The preview's frame: lengths become trunc(mm * magnification / pixel size).
struct MacroPreviewScale {
    float magnification = 7.0f;
    double mmPerPixelX = 0.25;
    double mmPerPixelY = 0.25;
};

class MacroFlash {
public:
    // The print job's flash, drawn from the renderer's pass paint.
    MacroFlash(GerberContext& ctx, Canvas& canvas, DrawList& list, Point flashPoint, const Paint& pass);
    // The preview's: exposure off paints white, everything else black; the moiré gets a
    // black pen and a hollow brush; outlines are painted at once like the other primitives.
    MacroFlash(const ApertureTable& table, Canvas& canvas, Point origin, const MacroPreviewScale& scale);
    MacroFlash(const MacroFlash&) = delete;
    MacroFlash& operator=(const MacroFlash&) = delete;

    // Draws the macro whose name line is nameLine (lines after it up to "END"); the caller
    // does the common end of every flash.
    void draw(int nameLine);
    // Draws the given primitive lines (millimetres) as a macro of their own.
    void drawLines(const std::vector<std::string>& lines);
    // The paint the primitives left: the pen width of the last one drawn.
    const Paint& paint() const { return m_paint; }

    // The frame the macro is flashed with (mirrored, turned, scaled about its origin).
    void setFrame(const ApertureFrame& frame) { m_frame = frame; }
    // The layer polarity of the flash: a combined macro is painted clear as a whole under
    // clear polarity.
    void setPolarity(Polarity polarity) { m_polarity = polarity; }

    // Outlines are painted at once, in their place among the primitives, with the fill of
    // regions (a file painted in file order, where a clear primitive may follow them).
    void paintOutlinesAtOnce(RegionFill fill)
    {
        m_outlinesAtOnce = true;
        m_fill = fill;
    }

    // Whether the macro whose name line is nameLine has a primitive of exposure off.
    static bool hasClearPrimitive(const ApertureTable& table, int nameLine);

    // The most vertices or rings a primitive may ask for.
    static constexpr int kMaxCount = 100000;
    // The most points one flash records: polygon and outline vertices, and moiré rings
    // (each counted as kRingPoints). A macro that asks for more is drawn with every later
    // polygon and outline thinned to kSimplifiedVertices vertices and no further rings,
    // and the file's pass warns once.
    static constexpr int kFlashPointBudget = 250000;
    static constexpr int kRingPoints = 16;
    static constexpr int kSimplifiedVertices = 64;

private:
    // The maker of a combined flash's shape: from's frame and scale, every primitive drawn
    // on shape as the preview draws it (black, white for exposure off, outlines at once).
    MacroFlash(const MacroFlash& from, Canvas& shape);
    // Combines the primitives of the macro at nameLine and paints the result.
    void drawCombined(int nameLine);
    void paintCombined(FlashShape& shape);
    // Tells the user once per file that a flash was drawn simplified.
    void warnSimplified();

    enum class Group { CircleOrVector, Filled, Moire };
    void setExposure(bool on, Group group);
    void begin();
    void drawLine(const std::string& text);
    int scaled(int pixels) const;  // a length of the macro frame under the flash's frame
    int px(const std::string& field) const;  // along X
    int py(const std::string& field) const;  // along Y
    void primitive(const std::vector<std::string>& fields, bool exposureOn);
    Point place(double xMm, double yMm, double degrees) const;
    void fill(const std::vector<std::pair<double, double>>& corners, double degrees);
    void box(double cx, double cy, double w, double h, double degrees);
    void circle(const std::vector<std::string>& f);
    void vectorLine(const std::vector<std::string>& f);
    void outline(const std::vector<std::string>& f, bool exposureOn);
    void polygon(const std::vector<std::string>& f);
    void moire(const std::vector<std::string>& f);
    // How many of `wanted` points a primitive may record: all of them while the flash's
    // budget lasts, else at most `simplified`.
    int allowance(int wanted, int simplified);

    const ApertureTable& m_table;
    Canvas& m_canvas;
    DrawList* m_list;              // the job's drawing list; none for the preview
    std::vector<Point> m_ownPoints;  // the preview's polygon buffer
    std::vector<Point>& m_points;  // PolyPoints
    float m_scale;
    double m_mmPerPixelX;
    double m_mmPerPixelY;
    bool m_preview;                // black for exposure on, white for off, outlines at once: the
                                   // preview, and the maker of a combined flash's shape
    PageColours m_colours;
    Point m_centre;
    bool m_outlinesAtOnce = false;
    RegionFill m_fill = RegionFill::Solid;
    ApertureFrame m_frame;
    bool m_yDown;                  // the page shows the macro frame's Y downward (a mirrored row)
    // The paint the flash starts from, and the one its primitives are drawn with (a shape
    // being combined starts from a fresh canvas's).
    Paint m_start;
    Paint m_paint;
    GerberContext* m_ctx = nullptr;  // the job's context; none for the preview
    Polarity m_polarity = Polarity::Dark;
    std::int64_t m_recorded = 0;     // points recorded by this flash
};

}  // namespace perlido
