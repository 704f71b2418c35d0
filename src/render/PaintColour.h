// PaintColour: the colours shapes are painted in, from the page polarity and the layer
// polarity. Clear means opaque white on a positive page and the background (the row colour)
// on a negative one; nothing is ever transparent.
#pragma once

#include "gerber/GerberContext.h"
#include "gerber/InterpreterState.h"

namespace perlido {

// The colour of a recorded primitive (and of oblong flashes and region paints), taken at the
// moment it is recorded: the renderer's pass colour, white under clear polarity; on a
// negative page white, or the row colour under clear polarity.
inline Colour paintColour(Colour passColour, const PageColours& page, Polarity polarity)
{
    const bool clear = polarity == Polarity::Clear;
    if (!page.negativeImage) return clear ? kWhite : passColour;
    return clear ? page.rowColour : kWhite;
}

// The page's background: white on a positive page, the row colour on a negative one.
inline Colour backgroundColour(const PageColours& page)
{
    return page.negativeImage ? page.rowColour : kWhite;
}

// The row's drawing as thermal rings take it, whatever the layer polarity: the row colour on
// a positive page, white on a negative one.
inline Colour rowDrawingColour(const PageColours& page)
{
    return page.negativeImage ? kWhite : page.rowColour;
}

}  // namespace perlido
