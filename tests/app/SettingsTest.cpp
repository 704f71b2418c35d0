// Settings file: the reading rules on a table of small files, the missing file, and the
// exact 41 lines written and read back.
#include "app/Settings.h"

#include "platform/Errors.h"
#include "platform/ScriptedUi.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>

using namespace perlido;
using perlido::test::TempDir;

namespace {

std::string crlf(std::initializer_list<const char*> lines)
{
    std::string bytes;
    for (const char* line : lines) bytes += std::string(line) + "\r\n";
    return bytes;
}

}  // namespace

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
             s.rowColours.fill(0x000000);
             s.rowColours[1] = 255;
             s.rowColours[2] = 0x123456;
             s.rowColours[14] = 0xFF00000F;
         }, nullptr},
        {"a repeated header starts counting again; empty lines do not count",
         crlf({"[Drill-In Format]", "Code = Eia", "", "Unit = inch", "[Gerber-In Format]",
               "Format = Rs274x", "[Drill-In Format]", "Code = Ascii", "Unit = mm", "Suppress = TZ"}),
         [](AppSettings& s) {
             s.drillIn.suppress = ZeroSuppress::TZ;
             s.gerberIn.format = GerberFormat::RS274X;
         }, nullptr},
        {"comparisons are exact and case-sensitive",
         crlf({"[Gerber-In Format]", "Format = RS274D", "Code = Ascii", "Unit = MM", "Suppress = LZ",
               "Type = abs", "Arc = 1/4"}),
         [](AppSettings& s) {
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
             s.drillIn.x0y0 = X0Y0Hit::Yes;
             s.drillIn.integerDigits = "9";
             s.drillIn.decimalDigits = "two words";
             s.gerberIn = {GerberFormat::RS274X, GerberCode::Ebcdic, Unit::Inch, ZeroSuppress::TZ,
                           "0", "-1", CoordType::Incremental, ArcMode::QuarterCircle};
         }, nullptr},
        {"lines before the first header are skipped",
         crlf({"Title = No", "clBlack", "[Gerber Print]"}), [](AppSettings&) {}, nullptr},
        {"a bad colour stops that line and every later one",
         crlf({"[Gerber Print]", "Title = No", "Print Mode = Color", "clBlack", "clPink", "clBlack",
               "[Drill-In Format]", "Code = Eia"}),
         [](AppSettings& s) {
             s.gerberTitle = false;
             s.colourMode = true;
             s.rowColours[0] = 0x000000;
         }, "'clPink' は整数ではありません"},
        {"code page 932 and bare LF line ends",
         "[Drill-In Format]\nCode = Ascii\nUnit = mm\nSuppress = LZ\nType = Abs\nX0Y0 = No\n\x82\x52\n",
         [](AppSettings& s) { s.drillIn.integerDigits = "３"; }, nullptr},
    };

    for (const Case& c : cases) {
        TempDir dir;
        ScriptedUi ui;
        AppSettings read;
        const bool complete = readSettings(dir.write("Perlido.INI", c.bytes), read, ui);
        AppSettings expected;
        c.expect(expected);
        EXPECT_TRUE(read == expected) << c.name;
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

TEST(Settings, MissingFileShowsTheFileMessageAndKeepsBuiltIns)
{
    TempDir dir;
    ScriptedUi ui;
    AppSettings settings;
    EXPECT_FALSE(readSettings(settingsPath(dir.path()), settings, ui));
    EXPECT_TRUE(settings == AppSettings());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ファイルが見つかりません");
    EXPECT_EQ(ui.messages[0].type, MsgType::Error);
    EXPECT_EQ(settingsPath("/start"), "/start/Perlido.INI");
}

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
                    "Suppress = LZ", "Type = Abs", "Arc = 360", "3", "3", ""}));
}

TEST(Settings, EveryOtherChoiceWritesAndReadsBack)
{
    AppSettings s;
    s.drillTitle = false;
    s.gerberTitle = false;
    s.colourMode = true;
    s.rowColours[0] = 0x00C08040;
    s.rowColours[14] = 0x808000;  // clTeal
    s.drillIn = {DrillCode::Eia, Unit::Inch, ZeroSuppress::TZ, CoordType::Incremental, X0Y0Hit::Yes, "4", "5"};
    s.gerberIn = {GerberFormat::RS274X, GerberCode::Ebcdic, Unit::Inch, ZeroSuppress::TZ, "2", "6",
                  CoordType::Incremental, ArcMode::QuarterCircle};

    const auto lines = settingsLines(s);
    ASSERT_EQ(lines.size(), 41u);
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

// The extras section: after the 41 lines, which stay byte for byte as they were; keys read
// back as written; what a line of the file cannot carry is left out rather than changed.
TEST(Settings, ExtrasFollowTheFortyOneLinesAndReadBack)
{
    AppSettings s;
    s.gerberIn.integerDigits = "4";
    AppSettings plain = s;
    s.extras = {{"LastFolderGerber", "/home/ユーザー/基板"},
                {"Zeta", "a = b"},                  // "=" in a value is kept
                {"BadLineBreak", "one\ntwo"},       // left out: not one line
                {"BadCharacter", "/tmp/café"},      // left out: no such character in the code page
                {"BadBlank", "/tmp/x "}};           // left out: blanks at the end are trimmed away
    const auto lines = settingsLines(s);
    const auto base = settingsLines(plain);
    ASSERT_EQ(base.size(), 41u);
    ASSERT_EQ(lines.size(), 45u);
    EXPECT_TRUE(std::equal(base.begin(), base.end(), lines.begin()));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 41, lines.end()),
              (std::vector<std::string>{"[Perlido Extras]", "LastFolderGerber=/home/ユーザー/基板", "Zeta=a = b", ""}));

    TempDir dir;
    const std::string path = settingsPath(dir.path());
    writeSettings(path, s);
    ScriptedUi ui;
    AppSettings read;
    EXPECT_TRUE(readSettings(path, read, ui));
    EXPECT_EQ(read.extras, (std::map<std::string, std::string>{
                               {"LastFolderGerber", "/home/ユーザー/基板"}, {"Zeta", "a = b"}}));
    EXPECT_TRUE(ui.messages.empty());

    // A reader that knows only the four sections takes "[Perlido Extras]" for one more line
    // of "[Gerber-In Format]", past its last setting: it and every line after it are ignored.
    // Reading the file without the header line is what such a reader does.
    std::string bytes = test::readFile(path);
    const std::string header = "[Perlido Extras]\r\n";
    bytes.erase(bytes.find(header), header.size());
    AppSettings old;
    EXPECT_TRUE(readSettings(dir.write("Old.INI", bytes), old, ui));
    EXPECT_TRUE(old == plain) << "the extras changed a setting of the four sections";
}

TEST(Settings, ExtrasLinesWithoutAKeyArePassedOver)
{
    TempDir dir;
    ScriptedUi ui;
    AppSettings read;
    readSettings(dir.write("Perlido.INI", crlf({"[Perlido Extras]", "  Key = value", "no equals sign", "=x",
                                                "Empty=", "[Drill Print]", "Title = No"})),
                 read, ui);
    EXPECT_EQ(read.extras, (std::map<std::string, std::string>{{"Key", "value"}, {"Empty", ""}}));
    EXPECT_FALSE(read.drillTitle) << "a known header after the extras starts its section";
}
