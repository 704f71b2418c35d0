// Placement: the fitting rule and the scale and orientation choice of the print jobs.
#include "job/Placement.h"

#include "platform/Errors.h"

#include <utility>

namespace perlido {

std::string emptyExtentsMessage()
{
    return "基準となるデータの幅または高さが 0 のため、スケールを決められません。"
           "スケール指定（固定）で印刷するか、データを確認して下さい。";
}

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
    // The fitting rules divide by the reference board's width or height.
    auto fit = [&](long double s) -> long double {
        const std::optional<long double> fitted = fittedScale(w, h, pw, ph, s);
        if (!fitted) throw PerlidoError(emptyExtentsMessage());
        return *fitted;
    };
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
