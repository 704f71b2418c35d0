// Tiling: a board larger than the paper printed at its scale over several sheets. The job
// draws its page once, as if on one paper as large as the grid of sheets (the tiled
// mapping), and each sheet shows that page moved by whole device pixels; neighbouring
// sheets share 10 mm of board. Each sheet gets a crop mark at every corner of its board
// area and its place in the grid as a label; the first sheet also gets a key map.
#pragma once

#include "gerber/Coordinates.h"
#include "job/Placement.h"
#include "platform/Canvas.h"
#include "platform/PrintOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

// Board millimetres shared by neighbouring sheets (rounded to whole device pixels).
inline constexpr double kTileOverlapMm = 10;
// More sheets than this for one page is refused: the scale is probably not the one meant.
inline constexpr int kMaxTileSheets = 200;

// The grid of sheets of a tiled page, in the page's own (uncalibrated) device pixels.
struct TileGrid {
    int columns = 1;
    int rows = 1;
    // The board area of every sheet: the printable area the board is centred on when it fits.
    int areaLeft = 0;
    int areaTop = 0;
    int areaWidth = 0;
    int areaHeight = 0;
    // From one sheet to the next: the area less the overlap.
    int stepX = 0;
    int stepY = 0;

    bool tiled() const { return columns > 1 || rows > 1; }
    int sheets() const { return columns * rows; }
    // The whole grid's size: one area and a step per further sheet.
    long long width() const { return areaWidth + (long long)(columns - 1) * stepX; }
    long long height() const { return areaHeight + (long long)(rows - 1) * stepY; }
};

// The grid that holds a board of scaledWidth x scaledHeight paper millimetres on the page:
// one sheet when it fits the printable area. Throws PerlidoError when it would take more
// than kMaxTileSheets sheets, or when the page has no room beyond the overlap.
TileGrid tileGrid(double scaledWidth, double scaledHeight, const PageMetrics& page);

// The mapping that centres the board on the whole grid, as boardMapping centres it on one
// printable area, moved by the paper offsets (mm; X right, Y up).
DeviceMapping tiledMapping(const BoardBox& box, float scale, const PageMetrics& page, const TileGrid& grid,
                           double offsetXMm, double offsetYMm);

// How far the sheet in row `row` and column `column` (from 0) moves the page, in device
// pixels of the printer: the grid's steps, stretched by the calibration when there is one.
Point tileShift(const TileGrid& grid, int row, int column, const std::optional<Calibration>& calibration);

// The row's name as the label gives it: A ... Z, then AA, AB, ...
std::string tileRowName(int row);
// "行 B / 列 2 (3 x 2 枚)": the sheet's row and column from 1, then the rows and columns of
// the grid.
std::string tileLabel(const TileGrid& grid, int row, int column);

// Whitens the sheet outside its board area (what belongs to the neighbours), then draws the
// crop marks at the corners of the board area, the label in the top margin and, on the
// first sheet, the key map: the outline of the board (scaledWidth x scaledHeight paper mm,
// centred on the grid) cut where the sheets meet. Positions are stretched by the
// calibration, so that the marks stay with the board. The page is pageWidth x pageHeight
// device pixels. The label is in the job's face.
void drawSheetMarks(Canvas& canvas, const Font& face, const TileGrid& grid, int row, int column, double scaledWidth,
                    double scaledHeight, const PageMetrics& page, int pageWidth, int pageHeight,
                    const std::optional<Calibration>& calibration);

// The mapping of one sheet: the page's mapping moved by the sheet's shift, so that board
// positions read back from the sheet are right.
DeviceMapping shiftedMapping(const DeviceMapping& mapping, Point shift);

// Paints every operation onto another canvas moved by (-shift.x, -shift.y); operations that
// fall wholly outside the target's width x height pixels are left out (text never is).
class ShiftedCanvas : public Canvas {
public:
    ShiftedCanvas(Canvas& target, Point shift, int width, int height)
        : m_target(target), m_shift(shift), m_width(width), m_height(height) {}

protected:
    void doMoveTo(Point to) override;
    void doLineTo(Point from, Point to) override;
    void doEllipse(int x1, int y1, int x2, int y2) override;
    void doRectangle(int x1, int y1, int x2, int y2) override;
    void doPolygon(const Point* points, int count) override;
    void doPolyPolygon(const Point* points, const int* counts, int polygons) override;
    void doArc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doPie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
    void doTextOut(int x, int y, const std::string& utf8) override;

private:
    int x(int v) const;
    int y(int v) const;
    // Whether the box (device pixels before the shift, either order) can reach the target.
    bool visible(long long x1, long long y1, long long x2, long long y2) const;
    // The points moved onto the sheet, false when none of their bounds reaches it.
    bool shifted(const Point* points, int count, std::vector<Point>& moved) const;

    Canvas& m_target;
    Point m_shift;
    int m_width;
    int m_height;
};

}  // namespace perlido
