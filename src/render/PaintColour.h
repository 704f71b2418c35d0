// PaintColour: the colour of a recorded primitive, from the page polarity and the layer
// polarity at the moment it is recorded. Clear means opaque white on a positive page and
// the background (the row colour) on a negative one.
#pragma once

#include "gerber/GerberContext.h"

namespace perlido {

inline Colour paintColour(const Canvas& canvas, const PageColours& page, int clearPolarity)
{
    if (!page.negativeImage) return clearPolarity ? kWhite : canvas.brush.color;
    return clearPolarity ? page.rowColour : kWhite;
}

}  // namespace perlido
