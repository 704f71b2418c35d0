// PageGeometry: paper table and pixel sizes.
#include "platform/PageGeometry.h"

#include <cmath>
#include <strings.h>

namespace perlido {

// Each entry holds the portrait width and height in millimetres. findPaper returns pointers into
// this static array, so a returned pointer stays valid for the whole run.
static const PaperSize kPapers[] = {
    {"A4", 210.0, 297.0},
    {"A3", 297.0, 420.0},
    {"Letter", 215.9, 279.4},
};

const PaperSize* findPaper(const std::string& name)
{
    for (const PaperSize& p : kPapers)
        if (strcasecmp(p.name, name.c_str()) == 0) return &p;
    return nullptr;
}

// Whole pixels are rounded down, with 1e-9 added so that a product landing exactly on a whole
// number is not cut one short. Example: A4 width at 600 dpi gives 210 * 600 / 25.4 = 4960.63, so
// 4960.
static int pixels(double mm, int dpi) { return int(std::floor(mm * dpi / 25.4 + 1e-9)); }

int PageGeometry::widthPx() const
{
    return pixels(orientation == Orientation::Portrait ? paper.widthMm : paper.heightMm, dpi);
}

int PageGeometry::heightPx() const
{
    return pixels(orientation == Orientation::Portrait ? paper.heightMm : paper.widthMm, dpi);
}

DeviceCaps PageGeometry::deviceCaps() const
{
    DeviceCaps caps;
    caps.horzRes = widthPx();
    caps.vertRes = heightPx();
    // The size is taken back from the whole pixels, so it can fall slightly short of the paper:
    // 4960 * 25.4 / 600 = 209.97 mm.
    caps.horzSizeMm = caps.horzRes * 25.4 / dpi;
    caps.vertSizeMm = caps.vertRes * 25.4 / dpi;
    return caps;
}

}  // namespace perlido
