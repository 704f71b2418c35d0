// TrueSize: calibration factors, the calibration page and the scale ruler.
#include "job/TrueSize.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace perlido {

bool calibrationInRange(const Calibration& c)
{
    const auto in = [](double f) { return std::isfinite(f) && f >= kMinCalibration && f <= kMaxCalibration; };
    return in(c.x) && in(c.y);
}

DeviceMapping calibratedMapping(const DeviceMapping& m, const Calibration& c)
{
    DeviceMapping out = m;
    // A device position is (board * scale / mmPerPixel - offset); stretched about the
    // device origin it is that times the factor: the pixel shrinks by the factor, the
    // offset and the flip base grow by it.
    out.mmPerPixelX = m.mmPerPixelX / c.x;
    out.mmPerPixelY = m.mmPerPixelY / c.y;
    out.offsetX = clampDevice(roundHalfEven((long double)m.offsetX * c.x));
    out.offsetY = clampDevice(roundHalfEven((long double)m.offsetY * c.y));
    out.flipBase = clampDevice(roundHalfEven((long double)m.flipBase * c.y));
    return out;
}

std::string calibrationTitle(const Calibration& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "  校正 X %.4f / Y %.4f", c.x, c.y);
    return text;
}

std::string calibrationText(const Calibration& c)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.5f,%.5f", c.x, c.y);
    return text;
}

namespace {

bool number(const std::string& text, double& out)
{
    std::size_t a = text.find_first_not_of(" \t");
    std::size_t b = text.find_last_not_of(" \t");
    if (a == std::string::npos) return false;
    const std::string t = text.substr(a, b - a + 1);
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

}  // namespace

std::optional<Calibration> parseCalibrationText(const std::string& text)
{
    const std::size_t comma = text.find(',');
    Calibration c;
    if (comma == std::string::npos || !number(text.substr(0, comma), c.x) || !number(text.substr(comma + 1), c.y))
        return std::nullopt;
    return c;
}

CalibrationFrame calibrationFrame(const DeviceCaps& caps)
{
    const double w = caps.horzSizeMm, h = caps.vertSizeMm;
    CalibrationFrame f;
    // Print systems round their paper to whole points: a millimetre of slack keeps A4 less
    // 5 mm margins (199.9 mm across) an A4 frame.
    f.widthMm = std::max(10, int(std::floor((w - 19) / 10)) * 10);
    f.heightMm = std::max(10, int(std::floor((h - 36) / 10)) * 10);
    // A4 and smaller: the A4 frame when it fits.
    if (w <= 210.5 && h <= 297.5) {
        f.widthMm = std::min(f.widthMm, 180);
        f.heightMm = std::min(f.heightMm, 250);
    }
    return f;
}

Calibration calibrationFromMeasure(const CalibrationFrame& frame, double measuredW, double measuredH)
{
    return {frame.widthMm / measuredW, frame.heightMm / measuredH};
}

std::optional<std::pair<double, double>> parseMeasure(const std::string& text)
{
    const std::size_t x = text.find_first_of("xX*");
    double w = 0, h = 0;
    if (x == std::string::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h) || w <= 0 ||
        h <= 0)
        return std::nullopt;
    return std::make_pair(w, h);
}

std::string calibrationRangeMessage(const Calibration& c)
{
    if (calibrationInRange(c)) return {};
    char text[256];
    std::snprintf(text, sizeof text,
                  "校正の係数 X %.4f / Y %.4f は %.2f〜%.2f の範囲外なので使えません。"
                  "測った枠の幅と高さを確かめて下さい。",
                  c.x, c.y, kMinCalibration, kMaxCalibration);
    return text;
}

namespace {

// The marks are solid black boxes and black text on no box.
const Paint kMarkPaint{Pen{kBlack, 1, PenMode::Copy}, Brush{kBlack, BrushStyle::Solid}};

// The marks' font: the face given, black, of that many points.
Font markFont(const Font& face, int points)
{
    Font f = face;
    f.color = kBlack;
    f.pointSize = points;
    return f;
}

// A filled box between two device corners in either order.
void box(Canvas& c, long long x1, long long y1, long long x2, long long y2)
{
    const int l = clampDevice(std::min(x1, x2)), r = clampDevice(std::max(x1, x2));
    const int t = clampDevice(std::min(y1, y2)), b = clampDevice(std::max(y1, y2));
    c.rectangle(kMarkPaint, l, t, std::max(r, l + 1), std::max(b, t + 1));
}

void text(Canvas& c, const Font& font, long long x, long long y, const std::string& s)
{
    c.textOut(font, Brush{kBlack, BrushStyle::Clear}, clampDevice(x), clampDevice(y), s);
}

std::string mmText(double mm)
{
    char t[32];
    std::snprintf(t, sizeof t, "%g", mm);
    return t;
}

}  // namespace

void drawCalibrationPage(Canvas& c, const DeviceCaps& caps, const std::string& queue)
{
    const double mx = caps.horzSizeMm / caps.horzRes, my = caps.vertSizeMm / caps.vertRes;
    const auto px = [&](double mm) { return (long long)std::llround(mm / mx); };
    const auto py = [&](double mm) { return (long long)std::llround(mm / my); };
    const CalibrationFrame f = calibrationFrame(caps);
    const double left = std::max(12.0, (caps.horzSizeMm - f.widthMm) / 2);
    const double top = 31;
    const long long line = std::max(1LL, px(0.15));  // the frame's line, about 0.15 mm

    // The frame: its outer edges lie exactly widthMm and heightMm apart.
    const long long x0 = px(left), x1 = px(left + f.widthMm);
    const long long y0 = py(top), y1 = py(top + f.heightMm);
    box(c, x0, y0, x1, y0 + line);
    box(c, x0, y1 - line, x1, y1);
    box(c, x0, y0, x0 + line, y1);
    box(c, x1 - line, y0, x1, y1);

    // Millimetre rulers outside the top and the left side, from the frame's corner.
    const Font small = markFont(Font{}, 7);
    for (int mm = 0; mm <= f.widthMm; ++mm) {
        const double len = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        const long long x = px(left + mm);
        box(c, x, y0 - py(len), x + std::max(1LL, px(0.1)), y0);
        if (mm % 10 == 0 && mm > 0 && mm < f.widthMm) text(c, small, x - px(mm >= 100 ? 2.2 : 1.5), y0 - py(7.5), std::to_string(mm));
    }
    for (int mm = 0; mm <= f.heightMm; ++mm) {
        const double len = mm % 10 == 0 ? 4 : mm % 5 == 0 ? 2.5 : 1.5;
        const long long y = py(top + mm);
        box(c, x0 - px(len), y, x0, y + std::max(1LL, py(0.1)));
        if (mm % 10 == 0 && mm > 0 && mm < f.heightMm) text(c, small, x0 - px(mm >= 100 ? 10.5 : 8.5), y - py(1.3), std::to_string(mm));
    }

    // The instructions above the frame, and the frame's size inside it.
    const Font normal = markFont(Font{}, 10);
    const std::string w = std::to_string(f.widthMm), h = std::to_string(f.heightMm);
    const char* lines[] = {nullptr, nullptr, nullptr, nullptr};
    const std::string l1 = "Perlido プリンタ校正ページ  プリンタ: " + (queue.empty() ? std::string("(既定のプリンタ)") : queue);
    const std::string l2 = "このページは拡大・縮小せずに（実寸、100 %）印刷して下さい。枠の幅は " + w + " mm、高さは " + h +
                           " mm です。";
    const std::string l3 = "枠の外側の端から端までの幅と高さを、定規で 0.1 mm 単位まで測って下さい。";
    const std::string l4 = "測った値を「校正」ウィンドウに入力するか、perlido-print calibrate --printer キュー名 --measured 幅x高さ で保存します。";
    lines[0] = l1.c_str();
    lines[1] = l2.c_str();
    lines[2] = l3.c_str();
    lines[3] = l4.c_str();
    for (int i = 0; i < 4; ++i) text(c, normal, px(left - 10), py(1 + 4.6 * i), lines[i]);
    text(c, normal, px(left + 10), py(top + 10), "幅 " + w + " mm（横）");
    text(c, normal, px(left + 10), py(top + 16), "高さ " + h + " mm（縦）");
    text(c, normal, px(left + 10), py(top + 24), "測った値から X と Y の係数が決まり、このプリンタへの印刷に毎回使われます。");
}

double rulerLengthMm(double scale, double availableMm)
{
    for (double len : {100.0, 50.0, 20.0, 10.0, 5.0, 2.0, 1.0})
        if (len * scale <= availableMm) return len;
    return 0;
}

void drawScaleRuler(Canvas& c, const Font& face, const DeviceMapping& m, int pageWidth, int pageHeight, double plainX,
                    double plainY)
{
    const Font small = markFont(face, 7);
    const long double s = m.scale;
    // Positions in the margins come from the page's own pixels; lengths along the rulers
    // from the mapping's, so they are scaled and calibrated as the board is.
    const auto plainPx = [&](double mm) { return (long long)std::llround(mm / plainX); };
    const auto plainPy = [&](double mm) { return (long long)std::llround(mm / plainY); };
    const auto alongX = [&](double boardMm) { return (long long)std::llround(boardMm * s / m.mmPerPixelX); };
    const auto alongY = [&](double boardMm) { return (long long)std::llround(boardMm * s / m.mmPerPixelY); };
    const long long thin = std::max(1LL, plainPx(0.12));
    const long long thinY = std::max(1LL, plainPy(0.12));
    char scaleText[48];
    std::snprintf(scaleText, sizeof scaleText, "Scale: %s", floatToStr(double(m.scale)).c_str());

    // Along the bottom: from the printable area's left edge, ticks rising from the base line
    // one millimetre above the page's bottom edge.
    const double widthMm = pageWidth * plainX, heightMm = pageHeight * plainY;
    const double lenX = rulerLengthMm(double(s) * (m.mmPerPixelX > 0 ? plainX / m.mmPerPixelX : 1), widthMm - 45);
    if (lenX > 0) {
        const long long x0 = plainPx(10), base = pageHeight - plainPy(1);
        box(c, x0, base - thinY, x0 + alongX(lenX) + thin, base);
        const double step = lenX / 10;
        for (int k = 0; k <= 10; ++k) {
            const double tick = k % 10 == 0 ? 3 : k % 5 == 0 ? 2 : 1.2;
            const long long x = x0 + alongX(step * k);
            box(c, x, base - plainPy(tick), x + thin, base);
        }
        text(c, small, x0 + alongX(lenX) + plainPx(2), base - plainPy(3.2), mmText(lenX) + " mm  " + scaleText);
    }
    // Along the left margin: from the printable area's top edge downwards, ticks to the right
    // of a base line one millimetre in from the page's left edge.
    const double lenY = rulerLengthMm(double(s) * (m.mmPerPixelY > 0 ? plainY / m.mmPerPixelY : 1), heightMm - 30);
    if (lenY > 0) {
        const long long y0 = plainPy(10), base = plainPx(1);
        box(c, base, y0, base + thin, y0 + alongY(lenY) + thinY);
        const double step = lenY / 10;
        for (int k = 0; k <= 10; ++k) {
            const double tick = k % 10 == 0 ? 3 : k % 5 == 0 ? 2 : 1.2;
            const long long y = y0 + alongY(step * k);
            box(c, base, y, base + plainPx(tick), y + thinY);
        }
        text(c, small, base, y0 + alongY(lenY) + plainPy(1), mmText(lenY) + " mm");
    }
}

}  // namespace perlido
