// perlido-print drill: options, the drill input format from settings and options, and the
// command's exit codes against the recording printer.
#include "TestSupport.h"

#include "app/DrillCommand.h"
#include "app/Settings.h"
#include "platform/RecordingPrinter.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::TempDir;

TEST(DrillCommandLine, FilesAndOptions)
{
    // "--" ends option parsing, so "-odd.drl=" is a file, and its trailing '=' gives an empty
    // Gerber partner. "b.drl=top.gbr" pairs a drill file with a Gerber file. Options work both as
    // "--opt value" and "--opt=value".
    const DrillCommandLine c = parseDrillCommandLine(
        {"a.drl", "b.drl=top.gbr", "--auto-scale", "--fixed-scale", "--no-title", "--offset", "5,-2.5",
         "--drill-unit", "inch", "--drill-zeros=tz", "--drill-coords", "inc", "--drill-digits", "2.4", "--x0y0-hit",
         "--drill-format", "header",
         "--format", "rs274x", "--digits", "4.6", "--apt", "t.apt", "--hatch", "--no", "--png", "out", "--dpi", "300",
         "--paper", "a3", "--", "-odd.drl="});
    ASSERT_EQ(c.action, DrillCommandLine::Action::Drill) << c.error;
    const DrillCommandOptions& o = c.drill;
    ASSERT_EQ(o.files.size(), 3u);
    EXPECT_EQ(o.files[0].drill, "a.drl");
    EXPECT_EQ(o.files[0].gerber, "");
    EXPECT_EQ(o.files[1].drill, "b.drl");
    EXPECT_EQ(o.files[1].gerber, "top.gbr");
    EXPECT_EQ(o.files[2].drill, "-odd.drl");
    EXPECT_EQ(o.files[2].gerber, "");
    // The later --fixed-scale overrides --auto-scale, and neither counts as a given scale.
    EXPECT_FALSE(o.scaleGiven);
    EXPECT_TRUE(o.fixedScale);
    EXPECT_FALSE(o.title);
    // The offset is split at the comma and kept as text, including the sign.
    EXPECT_EQ(o.offsetX, "5");
    EXPECT_EQ(o.offsetY, "-2.5");
    EXPECT_EQ(o.unit, Unit::Inch);
    EXPECT_EQ(o.suppress, ZeroSuppress::TZ);
    EXPECT_EQ(o.type, CoordType::Incremental);
    // "2.4" splits at the dot into integer and decimal digit counts.
    EXPECT_EQ(o.integerDigits, "2");
    EXPECT_EQ(o.decimalDigits, "4");
    EXPECT_TRUE(o.x0y0Hit);
    EXPECT_EQ(o.formatFromHeader, true);
    EXPECT_EQ(o.gerber.format, GerberFormat::RS274X);
    EXPECT_EQ(o.gerber.decimalDigits, "6");
    EXPECT_EQ(o.gerber.apt, "t.apt");
    EXPECT_TRUE(o.gerber.hatch);
    EXPECT_FALSE(o.gerber.answerYes);
    EXPECT_EQ(o.output.kind, OutputSpec::Kind::Png);
    EXPECT_EQ(o.output.target, "out");
    EXPECT_EQ(o.output.dpi, 300);
    // The paper name is upper-cased from "a3".
    EXPECT_EQ(o.output.paper, "A3");

    // The composed files' format is chosen by their content unless --format forces one.
    EXPECT_EQ(formatChoiceOf(parseDrillCommandLine({"a.drl"}).drill.gerber), FormatChoice::Auto);
    // A later --format=auto undoes the earlier rs274d and leaves the format empty, so the content
    // decides.
    const DrillCommandLine automatic = parseDrillCommandLine({"a.drl", "--format", "rs274d", "--format=auto"});
    EXPECT_EQ(automatic.drill.gerber.format, std::nullopt);
    EXPECT_EQ(formatChoiceOf(automatic.drill.gerber), FormatChoice::Auto);
    EXPECT_EQ(formatChoiceOf(o.gerber), FormatChoice::AsChosen);

    EXPECT_EQ(parseDrillCommandLine({"--help"}).action, DrillCommandLine::Action::Help);
    // -h after a file name still gives help.
    EXPECT_EQ(parseDrillCommandLine({"a.drl", "-h"}).action, DrillCommandLine::Action::Help);
}

TEST(DrillCommandLine, MistakesAreUsageErrors)
{
    // Each entry fails on its own: no files at all, a missing or zero scale value, digits out of
    // range, an unknown unit, paper or format value, a one-part offset, a dpi of 10, an unknown
    // option, or an empty drill name before '='.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--scale", "1"},
        {"a.drl", "--scale", "0"},
        {"a.drl", "--scale"},
        {"a.drl", "--drill-digits", "3.6"},  // the drill format has at most 5 decimals
        {"a.drl", "--drill-digits", "5.2"},
        {"a.drl", "--drill-unit", "cm"},
        {"a.drl", "--digits", "3.7"},
        {"a.drl", "--offset", "5"},
        {"a.drl", "--dpi", "10"},
        {"a.drl", "--paper", "B5"},
        {"a.drl", "--zeroes", "lz"},
        {"a.drl", "--drill-format", "file"},
        {"=top.gbr"},
    };
    for (const auto& args : bad) {
        const DrillCommandLine c = parseDrillCommandLine(args);
        // The stream names the last argument, which is usually the one that is wrong.
        EXPECT_EQ(c.action, DrillCommandLine::Action::Invalid) << (args.empty() ? "" : args.back());
        EXPECT_FALSE(c.error.empty());
    }
}

TEST(DrillCommand, InputFormatFromSettingsAndOptions)
{
    AppSettings settings;
    settings.drillIn.unit = Unit::Inch;
    settings.drillIn.decimalDigits = "4";
    settings.drillIn.code = DrillCode::Eia;
    DrillCommandOptions o;
    DrillInFormat f = drillCommandInputFormat(o, settings);
    EXPECT_EQ(f.unit, Unit::Inch);
    EXPECT_EQ(f.decimalDigits, "4");
    // The code is Ascii even though the settings ask for Eia, so this field does not follow the
    // settings.
    EXPECT_EQ(f.code, DrillCode::Ascii);
    EXPECT_EQ(f.x0y0, X0Y0Hit::No);
    EXPECT_FALSE(f.formatFromHeader);
    // Options that are set win over the settings for unit, X0Y0 hit and header format.
    o.unit = Unit::Mm;
    o.x0y0Hit = true;
    o.formatFromHeader = true;
    f = drillCommandInputFormat(o, settings);
    EXPECT_EQ(f.unit, Unit::Mm);
    EXPECT_EQ(f.x0y0, X0Y0Hit::Yes);
    EXPECT_TRUE(f.formatFromHeader);
    // --drill-format settings turns off the check box that the settings file ticked.
    settings.drillIn.formatFromHeader = true;
    o.formatFromHeader = false;
    EXPECT_FALSE(drillCommandInputFormat(o, settings).formatFromHeader);
}

TEST(DrillCommand, RunsTheJobWithTheSettingsOfTheStartFolder)
{
    TempDir dir;
    // A settings file asking for 3.3 digits: X1000 is then 1 mm, not 10 mm.
    AppSettings settings;
    settings.drillIn.decimalDigits = "3";
    // runDrillCommand is given the same folder, so it reads these settings, and their 3 decimals
    // make X1000 mean 1.000 mm.
    writeSettings(settingsPath(dir.path()), settings);
    // The two hits at X1000 and X21000 are therefore 1 mm and 21 mm, which is 20 mm apart.
    const std::string drill = dir.write("a.drl", "T1\nX1000Y1000\nX21000Y1000\n");

    DrillCommandOptions o;
    o.files.push_back({drill, ""});
    RecordingPrinter printer;
    ScriptedUi ui;
    DrillJobReport report;
    EXPECT_EQ(runDrillCommand(o, dir.path(), printer, ui, &report), ExitOk);
    EXPECT_EQ(report.drawingPagesPrinted, 1);
    EXPECT_EQ(report.toolTablePagesPrinted, 1);
    // 20 mm wide: the two marks' centres are 20 mm apart at 600 dpi.
    std::vector<int> xs;
    // Only MoveTo operations are collected. The test then compares entries 0 and 2 as the two
    // marks.
    for (const std::string& l : printer.documents()[0].canvas.dumpLines()) {
        int x, y;
        if (std::sscanf(l.c_str(), "MoveTo %d %d", &x, &y) == 2) xs.push_back(x);
    }
    ASSERT_EQ(xs.size(), 4u);
    // At 600 dpi, 20 mm is 20 × 600 / 25.4 ≈ 472.4 pixels, and the tolerance is two pixels either
    // way.
    EXPECT_NEAR((xs[2] - xs[0]) * 25.4 / 600, 20.0, 2 * 25.4 / 600);

    // A missing drill file, and a missing aperture table, fail the command.
    DrillCommandOptions missing;
    missing.files.push_back({dir.file("none.drl"), ""});
    // A drill file that does not exist makes the command return ExitFailed.
    EXPECT_EQ(runDrillCommand(missing, dir.path(), printer, ui), ExitFailed);
    DrillCommandOptions noTable = o;
    // The copy keeps the good drill file, so the only fault is the missing aperture table.
    noTable.gerber.apt = dir.file("none.apt");
    EXPECT_EQ(runDrillCommand(noTable, dir.path(), printer, ui), ExitFailed);
}
