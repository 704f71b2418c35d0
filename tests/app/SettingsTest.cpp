// Settings file: the reading rules on a table of small files, the missing file, the exact
// 41 lines written and read back, and the extras section after them.
#include "app/Settings.h"

#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "platform/TextFile.h"
#include "TestSupport.h"

#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace perlido;

namespace {

// Input format records with every field given, in the order the settings file keeps them.
GerberInFormat gerberIn(GerberFormat format, GerberCode code, Unit unit, ZeroSuppress suppress, std::string integer,
                        std::string decimal, CoordType type, ArcMode arc)
{
    GerberInFormat f;
    f.format = format;
    f.code = code;
    f.unit = unit;
    f.suppress = suppress;
    f.integerDigits = std::move(integer);
    f.decimalDigits = std::move(decimal);
    f.type = type;
    f.arc = arc;
    return f;
}

// The parameters follow the line order of the "[Drill-In Format]" section: Code, Unit, Suppress,
// Type, X0Y0, then the two digit lines. formatFromHeader is not a parameter, so it keeps the
// DrillInFormat default.
DrillInFormat drillIn(DrillCode code, Unit unit, ZeroSuppress suppress, CoordType type, X0Y0Hit x0y0,
                      std::string integer, std::string decimal)
{
    DrillInFormat f;
    f.code = code;
    f.unit = unit;
    f.suppress = suppress;
    f.type = type;
    f.x0y0 = x0y0;
    f.integerDigits = std::move(integer);
    f.decimalDigits = std::move(decimal);
    return f;
}

}  // namespace

using perlido::test::TempDir;

namespace {

// Ends every line, the last one included, with CR LF, so an empty entry becomes a blank line; the
// expected file in the write test is built the same way.
std::string crlf(std::initializer_list<const char*> lines)
{
    std::string bytes;
    for (const char* line : lines) bytes += std::string(line) + "\r\n";
    return bytes;
}

}  // namespace

// Each case writes its bytes as Perlido.INI in a new directory and reads them over built-in
// settings. The result must equal the built-ins changed by the case's expect.
TEST(Settings, ReadingRules)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(AppSettings&)> expect;  // changes from the built-in values
        const char* message;                       // error box shown, if any
    };
    const Case cases[] = {
        {"blanks around a line are trimmed; Title=Yes without blanks is another text",
         crlf({"  [Gerber Print]\t", "Title=Yes", " \tPrint Mode = Color  "}),
         [](AppSettings& s) { s.gerberTitle = false; s.colourMode = true; }, nullptr},
        {"in [Drill Print] the last non-empty line counts",
         crlf({"[Drill Print]", "Title = No", "Title = Yes", "", "[Drill Print]", "Title = No", ""}),
         [](AppSettings& s) { s.drillTitle = false; }, nullptr},
        {"a last line without a line end counts",
         "[Drill Print]\r\nTitle = Yes\r\nTitle = No",
         [](AppSettings& s) { s.drillTitle = false; }, nullptr},
        {"two Gerber Print lines keep the colours",
         crlf({"[Gerber Print]", "Title = No", "Print Mode = Mono"}),
         [](AppSettings& s) { s.gerberTitle = false; }, nullptr},
        {"colour names, numbers and hex; a 16th colour line is ignored",
         crlf({"[Gerber Print]", "Title = Yes", "Print Mode = Mono", "clblack", "255", "$00123456",
               "clBlack", "clBlack", "clBlack", "clBlack", "clBlack", "clBlack", "clBlack",
               "clBlack", "clBlack", "clBlack", "clBlack", "clBtnFace", "not a colour"}),
         [](AppSettings& s) {
             // All fifteen rows start black: lowercase "clblack" reads as black for row 0, "255"
             // as a decimal number for row 1, "$00123456" as hex for row 2, and eleven clBlack
             // lines fill rows 3 to 13. clBtnFace gives row 14 the value 0xFF00000F as it stands,
             // and "not a colour" falls after the fifteenth row without raising an error.
             s.rowColours.fill(0x000000);
             s.rowColours[1] = 255;
             s.rowColours[2] = 0x123456;
             s.rowColours[14] = 0xFF00000F;
         }, nullptr},
        {"a repeated header starts counting again; empty lines do not count",
         crlf({"[Drill-In Format]", "Code = Eia", "", "Unit = inch", "[Gerber-In Format]",
               "Format = Rs274x", "[Drill-In Format]", "Code = Ascii", "Unit = mm", "Suppress = TZ"}),
         [](AppSettings& s) {
             // The second "[Drill-In Format]" counts from its first line again, so Ascii, mm and
             // TZ replace the first block's Eia and inch, and only Suppress differs from the
             // built-ins. The empty line in the first block does not shift the count.
             s.drillIn.suppress = ZeroSuppress::TZ;
             s.gerberIn.format = GerberFormat::RS274X;
         }, nullptr},
        {"comparisons are exact and case-sensitive",
         crlf({"[Gerber-In Format]", "Format = RS274D", "Code = Ascii", "Unit = MM", "Suppress = LZ",
               "Type = abs", "Arc = 1/4"}),
         [](AppSettings& s) {
             // A text that is not the exact expected one picks the other choice rather than
             // failing. "RS274D" gives RS274X, "MM" gives inch and "abs" gives incremental, while
             // "Code = Ascii" and "Suppress = LZ" match and keep the built-ins.
             s.gerberIn.format = GerberFormat::RS274X;
             s.gerberIn.unit = Unit::Inch;
             s.gerberIn.type = CoordType::Incremental;
             s.gerberIn.arc = ArcMode::QuarterCircle;
         }, nullptr},
        {"digit lines are taken unchecked; lines past the last setting are ignored",
         crlf({"[Drill-In Format]", "Code = Ascii", "Unit = mm", "Suppress = LZ", "Type = Abs",
               "X0Y0 = Yes", "9", "two words", "extra",
               "[Gerber-In Format]", "a", "b", "c", "d", "e", "f", "0", "-1", "extra"}),
         [](AppSettings& s) {
             // In the drill block "9" and "two words" become the digit texts as written, and
             // "extra" is ignored. In the Gerber block "a" to "f" each miss their exact text, so
             // every choice flips to its other value. "0" and "-1" are kept as digits, and the
             // ninth line is ignored.
             s.drillIn.x0y0 = X0Y0Hit::Yes;
             s.drillIn.integerDigits = "9";
             s.drillIn.decimalDigits = "two words";
             s.gerberIn = gerberIn(GerberFormat::RS274X, GerberCode::Ebcdic, Unit::Inch, ZeroSuppress::TZ,
                                  "0", "-1", CoordType::Incremental, ArcMode::QuarterCircle);
         }, nullptr},
        {"lines before the first header are skipped",
         crlf({"Title = No", "clBlack", "[Gerber Print]"}), [](AppSettings&) {}, nullptr},
        {"a bad colour stops that line and every later one",
         crlf({"[Gerber Print]", "Title = No", "Print Mode = Color", "clBlack", "clPink", "clBlack",
               "[Drill-In Format]", "Code = Eia"}),
         [](AppSettings& s) {
             // Only the lines before clPink take effect, so row 0 is black and the drill block
             // after it leaves Code at Ascii. The read reports the file as incomplete.
             s.gerberTitle = false;
             s.colourMode = true;
             s.rowColours[0] = 0x000000;
         }, "'clPink' は整数ではありません"},
        {"code page 932 and bare LF line ends",
         "[Drill-In Format]\nCode = Ascii\nUnit = mm\nSuppress = LZ\nType = Abs\nX0Y0 = No\n\x82\x52\n",
         [](AppSettings& s) { s.drillIn.integerDigits = "３"; }, nullptr},
    };

    // A fresh directory and ScriptedUi for each case keep one case's file and message boxes out of
    // the next.
    for (const Case& c : cases) {
        TempDir dir;
        ScriptedUi ui;
        AppSettings read;
        const bool complete = readSettings(dir.write("Perlido.INI", c.bytes), read, ui);
        AppSettings expected;
        c.expect(expected);
        EXPECT_TRUE(read == expected) << c.name;
        // readSettings reports complete exactly when the case expects no error box.
        EXPECT_EQ(complete, c.message == nullptr) << c.name;
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.name;
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].type, MsgType::Error);
            EXPECT_EQ(ui.messages[0].buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.name;
        }
    }
}

// A missing file returns false and leaves the settings equal to a default AppSettings. It shows
// one error naming the full path, followed by kFirstStartNote.
TEST(Settings, MissingFileShowsTheFileMessageAndKeepsBuiltIns)
{
    TempDir dir;
    ScriptedUi ui;
    AppSettings settings;
    EXPECT_FALSE(readSettings(settingsPath(dir.path()), settings, ui));
    EXPECT_TRUE(settings == AppSettings());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ファイルが見つかりません\n" + dir.path() + "/Perlido.INI\n" + kFirstStartNote);
    EXPECT_EQ(ui.messages[0].type, MsgType::Error);
    // settingsPath joins the folder and "/Perlido.INI" with nothing else added.
    EXPECT_EQ(settingsPath("/start"), "/start/Perlido.INI");
}

// The 44 expected lines are indexed 0 to 43: Drill Print 0-2, Gerber Print 3-21 with its 15 colour
// rows at 6-20, Drill-In 22-30, Gerber-In 31-40, and the extras section from 41.
TEST(Settings, BuiltInValuesWriteTheFortyOneLines)
{
    TempDir dir;
    const std::string path = settingsPath(dir.path());
    writeSettings(path, AppSettings());
    EXPECT_EQ(test::readFile(path),
              crlf({"[Drill Print]", "Title = Yes", "",
                    "[Gerber Print]", "Title = Yes", "Print Mode = Mono",
                    "clLime", "clRed", "clBlue", "clPurple", "clSilver", "clOlive", "clFuchsia",
                    "clYellow", "clAqua", "clWhite", "clGreen", "clMaroon", "clWhite", "clGreen",
                    "clMaroon", "",
                    "[Drill-In Format]", "Code = Ascii", "Unit = mm", "Suppress = LZ", "Type = Abs",
                    "X0Y0 = No", "3", "2", "",
                    "[Gerber-In Format]", "Format = Rs274d", "Code = Ascii", "Unit = mm",
                    "Suppress = LZ", "Type = Abs", "Arc = 360", "3", "3", "",
                    "[Perlido Extras]", "DrillFormatFromHeader=0", ""}));
}

TEST(Settings, EveryOtherChoiceWritesAndReadsBack)
{
    AppSettings s;
    s.drillTitle = false;
    s.gerberTitle = false;
    s.colourMode = true;
    // 0x00C08040 has no colour name in the written file, so it is written in "$" hex form, while
    // 0x808000 is written by name.
    s.rowColours[0] = 0x00C08040;
    s.rowColours[14] = 0x808000;  // clTeal
    s.drillIn = drillIn(DrillCode::Eia, Unit::Inch, ZeroSuppress::TZ, CoordType::Incremental, X0Y0Hit::Yes, "4", "5");
    s.gerberIn = gerberIn(GerberFormat::RS274X, GerberCode::Ebcdic, Unit::Inch, ZeroSuppress::TZ, "2", "6",
                          CoordType::Incremental, ArcMode::QuarterCircle);

    // Set after the drillIn() call, because that helper builds a new DrillInFormat and would
    // overwrite an earlier value.
    s.drillIn.formatFromHeader = true;

    const auto lines = settingsLines(s);
    // 41 section lines plus the extras header, the DrillFormatFromHeader line and the closing
    // blank line make 44.
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 41, lines.end()),
              (std::vector<std::string>{"[Perlido Extras]", "DrillFormatFromHeader=1", ""}));
    // These indices are exactly the lines that differ from the built-in file: index 6 is the first
    // colour row and index 20 the fifteenth, and every other listed index falls in the two format
    // blocks.
    const std::vector<std::string> changed = {
        lines[1], lines[4], lines[5], lines[6], lines[20], lines[23], lines[24], lines[25], lines[26],
        lines[27], lines[28], lines[29], lines[32], lines[33], lines[34], lines[35], lines[36],
        lines[37], lines[38], lines[39]};
    EXPECT_EQ(changed, (std::vector<std::string>{
        "Title = No", "Title = No", "Print Mode = Color", "$00C08040", "clTeal", "Code = Eia",
        "Unit = inch", "Suppress = TZ", "Type = Inc", "X0Y0 = Yes", "4", "5", "Format = Rs274x",
        "Code = Ebcdic", "Unit = inch", "Suppress = TZ", "Type = Inc", "Arc = 1/4", "2", "6"}));

    TempDir dir;
    const std::string path = settingsPath(dir.path());
    writeSettings(path, s);
    ScriptedUi ui;
    AppSettings read;
    EXPECT_TRUE(readSettings(path, read, ui));
    EXPECT_TRUE(read == s);
}

// An extra that a line of the file cannot carry is left out rather than read back as
// another text; the others, in any script the code page holds, read back as written.
TEST(Settings, ExtrasThatALineCannotCarryAreLeftOut)
{
    // Only LastFolderGerber survives writing, placed after DrillFormatFromHeader. After the round
    // trip it is the single entry in extras, since DrillFormatFromHeader is read into its field
    // rather than kept as an extra.
    AppSettings s;
    s.extras.set("LastFolderGerber", "/home/ユーザー/基板");
    s.extras.set("BadLineBreak", "one\ntwo");   // not one line
    s.extras.set("BadCharacter", "/tmp/café");  // no such character in the code page
    s.extras.set("BadBlank", "/tmp/x ");        // the blank at the end would be trimmed away
    const auto lines = settingsLines(s);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 41, lines.end()),
              (std::vector<std::string>{"[Perlido Extras]", "DrillFormatFromHeader=0",
                                        "LastFolderGerber=/home/ユーザー/基板", ""}));
    TempDir dir;
    const std::string path = settingsPath(dir.path());
    writeSettings(path, s);
    ScriptedUi ui;
    AppSettings read;
    EXPECT_TRUE(readSettings(path, read, ui));
    ASSERT_NE(read.extras.find("LastFolderGerber"), nullptr);
    EXPECT_EQ(*read.extras.find("LastFolderGerber"), "/home/ユーザー/基板");
    EXPECT_EQ(read.extras.entries().size(), 1u);
}

TEST(Settings, ExtrasSectionKeepsEveryKey)
{
    TempDir dir;
    // Keys of a later version, in their order, blanks around "=", a line without "=", and the
    // drill header check box among them.
    const std::string path = dir.write("Perlido.INI", crlf({"[Drill Print]", "Title = No", "", "[Perlido Extras]", "LastFolder=/home/a b",
                                " DrillFormatFromHeader = 1 ", "no key here", "=orphan", "Recent1=/x/y.prm", ""}));
    ScriptedUi ui;
    AppSettings s;
    ASSERT_TRUE(readSettings(path, s, ui));
    EXPECT_FALSE(s.drillTitle);
    EXPECT_TRUE(s.drillIn.formatFromHeader);
    ASSERT_NE(s.extras.find("LastFolder"), nullptr);
    EXPECT_EQ(*s.extras.find("LastFolder"), "/home/a b");

    // The known key lives only in drillIn.formatFromHeader, so it is written once, from the field.
    EXPECT_EQ(s.extras.find("DrillFormatFromHeader"), nullptr);

    // Written back after the 41 lines: the known key from its field, then the others in the
    // order read.
    s.drillIn.formatFromHeader = false;
    const std::vector<std::string> lines = settingsLines(s);
    // 41 lines, the header, DrillFormatFromHeader, two kept keys and the closing blank line make
    // 46.
    ASSERT_EQ(lines.size(), 46u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 41, lines.end()),
              (std::vector<std::string>{"[Perlido Extras]", "DrillFormatFromHeader=0", "LastFolder=/home/a b",
                                        "Recent1=/x/y.prm", ""}));
    writeSettings(path, s);
    AppSettings again;
    ASSERT_TRUE(readSettings(path, again, ui));
    EXPECT_TRUE(again == s);
    // The same ui served both reads, so neither one raised a message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Settings, AReaderOfTheFourSectionsPassesOverTheExtras)
{
    // The extras follow the last setting of "[Gerber-In Format]": to a reader that does not
    // know their header, every line of them is past that section's eighth setting. Shown
    // here by hiding the header from this reader; even lines that look like settings change
    // nothing.
    AppSettings s;
    s.gerberIn.format = GerberFormat::RS274X;
    s.gerberIn.decimalDigits = "5";
    s.drillIn.formatFromHeader = true;
    // Written as "Format = Rs274d=x", a line that looks like a setting, to show that it still
    // changes nothing once its header is hidden.
    s.extras.set("Format = Rs274d", "x");
    s.extras.set("Title", "No");
    std::vector<std::string> lines = settingsLines(s);
    ASSERT_EQ(lines[41], "[Perlido Extras]");
    // With the header renamed, the reader keeps none of the section: the extras come back empty
    // and formatFromHeader falls back to false.
    lines[41] = "[Perlido Something Else]";
    TempDir dir;
    const std::string path = settingsPath(dir.path());
    writeTextLines(path, lines);
    ScriptedUi ui;
    AppSettings read;
    ASSERT_TRUE(readSettings(path, read, ui));
    AppSettings want = s;
    want.drillIn.formatFromHeader = false;
    want.extras = SettingsExtras();
    EXPECT_TRUE(read == want);
}

// A Perlido.INI that is a FIFO or holds a line beyond the longest taken is named with its
// line in the message, holds nothing up, and leaves the built-in values.
TEST(Settings, AFifoOrAnEndlessLineIsNamedAndSkipped)
{
    TempDir fifoDir;
    const std::string fifo = settingsPath(fifoDir.path());
    // A FIFO in place of the file must be refused by its type rather than read; 0600 lets only the
    // owner use it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TempDir zerosDir;
    const std::string zeros = zerosDir.write("Perlido.INI", "[Gerber Print]\r\n" + std::string(200000, '\0'));
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "通常のファイルではありません: " + fifo},
        {zeros, zeros + ", line 2: 行が長すぎます（64 KB を超えています）"},
    };
    // Both cases must return false, leave the built-in settings and raise exactly one message.
    for (const auto& [path, message] : cases) {
        ScriptedUi ui;
        AppSettings settings;
        EXPECT_FALSE(readSettings(path, settings, ui));
        EXPECT_TRUE(settings == AppSettings());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, message);
    }
}
