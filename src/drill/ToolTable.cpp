// ToolTable: two blocks of 18 rows side by side (tools 1 to 18 left, 19 to 36 right), always
// fully ruled; only tools that were used fill their row. Tools above 36 follow on further
// pages in the same grid.
#include "drill/ToolTable.h"

#include "drill/HitMarks.h"
#include "platform/Canvas.h"
#include "platform/Convert.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace perlido {

namespace {

constexpr int kRowsPerBlock = 18;
constexpr int kBlockShift = 80;      // the right block lies 80 mm right of the left one
constexpr int kTop = 20, kBottom = 134;
constexpr int kRowHeight = 6;

// Left block (mm): frame, inner column rules, headings and where row contents go.
constexpr int kFrameLeft = 10, kFrameRight = 80;
constexpr int kColumnRules[] = {20, 35, 50, 65};
struct Heading {
    int x;
    const char* text;
    int columnRight;  // the rule the heading must end before
};
constexpr Heading kHeadings[] = {
    {11, "マーク", 20}, {22, "ツール", 35}, {37, "仕上径", 50}, {52, "タイプ", 65}, {67, "数  量", 80},
};
constexpr double kHeadingGapMm = 0.5;  // between a heading's end and the next rule
constexpr int kMarkCentreX = 15, kToolX = 24, kSizeX = 37, kTypeX = 52, kCountX = 67;
constexpr int kHeadingY = 22;
constexpr int kToolsPerPage = 2 * kRowsPerBlock;
// The type texts are set smaller than the table's 9 points, small enough to end before the
// count column (12.5 mm from their start); a tool with slots and routes gets two lines.
constexpr int kTypePoints = 7, kTwoTypesPoints = 6, kSmallestTypePoints = 4;
constexpr double kTypeWidthMm = 12.5;
constexpr double kMmPerPoint = 25.4 / 72;

// The point size at which text fits a width (the type column's): the table's font is fixed
// pitch, a character of one byte half an em wide and any other character a whole em.
int fittingPoints(const std::string& text, int largest, double widthMm)
{
    int halfEms = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;
        halfEms += c < 0x80 ? 1 : 2;
    }
    const int fit = halfEms == 0 ? largest : int(widthMm / (halfEms * kMmPerPoint / 2));
    return std::max(kSmallestTypePoints, std::min(largest, fit));
}
int typePoints(const std::string& text, int largest) { return fittingPoints(text, largest, kTypeWidthMm); }
constexpr double kNoteY = 140;

}  // namespace

int toolTablePageCount(const DrillToolTables& tables)
{
    const std::size_t above = tables.usedToolsAbove36().size();
    return 1 + int((above + kToolsPerPage - 1) / kToolsPerPage);
}

std::vector<std::string> toolTypeTexts(const DrillToolTables& tables, int tool)
{
    std::vector<std::string> texts;
    if (tables.slotsOf(tool) > 0) texts.push_back("スロット " + std::to_string(tables.slotsOf(tool)));
    if (tables.routesOf(tool) > 0) texts.push_back("ルート " + std::to_string(tables.routesOf(tool)));
    return texts;
}

void printToolTable(Canvas& canvas, const Paint& ink, const Font& font, const std::string& drillPath, const DrillToolTables& tables,
                    double mmPerPixelX, double mmPerPixelY, int page)
{
    auto px = [&](int mm) { return clampDevice(roundHalfEven((long double)mm / mmPerPixelX)); };
    auto py = [&](double mm) { return clampDevice(roundHalfEven((long double)mm / mmPerPixelY)); };
    const int markSize = clampDevice(roundHalfEven(4.0L / mmPerPixelX));

    // The path is printed whatever the title choice says.
    canvas.textOut(font, ink.brush, 1, 1, drillPath);

    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift)
        canvas.rectangle(ink, px(kFrameLeft + shift), py(kTop), px(kFrameRight + shift), py(kBottom));
    for (int k = 0; k < kRowsPerBlock; ++k) {
        const int y = kTop + kRowHeight + kRowHeight * k;
        for (int shift = 0; shift <= kBlockShift; shift += kBlockShift) {
            canvas.moveTo(px(kFrameLeft + shift), py(y));
            canvas.lineTo(ink.pen, px(kFrameRight + shift), py(y));
        }
    }
    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift) {
        for (int x : kColumnRules) {
            canvas.moveTo(px(x + shift), py(kTop));
            canvas.lineTo(ink.pen, px(x + shift), py(kBottom));
        }
    }
    // A heading too long for the table's size before its column's rule ("マーク") is set
    // smaller, so that it is not cut by the rule.
    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift)
        for (const Heading& h : kHeadings) {
            Font heading = font;
            heading.pointSize = fittingPoints(h.text, font.pointSize, h.columnRight - h.x - kHeadingGapMm);
            canvas.textOut(heading, ink.brush, px(h.x + shift), py(kHeadingY), h.text);
        }

    // The tools of this page, by place in the grid (0 ... 35): T01 ... T36 on the first page,
    // the used tools above 36 on the others.
    std::vector<int> tools;
    if (page == 0) {
        for (int tool = 1; tool <= kDrillTools; ++tool) tools.push_back(tables.used(tool) ? tool : 0);
    } else {
        const std::vector<int> above = tables.usedToolsAbove36();
        const std::size_t first = std::size_t(page - 1) * kToolsPerPage;
        for (std::size_t i = first; i < above.size() && i < first + kToolsPerPage; ++i) tools.push_back(above[i]);
        canvas.textOut(font, ink.brush, px(kFrameLeft), py(kNoteY),
                       "T37 以降のマーク: ツール n は T((n - 1) mod 36 + 1) と同じマーク"
                       "（T37 は T01、T100 は T28 と同じ）");
    }

    for (std::size_t place = 0; place < tools.size(); ++place) {
        const int tool = tools[place];
        if (tool == 0) continue;
        const int shift = place < kRowsPerBlock ? 0 : kBlockShift;
        const int row = int(place % kRowsPerBlock) + 1;
        const int textY = py(kHeadingY + kRowHeight * row);
        drawHitMark(canvas, ink, drillMarkOf(tool), px(kMarkCentreX + shift), py(kHeadingY + 1 + kRowHeight * row),
                    markSize);
        char name[16];
        std::snprintf(name, sizeof name, tool < 10 ? "T%02d" : "T%d", tool);
        canvas.textOut(font, ink.brush, px(kToolX + shift), textY, name);
        canvas.textOut(font, ink.brush, px(kSizeX + shift), textY, tables.sizeText(tool));
        const std::vector<std::string> types = toolTypeTexts(tables, tool);
        if (!types.empty()) {
            Font type = font;
            if (types.size() == 1) {
                type.pointSize = typePoints(types[0], kTypePoints);
                canvas.textOut(type, ink.brush, px(kTypeX + shift), textY, types[0]);
            } else {
                const double top = kHeadingY - 1.4 + kRowHeight * row;
                type.pointSize = typePoints(types[0], kTwoTypesPoints);
                canvas.textOut(type, ink.brush, px(kTypeX + shift), py(top), types[0]);
                type.pointSize = typePoints(types[1], kTwoTypesPoints);
                canvas.textOut(type, ink.brush, px(kTypeX + shift), py(top + 2.6), types[1]);
            }
        }
        canvas.textOut(font, ink.brush, px(kCountX + shift), textY, std::to_string(tables.hitsOf(tool)));
    }
}

}  // namespace perlido
