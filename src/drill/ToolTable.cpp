// ToolTable: two blocks of 18 rows side by side (tools 1 to 18 left, 19 to 36 right), always
// fully ruled; only tools with hits fill their row.
#include "drill/ToolTable.h"

#include "drill/HitMarks.h"
#include "platform/Canvas.h"
#include "platform/Convert.h"

#include <cstdio>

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
};
constexpr Heading kHeadings[] = {
    {11, "マーク"}, {22, "ツール"}, {37, "仕上径"}, {52, "タイプ"}, {67, "数  量"},
};
constexpr int kMarkCentreX = 15, kToolX = 24, kSizeX = 37, kCountX = 67;
constexpr int kHeadingY = 22;

}  // namespace

void printToolTable(Canvas& canvas, const std::string& drillPath, const DrillToolTables& tables,
                    double mmPerPixelX, double mmPerPixelY)
{
    auto px = [&](int mm) { return clampDevice(roundHalfEven((long double)mm / mmPerPixelX)); };
    auto py = [&](int mm) { return clampDevice(roundHalfEven((long double)mm / mmPerPixelY)); };
    const int markSize = clampDevice(roundHalfEven(4.0L / mmPerPixelX));

    // The path is printed whatever the title choice says.
    canvas.textOut(1, 1, drillPath);

    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift)
        canvas.rectangle(px(kFrameLeft + shift), py(kTop), px(kFrameRight + shift), py(kBottom));
    for (int k = 0; k < kRowsPerBlock; ++k) {
        const int y = kTop + kRowHeight + kRowHeight * k;
        for (int shift = 0; shift <= kBlockShift; shift += kBlockShift) {
            canvas.moveTo(px(kFrameLeft + shift), py(y));
            canvas.lineTo(px(kFrameRight + shift), py(y));
        }
    }
    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift) {
        for (int x : kColumnRules) {
            canvas.moveTo(px(x + shift), py(kTop));
            canvas.lineTo(px(x + shift), py(kBottom));
        }
    }
    for (int shift = 0; shift <= kBlockShift; shift += kBlockShift)
        for (const Heading& h : kHeadings) canvas.textOut(px(h.x + shift), py(kHeadingY), h.text);

    for (int tool = 1; tool <= kDrillTools; ++tool) {
        const std::int32_t count = tables.hitCount[std::size_t(tool)];
        if (count == 0) continue;
        const int shift = tool <= kRowsPerBlock ? 0 : kBlockShift;
        const int row = tool <= kRowsPerBlock ? tool : tool - kRowsPerBlock;
        const int textY = py(kHeadingY + kRowHeight * row);
        drawHitMark(canvas, tool, px(kMarkCentreX + shift), py(kHeadingY + 1 + kRowHeight * row), markSize);
        char name[8];
        std::snprintf(name, sizeof name, "T%02d", tool);
        canvas.textOut(px(kToolX + shift), textY, name);
        canvas.textOut(px(kSizeX + shift), textY, tables.toolSizeText[std::size_t(tool)]);
        canvas.textOut(px(kCountX + shift), textY, std::to_string(count));
    }
}

}  // namespace perlido
