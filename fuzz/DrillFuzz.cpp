// drill_fuzz: feeds arbitrary bytes to the drill reader (every drill input format, chosen by
// the first byte), places the drawing from its extents as the drill job does, draws a mark
// at every hit and prints the tool table, looking for crashes, hangs, overflows and writes
// past the tool tables; also reads the header.
#include "drill/DrillJob.h"
#include "drill/DrillReader.h"
#include "drill/HitMarks.h"
#include "drill/ToolTable.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScriptedUi.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace perlido;

namespace {

struct MarkSink : DrillHitSink {
    Canvas& canvas;
    const DeviceMapping& map;
    int markSize;
    MarkSink(Canvas& c, const DeviceMapping& m, int size) : canvas(c), map(m), markSize(size) {}
    void hit(int tool, double x, double y) override
    {
        const Point p = drillToDevice(map, x, y);
        drawHitMark(canvas, drillMarkOf(tool), p.x, p.y, markSize);
    }
    void cut(int, double x1, double y1, double x2, double y2) override
    {
        const Point a = drillToDevice(map, x1, y1);
        const Point b = drillToDevice(map, x2, y2);
        canvas.moveTo(a.x, a.y);
        canvas.lineTo(b.x, b.y);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::uint8_t digits = data[1];
    DrillInFormat format;
    format.unit = (mode & 1) ? Unit::Inch : Unit::Mm;
    format.suppress = (mode & 2) ? ZeroSuppress::TZ : ZeroSuppress::LZ;
    format.type = (mode & 4) ? CoordType::Incremental : CoordType::Absolute;
    format.x0y0 = (mode & 8) ? X0Y0Hit::Yes : X0Y0Hit::No;
    format.integerDigits = std::string(1, char('1' + (digits & 3)));
    format.decimalDigits = std::string(1, char('1' + (digits >> 2) % 5));
    const bool scaleGiven = (mode & 16) == 0;
    const bool fixedScale = (mode & 32) != 0;
    const float givenScale = (mode & 64) ? 0.5f : 2.0f;
    const char* text = reinterpret_cast<const char*>(data + 2);
    const std::size_t length = size - 2;

    ScriptedUi ui;
    RecordingCanvas canvas;
    DrillToolTables tables;
    DrillCommandState state;
    state.gCode = (mode & 128) ? "G80" : "";
    try {
        const DrillNumberFormat number = deriveDrillNumbers(format);
        DrillExtents extents;
        {
            ByteReader in(text, length);
            CancelPoll poll(ui);
            runDrillExtentsPass(in, format, number, state.gCode, poll, extents);
        }
        DrillPageMetrics page{25.4 / 600, 25.4 / 600, 190, 277};
        const DrillPlacement placement = chooseDrillPlacement(
            extents.width(), extents.height(), page.printableWidth, page.printableHeight, scaleGiven, givenScale,
            fixedScale);
        page.printableWidth = placement.printableWidth;
        page.printableHeight = placement.printableHeight;
        const DeviceMapping map = drillMapping(extents, placement.scale, page, 5, -5);
        MarkSink sink(canvas, map, drillMarkSize(placement.scale, page.mmPerPixelX));
        // Twice, as two files of one command: the tool and the G code carry over.
        for (int pass = 0; pass < 2; ++pass) {
            tables.clearCounts();
            ByteReader in(text, length);
            CancelPoll poll(ui);
            DrillHitPass(format, number, tables, state).run(in, poll, sink);
        }
        // Only the first pages: a file may name very many tools above 36.
        const int pages = std::min(toolTablePageCount(tables), 3);
        for (int p = 0; p < pages; ++p) printToolTable(canvas, "fuzz.drl", tables, page.mmPerPixelX, page.mmPerPixelY, p);
        ByteReader header(text, length);
        const DrillHeaderFormat h = readDrillHeader(header);
        drillHeaderWarning("fuzz.drl", withHeaderFormat(format, h), h);
    } catch (const PerlidoError&) {
        // A failure that ends the command with its message is a correct outcome.
    }
    return 0;
}
