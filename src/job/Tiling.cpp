// Tiling: the grid of sheets, the mapping over the whole grid, the sheets' marks and the
// canvas that moves a page onto one sheet.
#include "job/Tiling.h"

#include "platform/Convert.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace perlido {

namespace {

// Sheets along one side: one when the board fits the area, else as many steps as it needs
// beyond the first area. A pixel to spare covers the truncation of the board's far edge.
long double sheetsAlong(long double boardPx, int area, int step)
{
    const long double need = boardPx + 1;
    if (need <= area) return 1;
    return 1 + std::ceil((need - area) / step);
}

}  // namespace

TileGrid tileGrid(double scaledWidth, double scaledHeight, const PageMetrics& page)
{
    TileGrid g;
    g.areaLeft = int(roundHalfEven(kPageOriginMm / page.mmPerPixelX));
    g.areaTop = int(roundHalfEven(kPageOriginMm / page.mmPerPixelY));
    g.areaWidth = int(roundHalfEven(page.printableWidth / page.mmPerPixelX));
    g.areaHeight = int(roundHalfEven(page.printableHeight / page.mmPerPixelY));
    g.stepX = g.areaWidth - int(roundHalfEven(kTileOverlapMm / page.mmPerPixelX));
    g.stepY = g.areaHeight - int(roundHalfEven(kTileOverlapMm / page.mmPerPixelY));
    if (g.stepX <= 0 || g.stepY <= 0)
        throw PerlidoError("用紙が小さすぎて分割印刷できません（重なり " + std::to_string(int(kTileOverlapMm)) +
                           " mm より狭い印刷範囲）。");
    const long double cols = sheetsAlong((long double)scaledWidth / page.mmPerPixelX, g.areaWidth, g.stepX);
    const long double rows = sheetsAlong((long double)scaledHeight / page.mmPerPixelY, g.areaHeight, g.stepY);
    if (!std::isfinite(double(cols)) || !std::isfinite(double(rows)) || cols * rows > kMaxTileSheets) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "分割印刷には %.0Lf x %.0Lf 枚の用紙が要ります（1 ページ %d 枚まで）。"
                      "スケールと数値フォーマットを確認して下さい。",
                      rows, cols, kMaxTileSheets);
        throw PerlidoError(std::isfinite(double(cols * rows)) ? text
                                                               : "分割印刷の枚数を計算できません。スケールを確認して下さい。");
    }
    g.columns = int(cols);
    g.rows = int(rows);
    return g;
}

DeviceMapping tiledMapping(const BoardBox& box, float scale, const PageMetrics& page, const TileGrid& grid,
                           double offsetXMm, double offsetYMm)
{
    DeviceMapping map;
    map.scale = scale;
    map.mmPerPixelX = page.mmPerPixelX;
    map.mmPerPixelY = page.mmPerPixelY;
    const long double s = scale;
    // The board's low edge lies half the spare room in from the grid's start; on the page's
    // Y the board is flipped about the grid's middle, so the flip base is the grid's top
    // and bottom edges added.
    const auto centring = [&](double boardMin, double boardSize, int start, long long gridSize, double mmPerPixel) {
        const long double size = (long double)boardSize * s / mmPerPixel;
        return roundHalfEven((long double)boardMin * s / mmPerPixel - (start + (gridSize - size) / 2));
    };
    const auto moved = [](long long centringPx, double paperMm, double mmPerPixel) {
        return clampDevice(std::int64_t(clampDevice(centringPx)) -
                           clampDevice(roundHalfEven((long double)paperMm / mmPerPixel)));
    };
    map.offsetX = moved(centring(box.minX, box.width, grid.areaLeft, grid.width(), page.mmPerPixelX), offsetXMm,
                        page.mmPerPixelX);
    map.offsetY = moved(centring(box.minY, box.height, grid.areaTop, grid.height(), page.mmPerPixelY), offsetYMm,
                        page.mmPerPixelY);
    map.flipBase = clampDevice(2LL * grid.areaTop + grid.height());
    return map;
}

Point tileShift(const TileGrid& grid, int row, int column, const std::optional<Calibration>& calibration)
{
    const long double fx = calibration ? calibration->x : 1, fy = calibration ? calibration->y : 1;
    return {clampDevice(roundHalfEven((long double)column * grid.stepX * fx)),
            clampDevice(roundHalfEven((long double)row * grid.stepY * fy))};
}

DeviceMapping shiftedMapping(const DeviceMapping& m, Point shift)
{
    DeviceMapping out = m;
    // x = t - offsetX; y = flipBase - t + offsetY, or t - offsetY when mirrored.
    out.offsetX = clampDevice(std::int64_t(m.offsetX) + shift.x);
    out.offsetY = clampDevice(m.mirrored ? std::int64_t(m.offsetY) + shift.y : std::int64_t(m.offsetY) - shift.y);
    return out;
}

std::string tileRowName(int row)
{
    std::string name;
    for (int n = row + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

std::string tileLabel(const TileGrid& grid, int row, int column)
{
    return "行 " + tileRowName(row) + " / 列 " + std::to_string(column + 1) + " (" + std::to_string(grid.rows) +
           " x " + std::to_string(grid.columns) + " 枚)";
}

namespace {

// A filled box over [x1, x2) x [y1, y2) in colour, without an outline of its own.
void fill(Canvas& c, Colour colour, long long x1, long long y1, long long x2, long long y2)
{
    if (x2 <= x1 || y2 <= y1) return;
    const Paint paint{Pen{colour, 1, PenMode::Copy}, Brush{colour, BrushStyle::Solid}};
    c.rectangle(paint, clampDevice(x1), clampDevice(y1), clampDevice(x2), clampDevice(y2));
}

// The width of a text in millimetres, near enough to set it beside others: full-width
// characters one em, the rest half of one.
double textWidthMm(const std::string& utf8, int points)
{
    double ems = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) == 0x80) continue;
        ems += b < 0x80 ? 0.55 : 1.0;
    }
    return ems * points * 25.4 / 72;
}

}  // namespace

void drawSheetMarks(Canvas& c, const Font& face, const TileGrid& grid, int row, int column, double scaledWidth,
                    double scaledHeight, const PageMetrics& page, int pageWidth, int pageHeight,
                    const std::optional<Calibration>& calibration)
{
    const long double fx = calibration ? calibration->x : 1, fy = calibration ? calibration->y : 1;
    // Plain device pixels of the page, stretched as the board is.
    const auto X = [&](long double px) { return (long long)roundHalfEven(px * fx); };
    const auto Y = [&](long double px) { return (long long)roundHalfEven(px * fy); };
    const auto mmX = [&](double mm) { return (long double)mm / page.mmPerPixelX; };
    const auto mmY = [&](double mm) { return (long double)mm / page.mmPerPixelY; };
    const long long left = X(grid.areaLeft), right = X((long long)grid.areaLeft + grid.areaWidth);
    const long long top = Y(grid.areaTop), bottom = Y((long long)grid.areaTop + grid.areaHeight);

    // What lies outside the board area belongs to the neighbouring sheets.
    const long long far = std::max<long long>({pageWidth, pageHeight, right, bottom}) + 1;
    fill(c, kWhite, 0, 0, far, top);
    fill(c, kWhite, 0, bottom, far, far);
    fill(c, kWhite, 0, top, left, bottom);
    fill(c, kWhite, right, top, far, bottom);

    // Crop marks: short lines in line with the area's edges, a millimetre off its corners,
    // each lying just outside the edge it marks.
    const long long thinX = std::max(1LL, X(mmX(0.12))), thinY = std::max(1LL, Y(mmY(0.12)));
    const long long gapX = X(mmX(1)), lenX = X(mmX(4)), gapY = Y(mmY(1)), lenY = Y(mmY(4));
    for (const long long edgeY : {top - thinY, bottom}) {
        fill(c, kBlack, left - lenX, edgeY, left - gapX, edgeY + thinY);
        fill(c, kBlack, right + gapX, edgeY, right + lenX, edgeY + thinY);
    }
    for (const long long edgeX : {left - thinX, right}) {
        fill(c, kBlack, edgeX, top - lenY, edgeX + thinX, top - gapY);
        fill(c, kBlack, edgeX, bottom + gapY, edgeX + thinX, bottom + lenY);
    }

    // The label, and on the first sheet the key map, at the right of the top margin below
    // the title line.
    const int points = 8;
    const long long labelTop = Y(mmY(5.2));
    long long labelRight = right - X(mmX(1.5));
    if (row == 0 && column == 0) {
        // The key map: 5 mm high, the grid's shape, at most 40 mm wide.
        const long double gridW = grid.width() * page.mmPerPixelX, gridH = grid.height() * page.mmPerPixelY;
        const long double mapH = 5, unit = std::min<long double>(mapH / gridH, 40 / gridW);
        const long double mapW = gridW * unit;
        const long double mapLeftMm = (right / fx) * page.mmPerPixelX - 1.5 - mapW;
        const long double mapTopMm = 4.2;
        const auto mapX = [&](long double gridPx) { return X(mmX(double(mapLeftMm + gridPx * page.mmPerPixelX * unit))); };
        const auto mapY = [&](long double gridPx) { return Y(mmY(double(mapTopMm + gridPx * page.mmPerPixelY * unit))); };
        const long double bw = scaledWidth / page.mmPerPixelX, bh = scaledHeight / page.mmPerPixelY;
        const long double bl = (grid.width() - bw) / 2, bt = (grid.height() - bh) / 2;
        const long long l = mapX(bl), r = std::max(mapX(bl + bw), l + 1);
        const long long t = mapY(bt), b = std::max(mapY(bt + bh), t + 1);
        // The board's outline ...
        fill(c, kBlack, l, t, r + 1, t + 1);
        fill(c, kBlack, l, b, r + 1, b + 1);
        fill(c, kBlack, l, t, l + 1, b + 1);
        fill(c, kBlack, r, t, r + 1, b + 1);
        // ... cut in the middle of each overlap, where neighbouring sheets meet.
        const long double overlapX = grid.areaWidth - grid.stepX, overlapY = grid.areaHeight - grid.stepY;
        for (int k = 1; k < grid.columns; ++k) {
            const long long x = mapX((long double)k * grid.stepX + overlapX / 2);
            fill(c, kBlack, x, t, x + 1, b + 1);
        }
        for (int k = 1; k < grid.rows; ++k) {
            const long long y = mapY((long double)k * grid.stepY + overlapY / 2);
            fill(c, kBlack, l, y, r + 1, y + 1);
        }
        labelRight = mapX(0) - X(mmX(2));
    }
    const std::string label = tileLabel(grid, row, column);
    Font font = face;
    font.pointSize = points;
    font.color = kBlack;
    // The text box stays white on a negative page.
    c.textOut(font, Brush{kWhite, BrushStyle::Solid}, clampDevice(labelRight - X(mmX(textWidthMm(label, points)))), clampDevice(labelTop), label);
}

// ShiftedCanvas

int ShiftedCanvas::x(int v) const { return clampDevice(std::int64_t(v) - m_shift.x); }
int ShiftedCanvas::y(int v) const { return clampDevice(std::int64_t(v) - m_shift.y); }

bool ShiftedCanvas::visible(long long x1, long long y1, long long x2, long long y2) const
{
    const long long reach = std::max(2, pen.width) + 2;
    const long long l = std::min(x1, x2) - m_shift.x, r = std::max(x1, x2) - m_shift.x;
    const long long t = std::min(y1, y2) - m_shift.y, b = std::max(y1, y2) - m_shift.y;
    return r + reach >= 0 && l - reach <= m_width && b + reach >= 0 && t - reach <= m_height;
}

void ShiftedCanvas::doMoveTo(Point to) { m_target.moveTo(x(to.x), y(to.y)); }

void ShiftedCanvas::doLineTo(Point from, Point to)
{
    if (!visible(from.x, from.y, to.x, to.y)) return;
    m_target.moveTo(x(from.x), y(from.y));
    m_target.lineTo(pen, x(to.x), y(to.y));
}

void ShiftedCanvas::doEllipse(int x1, int y1, int x2, int y2)
{
    if (!visible(x1, y1, x2, y2)) return;
    m_target.ellipse(Paint{pen, brush}, x(x1), y(y1), x(x2), y(y2));
}

void ShiftedCanvas::doRectangle(int x1, int y1, int x2, int y2)
{
    if (!visible(x1, y1, x2, y2)) return;
    m_target.rectangle(Paint{pen, brush}, x(x1), y(y1), x(x2), y(y2));
}

bool ShiftedCanvas::shifted(const Point* points, int count, std::vector<Point>& moved) const
{
    long long l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        l = std::min<long long>(l, points[i].x), r = std::max<long long>(r, points[i].x);
        t = std::min<long long>(t, points[i].y), b = std::max<long long>(b, points[i].y);
    }
    if (!visible(l, t, r, b)) return false;
    moved.assign(points, points + count);
    for (Point& p : moved) p = {x(p.x), y(p.y)};
    return true;
}

void ShiftedCanvas::doPolygon(const Point* points, int count)
{
    std::vector<Point> moved;
    if (!shifted(points, count, moved)) return;
    m_target.polygon(Paint{pen, brush}, moved);
}

void ShiftedCanvas::doPolyPolygon(const Point* points, const int* counts, int polygons)
{
    int total = 0;
    for (int i = 0; i < polygons; ++i) total += counts[i];
    std::vector<Point> moved;
    if (!shifted(points, total, moved)) return;
    m_target.polyPolygon(Paint{pen, brush}, moved.data(), counts, polygons);
}

void ShiftedCanvas::doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!visible(x1, y1, x2, y2)) return;
    m_target.arc(pen, x(x1), y(y1), x(x2), y(y2), x(x3), y(y3), x(x4), y(y4));
}

void ShiftedCanvas::doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (!visible(x1, y1, x2, y2)) return;
    m_target.pie(Paint{pen, brush}, x(x1), y(y1), x(x2), y(y2), x(x3), y(y3), x(x4), y(y4));
}

void ShiftedCanvas::doTextOut(int tx, int ty, const std::string& utf8)
{
    m_target.textOut(font, brush, x(tx), y(ty), utf8);
}

}  // namespace perlido
