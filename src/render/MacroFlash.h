// MacroFlash: a flash of a macro aperture: the primitive lines of the macro definition
// drawn one after the other around the flash point, with their exposure colours.
#pragma once

#include "gerber/GerberContext.h"
#include "render/DrawList.h"

namespace perlido {

class MacroFlash {
public:
    MacroFlash(GerberContext& ctx, Canvas& canvas, DrawList& list, Point flashPoint, Point previousPoint)
        : m_ctx(ctx), m_canvas(canvas), m_list(list), m_centre(flashPoint), m_previous(previousPoint) {}

    // Draws the macro whose name line is nameLine (lines after it up to "END"). Leaves the
    // canvas colours as it found them and the brush solid; the caller does the common end
    // of every flash.
    void draw(int nameLine);

    // The most vertices or rings a primitive may ask for.
    static constexpr int kMaxCount = 100000;

private:
    enum class Group { CircleOrVector, Filled, Moire };
    void setExposure(bool on, Group group);
    int px(const std::string& field) const;  // along X
    int py(const std::string& field) const;  // along Y
    void primitive(const std::vector<std::string>& fields, bool exposureOn);
    void circle(const std::vector<std::string>& f);
    void rectangle(Point centre, int halfX, int halfY, double degrees);
    void vectorLine(const std::vector<std::string>& f);
    void outline(const std::vector<std::string>& f, bool exposureOn);
    void polygon(const std::vector<std::string>& f);
    void moire(const std::vector<std::string>& f);

    GerberContext& m_ctx;
    Canvas& m_canvas;
    DrawList& m_list;
    Point m_centre;
    Point m_previous;
    Colour m_startBrush = 0;
    Colour m_startPen = 0;
};

}  // namespace perlido
