// Placement: the fitting rule and the scale and orientation choice of the print jobs.
#include "job/Placement.h"


#include <utility>

namespace perlido {

std::optional<long double> fittedScale(long double w, long double h, long double pw, long double ph, long double s)
{
    const bool byWidth = ph - h * s >= pw - w * s;
    const long double divisor = byWidth ? w : h;
    if (divisor == 0) return std::nullopt;
    return (byWidth ? pw : ph) / divisor;
}

PagePlacement choosePlacement(double width, double height, int printableWidth, int printableHeight,
                              bool scaleGiven, float givenScale, bool fixedScale)
{
    PagePlacement p;
    long double pw = printableWidth, ph = printableHeight;
    const long double w = width, h = height;
    // A reference board without width or height (one flash, or flashes on one line) has
    // nothing to fit: it prints at the scale in hand, 1 under automatic scale.
    auto fit = [&](long double s) { return fittedScale(w, h, pw, ph, s).value_or(s); };
    auto turn = [&] {
        p.turnToLandscape = true;
        std::swap(pw, ph);
    };
    long double s;
    if (scaleGiven) {
        s = givenScale;
        if (!fixedScale) {
            if (pw > w * s && ph > h * s) {
                // fits as it is
            } else if (pw > h * s && ph > w * s) {
                turn();
            } else if (w * s > h * s && ph > pw) {
                turn();
                s = fit(s);
            } else {
                s = fit(s);
            }
        }
    } else {
        s = fit(1);
    }
    p.scale = float(s);
    p.printableWidth = int(pw);
    p.printableHeight = int(ph);
    return p;
}

}  // namespace perlido
