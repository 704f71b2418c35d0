// FuzzInputs: what each fuzz target does with one input, shared by the targets (one
// LLVMFuzzerTestOneInput each, see FuzzMain.cpp) and the regression test that replays the
// inputs the fuzzers once found.
#include "FuzzInputs.h"

#include "FuzzSupport.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "aperture/TablePrintout.h"
#include "app/ParameterFile.h"
#include "app/Settings.h"
#include "drill/DrillComposer.h"
#include "drill/DrillJob.h"
#include "drill/DrillReader.h"
#include "drill/HitMarks.h"
#include "drill/ToolTable.h"
#include "gerber/Coordinates.h"
#include "gerber/Interpreter.h"
#include "gerber/ParameterHandler.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberJob.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"
#include "render/MacroPreview.h"
#include "render/Renderer.h"

#include <algorithm>

namespace perlido {

// gerber_job_fuzz: the whole Gerber print job on arbitrary files: the extents pass, the
// placement, the drawing pass of each page, composite members added and subtracted, negative
// and mirrored pages, colours, the RS-274X parameters carried from file to file. The first
// byte chooses the input format and the page options; the rest is cut at NUL bytes into up to
// four files: row 1's file and the files of rows 2 ... 4, which row 1 adds ("＋ 2", "＋ 4")
// and subtracts ("－ 3"). Row 2 is printed on its own page too.
void runGerberJobFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    const std::uint8_t mode = data[0];
    const std::uint8_t options = data[1];
    const auto parts = fuzz::splitInput(data + 2, size - 2, 4);

    GerberInFormat format = fuzz::gerberFormatOf(mode);
    ApertureTable& table = fuzz::freshTable();
    fuzz::fillStandardShapes(table);
    GerberTab tab;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const int row = int(i) + 1;
        const std::string name = "row" + std::to_string(row) + ".gbr";
        tab.paths[std::size_t(row)] = fuzz::scratchFile(name, parts[i]);
        tab.cell(row, GerberTab::ColFileName) = name;
        tab.cell(row, GerberTab::ColSingleOutput) = row <= 2 ? GerberTab::kYes : GerberTab::kNo;
    }
    tab.cell(1, GerberTab::ColMirror) = (options & 1) ? GerberTab::kYes : GerberTab::kNo;
    tab.cell(1, GerberTab::ColPolarity) = (options & 2) ? GerberTab::kNegative : GerberTab::kPositive;
    tab.cell(2, GerberTab::ColPolarity) = (options & 4) ? GerberTab::kNegative : GerberTab::kPositive;
    tab.cell(1, GerberTab::ColSign1) = GerberTab::kPlus;
    tab.cell(1, GerberTab::ColMember1) = "2";
    tab.cell(1, GerberTab::ColSign2) = GerberTab::kMinus;
    tab.cell(1, GerberTab::ColMember2) = "3";
    tab.cell(1, GerberTab::ColSign3) = GerberTab::kPlus;
    tab.cell(1, GerberTab::ColMember3) = "4";
    tab.colourMode = (options & 8) != 0;
    tab.printTitle = (options & 16) != 0;
    tab.scaleGiven = (options & 32) == 0;
    tab.fixedScale = (options & 64) != 0;
    tab.scaleText = (options & 64) ? "0.5" : "1.00";
    tab.regionFill = (options & 128) ? RegionFill::Hatch : RegionFill::Solid;
    tab.rowColours[1] = 0x0000FF;
    tab.rowColours[2] = 0x00FF00;

    ScriptedUi ui;
    ui.answerYes = (mode & 32) == 0;
    RecordingPrinter printer;
    Rs274xParameters params(table, format);
    try {
        GerberJob(tab, format, table, ui, printer, params).run();
    } catch (const PerlidoError&) {
        // The job shows its own failures; one that escapes it is still a message of ours.
    }
}

// drill_compose_fuzz: the Gerber reader under a drill print: arbitrary bytes as the Gerber
// file composed under a small drill file, measured for the placement and drawn below the
// hit marks, twice (the selected aperture and the macros carry over from one composed file
// to the next). The first byte chooses the Gerber input format, the answers and the region
// fill.
void runDrillComposeFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    const std::uint8_t mode = data[0];
    const std::string gerber =
        fuzz::scratchFile("composed.gbr", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    static const std::string drill =
        fuzz::scratchFile("holes.drl", "M48\nT01C0.8\nT02C1.0\n%\nT01\nX1000Y2000\nT02\nX3000Y4000\nM30\n");

    GerberInFormat gerberFormat = fuzz::gerberFormatOf(mode);
    ApertureTable& table = fuzz::freshTable();
    fuzz::fillStandardShapes(table);
    ScriptedUi ui;
    ui.answerYes = (mode & 32) == 0;
    RecordingPrinter printer;
    GerberDrillComposer composer(ui, gerberFormat, table, (mode & 64) ? RegionFill::Hatch : RegionFill::Solid);
    DrillTab tab;
    for (int i = 0; i < 2; ++i) {
        tab.drillFiles.push_back(drill);
        tab.compositionList.push_back(gerber);
    }
    tab.scaleGiven = (mode & 128) == 0;
    DrillInFormat drillFormat;
    try {
        DrillJob(tab, drillFormat, ui, printer, &composer).run();
    } catch (const PerlidoError&) {
        // A failure that ends the command with its message is a correct outcome.
    }
}

namespace {

// A flash and a short stroke with the row's D code, through the drawing pass.
void drawRow(ApertureTable& table, int row, std::uint8_t mode, Ui& ui)
{
    GerberInFormat format;
    format.unit = (mode & 16) ? Unit::Inch : Unit::Mm;
    RecordingCanvas canvas;
    GerberContext ctx(format, table, ui);
    ctx.mapping.scale = 1.0f;
    ctx.mapping.mmPerPixelX = ctx.mapping.mmPerPixelY = 25.4 / 600;
    ctx.mapping.flipBase = 7000;
    IgnoreParameters params;
    CancelPoll poll(ui);
    const std::string text = "D" + std::to_string(row + 9) + "*X10000Y10000D03*X12000Y11000D02*X15000Y11000D01*M02*";
    try {
        deriveNumberFormat(format, ctx.number);
        Renderer renderer(ctx, canvas, Paint{});
        GerberInterpreter interpreter(ctx, renderer, poll, params);
        ByteReader in(text.data(), text.size());
        if (interpreter.run(in) == PassResult::Completed) renderer.flush();
    } catch (const PerlidoError&) {
        // A row that does not convert ends its pass with the message.
    }
}

}  // namespace

// aperture_table_fuzz: an aperture table file and its macro library from arbitrary bytes,
// loaded as the table window loads them, printed as the table's list, every macro row
// previewed, and every defined row flashed and stroked by the drawing pass. The first byte
// chooses the input format's unit and the answers, the next two give the length of the
// table file (low byte first; its records hold NUL bytes, so no separator would do), and
// the rest is the library.
void runApertureTableFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return;
    const std::uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t tableSize = std::min(rest.size(), std::size_t(data[1]) | std::size_t(data[2]) << 8);
    const std::string tablePath = fuzz::scratchFile("table.apt", rest.substr(0, tableSize));
    fuzz::scratchFile("table.lib", rest.substr(tableSize));

    ApertureTable& table = fuzz::freshTable();
    ScriptedUi ui;
    ui.answerYes = (mode & 32) == 0;
    try {
        loadTableFile(table, ui, tablePath);
    } catch (const PerlidoError&) {
        // What was read before the failure stays in the table, as in the window.
    }
    try {
        RecordingPrinter printer;
        printApertureTable(table, ui, printer);
    } catch (const PerlidoError&) {
    }
    for (int row = 1; row <= ApertureTable::kRowCount; ++row) {
        const std::string& shape = table.shape(row);
        if (shape.empty()) continue;
        if (shape.rfind("Macro", 0) == 0) {
            RecordingCanvas canvas;
            MacroPreviewFrame frame;
            frame.width = 400;
            frame.height = 300;
            try {
                drawMacroPreview(table, row, canvas, frame);
            } catch (const PerlidoError&) {
            }
        }
        drawRow(table, row, mode, ui);
    }
}

// gap_import_fuzz: arbitrary bytes as a GAP file, imported into a table that already holds
// rows and macro lines, then the table's list lines and the skipped-rows text formed.
void runGapImportFuzzInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path =
        fuzz::scratchFile("job.gap", std::string_view(reinterpret_cast<const char*>(data), size));
    ApertureTable& table = fuzz::freshTable();
    fuzz::fillStandardShapes(table);
    try {
        const GapImportReport report = importGapFile(table, path);
        (void)gapSkippedText(report);
    } catch (const PerlidoError&) {
        // The import ends at the line that does not convert; the rows before it stay.
    }
    (void)tablePrintoutLines(table);
}

// parameter_file_fuzz: arbitrary bytes as a print parameter file, loaded into the Gerber
// grid (with the Gerber files the seeds name beside it, so that their rows find them), its lines formed
// again and saved, and the saved file loaded once more.
void runParameterFileFuzzInput(const std::uint8_t* data, std::size_t size)
{
    // The Gerber files the seeds name, beside the parameter file.
    static const bool gerberFiles = [] {
        for (const char* name : {"top.gbr", "board-top.gbr", "board-bottom.gbr", "board-mask.gbr", "board-silk.gbr"})
            fuzz::scratchFile(name, "D10*X0Y0D03*M02*");
        return true;
    }();
    (void)gerberFiles;
    const std::string path =
        fuzz::scratchFile("job.prm", std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string again = fuzz::scratchFolder() + "/again.prm";
    GerberTab tab;
    ScriptedUi ui;
    try {
        if (loadParameterFile(path, tab, ui) == ParameterLoadResult::Loaded) {
            (void)parameterFileLines(tab);
            saveParameterFile(again, tab);
            GerberTab reloaded;
            loadParameterFile(again, reloaded, ui);
        }
    } catch (const PerlidoError&) {
        // A file that does not convert is reported; nothing else changes.
    }
}

// settings_fuzz: arbitrary bytes as Perlido.INI: read as the program reads it at start-up,
// written back, and its input formats put to work: the Gerber format derived and a few
// coordinates decoded and zero-filled with it, the drill format checked.
void runSettingsFuzzInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path =
        fuzz::scratchFile("Perlido.INI", std::string_view(reinterpret_cast<const char*>(data), size));
    AppSettings settings;
    ScriptedUi ui;
    readSettings(path, settings, ui);
    try {
        writeSettings(fuzz::scratchFolder() + "/written.INI", settings);
    } catch (const PerlidoError&) {
    }
    try {
        NumberFormat number;
        deriveNumberFormat(settings.gerberIn, number);
        DeviceMapping mapping;
        mapping.scale = 1.0f;
        mapping.mmPerPixelX = mapping.mmPerPixelY = 25.4 / 600;
        CoordinateDecoder decoder(settings.gerberIn, number, mapping);
        CoordinateState state;
        int arcIRaw = 0;
        for (const char* text : {"1", "-25", "123456", "", "0.5"}) {
            try {
                decoder.decode('X', text, state, arcIRaw, false, false);
                decoder.decode('Y', text, state, arcIRaw, true, false);
                decoder.decode('I', text, state, arcIRaw, true, true);
            } catch (const PerlidoError&) {
            }
        }
    } catch (const PerlidoError&) {
    }
    try {
        (void)deriveDrillNumbers(settings.drillIn);
    } catch (const PerlidoError&) {
    }
}

// drill_fuzz: feeds arbitrary bytes to the drill reader (every drill input format, chosen by
// the first byte), places the drawing from its extents as the drill job does, draws a mark
// at every hit and prints the tool table, looking for crashes, hangs, overflows and writes
// past the tool tables; also reads the header.
void runDrillFuzzInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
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
        PageMetrics page{25.4 / 600, 25.4 / 600, 190, 277};
        const PagePlacement placement =
            choosePlacement(extents.width(), extents.height(), page.printableWidth, page.printableHeight, scaleGiven,
                            givenScale, fixedScale, kDrillPlacement);
        page.printableWidth = placement.printableWidth;
        page.printableHeight = placement.printableHeight;
        const DeviceMapping map = boardMapping(boardBoxOf(extents), placement.scale, page, 5, -5, kDrillPlacement);
        DrillMarkSink sink(canvas, kDrillInk, map, drillMarkSize(placement.scale, page.mmPerPixelX));
        // Twice, as two files of one command: the tool and the G code carry over.
        for (int pass = 0; pass < 2; ++pass) {
            tables.clearCounts();
            ByteReader in(text, length);
            CancelPoll poll(ui);
            DrillHitPass(format, number, tables, state).run(in, poll, sink);
        }
        // Only the first pages: a file may name very many tools above 36.
        const int pages = std::min(toolTablePageCount(tables), 3);
        for (int p = 0; p < pages; ++p) printToolTable(canvas, kDrillInk, Font{}, "fuzz.drl", tables, page.mmPerPixelX, page.mmPerPixelY, p);
        ByteReader header(text, length);
        const DrillHeaderFormat h = readDrillHeader(header);
        drillHeaderWarning("fuzz.drl", withHeaderFormat(format, h), h);
    } catch (const PerlidoError&) {
        // A failure that ends the command with its message is a correct outcome.
    }
}

}  // namespace perlido
