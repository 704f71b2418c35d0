// Placement: page metrics, the fitting rule, the scale and orientation choice and the
// centring of both print jobs.
#include "job/Placement.h"

#include "job/Tiling.h"

#include "platform/Convert.h"
#include "platform/Printer.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <utility>

namespace perlido {

// The page side in millimetres, truncated or rounded half to even, less the unprintable margin.
// Example: 2097 pixels at 0.1 mm give 209.7 mm, so 209 - 15 = 194 under Gerber rules, and 210 - 20
// = 190 under drill rules.
int printableMm(long double pagePixels, double mmPerPixel, const PlacementRules& rules)
{
    const long double mm = pagePixels * mmPerPixel;
    return int(rules.roundPageMm ? roundHalfEven(mm) : truncToward0(mm)) - rules.unprintableMm;
}

// The millimetres per pixel are the device's physical size divided by its resolution. The
// printable sides are measured on the page as it stands; placeBoard later exchanges them in the
// caller's PageMetrics when it turns the page.
PageMetrics measurePage(const Printer& printer, const PlacementRules& rules)
{
    const DeviceCaps caps = printer.deviceCaps();
    PageMetrics m;
    m.mmPerPixelX = caps.horzSizeMm / caps.horzRes;
    m.mmPerPixelY = caps.vertSizeMm / caps.vertRes;
    m.printableWidth = printableMm(printer.pageWidth(), m.mmPerPixelX, rules);
    m.printableHeight = printableMm(printer.pageHeight(), m.mmPerPixelY, rules);
    return m;
}

float singleScale(long double s, const PlacementRules& rules)
{
    // Only under holdScaleInRange does a NaN become 1 and a value beyond single precision get held
    // at ±FLT_MAX; without that rule the value is converted as it is.
    if (rules.holdScaleInRange) {
        if (std::isnan(s)) return 1.0f;
        if (s > FLT_MAX) return FLT_MAX;
        if (s < -FLT_MAX) return -FLT_MAX;
    }
    return float(s);
}

std::optional<long double> fittedScale(long double w, long double h, long double pw, long double ph, long double s)
{
    // Example: a 100 x 50 board at s = 1 on a 185 x 270 page leaves 220 spare in height against 85
    // in width, so it is fitted by width: 185 / 100 = 1.85.
    const bool byWidth = ph - h * s >= pw - w * s;
    const long double divisor = byWidth ? w : h;
    if (divisor == 0) return std::nullopt;
    return (byWidth ? pw : ph) / divisor;
}

PagePlacement choosePlacement(double width, double height, int printableWidth, int printableHeight,
                              bool scaleGiven, float givenScale, bool fixedScale, const PlacementRules& rules)
{
    PagePlacement p;
    long double pw = printableWidth, ph = printableHeight;
    const long double w = width, h = height;
    // A board without width or height (one flash or hole, or all of them on one line) has
    // nothing to fit: it prints at the scale in hand, 1 under automatic scale.
    auto fit = [&](long double s) {
        const std::optional<long double> fitted = fittedScale(w, h, pw, ph, s);
        if (!fitted) return s;
        p.fitted = true;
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
            // The comparisons are strict, so a board exactly as large as the page goes on to the
            // next case. The cases are tried in order: upright at the given scale, turned at the
            // given scale, turned then fitted, and fitted upright.
            if (pw > w * s && ph > h * s) {
                // fits as it is
            } else if (pw > h * s && ph > w * s) {
                turn();
            } else if (rules.turnBeforeFitting && w * s > h * s && ph > pw) {
                turn();
                s = fit(s);
            } else {
                s = fit(s);
            }
        }
    } else {
        // Under automatic scale the spare room is compared at s = 1, that is with the unscaled
        // board.
        s = fit(1);
    }
    p.scale = singleScale(s, rules);
    p.printableWidth = int(pw);
    p.printableHeight = int(ph);
    return p;
}

namespace {

// The offset (device pixels) that puts the scaled board's low edge where centring on one
// side of the printable area wants it.
long long centringOffset(double boardMin, double boardSize, long double s, int printable, double mmPerPixel,
                         const PlacementRules& rules)
{
    if (rules.centreScaledDoubles) {
        const double scaledMin = double(boardMin * s);
        const double scaledSize = double(boardSize * s);
        // low is where centring puts the board's low edge, in millimetres. Example: printable 185
        // and a board from 0 that is 100 wide at s = 1 give low = 42.5 + 10 = 52.5 mm, so at 0.1
        // mm per pixel the offset is -525.
        const long double low = ((long double)printable - scaledSize) / 2 + kPageOriginMm;
        return roundHalfEven((scaledMin - low) / mmPerPixel);
    }
    // This is the same offset as the double path, but the terms are summed in long double.
    const long double spare = ((long double)printable - (long double)boardSize * s) / 2;
    return roundHalfEven(((long double)boardMin * s - spare - kPageOriginMm) / mmPerPixel);
}

// The centring offset moved by a paper offset (mm). Both terms are held within the device
// range first, so that a board far off the page or a huge paper offset cannot overflow.
int pageOffset(long long centring, double paperMm, double mmPerPixel)
{
    // The paper offset is subtracted from the centring offset, and each term is clamped before the
    // difference.
    return clampDevice(std::int64_t(clampDevice(centring)) -
                       clampDevice(roundHalfEven((long double)paperMm / mmPerPixel)));
}

}  // namespace

DeviceMapping boardMapping(const BoardBox& box, float scale, const PageMetrics& page, double offsetXMm,
                           double offsetYMm, const PlacementRules& rules)
{
    DeviceMapping map;
    map.scale = scale;
    map.mmPerPixelX = page.mmPerPixelX;
    map.mmPerPixelY = page.mmPerPixelY;
    const long double s = scale;
    map.offsetX = pageOffset(centringOffset(box.minX, box.width, s, page.printableWidth, page.mmPerPixelX, rules),
                             offsetXMm, page.mmPerPixelX);
    map.offsetY = pageOffset(centringOffset(box.minY, box.height, s, page.printableHeight, page.mmPerPixelY, rules),
                             offsetYMm, page.mmPerPixelY);
    // This truncates toward zero, not half to even. It uses page.printableHeight, so after turning
    // the caller must pass the exchanged height, as placeBoard does.
    map.flipBase =
        clampDevice(truncToward0(((long double)page.printableHeight + kFlipBaseExtraMm) / page.mmPerPixelY));
    return map;
}

DeviceMapping placeBoard(const BoardBox& box, const PlacementSettings& settings, PageMetrics& page,
                         Printer& printer, const PlacementRules& rules, PagePlacement* chosen, TileGrid* tiles)
{
    // The scale text is parsed only when a scale is given; otherwise the given value is unused.
    const float given = settings.scaleGiven ? singleScale(strToFloat(settings.scaleText), rules) : 1.0f;
    PagePlacement p = choosePlacement(box.width, box.height, page.printableWidth, page.printableHeight,
                                      settings.scaleGiven, given, settings.fixedScale, rules);
    TileGrid grid;
    // A fitted placement is chosen again with a fixed scale, which keeps it upright at the given
    // scale. A grid is built only when that scaled board does not strictly fit the printable area.
    if (tiles && settings.tile && settings.scaleGiven) {
        // Tiling takes the place of fitting: the scale and the page stay as they are.
        if (p.fitted)
            p = choosePlacement(box.width, box.height, page.printableWidth, page.printableHeight, true, given, true,
                                rules);
        const long double s = p.scale;
        const long double w = box.width * s, h = box.height * s;
        if (!(p.printableWidth > w && p.printableHeight > h)) {
            // The grid is measured on a copy, so the printable sizes change in page only below.
            PageMetrics turned = page;
            turned.printableWidth = p.printableWidth;
            turned.printableHeight = p.printableHeight;
            grid = tileGrid(double(w), double(h), turned);
        }
    }
    // The grid is written even when it stays default-constructed.
    if (tiles) *tiles = grid;
    if (chosen) *chosen = p;
    if (p.turnToLandscape) printer.setOrientation(Orientation::Landscape);
    page.printableWidth = p.printableWidth;
    page.printableHeight = p.printableHeight;
    if (grid.tiled())
        return tiledMapping(box, p.scale, page, grid, strToFloat(settings.offsetXText),
                            strToFloat(settings.offsetYText));
    return boardMapping(box, p.scale, page, strToFloat(settings.offsetXText), strToFloat(settings.offsetYText),
                        rules);
}

std::string scaleNotice(const std::string& file, const PlacementSettings& settings, const PagePlacement& placement)
{
    // A notice is made only when the scale was fitted.
    if (!placement.fitted) return {};
    char scale[64];
    // A tiny fitted scale is reported whether or not a scale was given, and it comes before the
    // check of the given scale.
    if (placement.scale < kTinyFittedScale) {
        std::snprintf(scale, sizeof scale, "%.3g", double(placement.scale));
        std::string text = file + ": 用紙に合わせたスケールが " + scale + " と極端に小さくなりました";
        if (settings.scaleGiven) text += "（指定 " + settings.scaleText + "）";
        return text + "。数値フォーマット（整数部・小数部の桁数、ゼロサプレス、単位）が合っていないか、"
                      "RS-274X のファイルを RS-274D として読んだ可能性があります。"
                      "ガーバー入力フォーマットの設定を確認して下さい。";
    }
    double given = 0;
    // There is no notice when the scale is automatic, or when the given text parses to the very
    // float that was kept. Example: a given scale of "1.00" fitted down to 0.8 reports 0.8000.
    if (!settings.scaleGiven || (tryStrToFloat(settings.scaleText, given) && float(given) == placement.scale))
        return {};
    std::snprintf(scale, sizeof scale, "%.4f", double(placement.scale));
    return file + ": 用紙に収まらないため、スケール " + scale + " で印刷しました（指定 " + settings.scaleText + "）";
}

std::string pageTitle(const std::string& path, float scale)
{
    return path + "    Scale:  " + floatToStr(double(scale));
}

}  // namespace perlido
