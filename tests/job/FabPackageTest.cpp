// Board packages: the files found in a folder, a zip archive or beside a job file, their
// functions and their order, the tabs filled from them, and archives that are refused.
#include "app/PackageTabs.h"
#include "app/PrintCommand.h"
#include "drill/DrillTab.h"
#include "job/FabPackage.h"
#include "job/GerberTab.h"
#include "platform/Errors.h"
#include "platform/ZipArchive.h"
#include "TestSupport.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

using namespace perlido;
using namespace perlido::test;
namespace fs = std::filesystem;

namespace {

// One archive member for writeZip; when link is set, data is written as the member's content and
// the member is marked as a Unix symbolic link, so that content reads as the link's target.
struct ZipEntry {
    std::string name;
    std::string data;
    bool link = false;
};

// Writes a zip archive of the entries (a link's data is its target).
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntry& e : entries) {
        // zip_source_buffer is given 1 as its last argument, so libzip frees the buffer itself
        // with free(): it must come from malloc, not from the std::string. The extra byte keeps
        // the allocation non-zero for an empty member.
        char* copy = static_cast<char*>(std::malloc(e.data.size() + 1));
        std::memcpy(copy, e.data.data(), e.data.size());
        zip_source_t* source = zip_source_buffer(zip, copy, e.data.size(), 1);
        // The returned index is what the link attributes below are set on; a negative index means
        // the member was not added.
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << e.name;
        // Unix mode bits sit in the upper 16 bits of the external attributes; S_IFLNK with 0777
        // makes an unpacker see a symbolic link.
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive reaches the disk only at zip_close, which also frees the buffers handed over
    // above. A failing ASSERT here returns from writeZip only; the calling test carries on.
    ASSERT_EQ(zip_close(zip), 0);
}

// A file that cannot be opened gives an empty string.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string packageFixture(const std::string& name) { return fixture("packages/" + name); }

// The package's Gerber files as "short name:source" in their order.
std::vector<std::string> layers(const FabPackage& package)
{
    // Each entry reads e.g. "F.Cu:X2": the layer's short name when its function is known, else its
    // file name, then where the function came from.
    std::vector<std::string> out;
    for (const PackageMember& m : package.gerberFiles())
        out.push_back((m.function.known() ? m.function.shortName() : m.fileName()) + ":" + sourceText(m.source));
    return out;
}

}  // namespace

TEST(FabPackage, KiCadZipWithJobFileIsLaidOutFromTopToBottom)
{
    TempDir dir;
    std::vector<ZipEntry> entries;
    // directory_iterator lists files in no fixed order, so the archive's order varies; the
    // expected layer order below is the package's own.
    for (const auto& f : fs::directory_iterator(packageFixture("kicad-board")))
        entries.push_back({"gerbers/" + f.path().filename().string(), readAll(f.path().string())});
    const std::string zipPath = dir.file("board.zip");
    writeZip(zipPath, entries);

    // Filled inside the block so the path can be checked after the package's destructor has run.
    std::string unpackedTo;
    {
        FabPackage package(zipPath);
        EXPECT_EQ(package.name(), "board");
        EXPECT_EQ(layers(package),
                  (std::vector<std::string>{"F.Paste:ジョブファイル", "F.Silkscreen:X2", "F.Mask:X2", "F.Cu:X2",
                                            "B.Cu:X2", "B.Mask:X2", "Edge.Cuts:X2"}));
        // KiCad 5's attributes in comments are read as X2 ones, polarity included.
        EXPECT_TRUE(package.gerberFiles()[2].function.negative);
        EXPECT_FALSE(package.gerberFiles()[3].function.negative);
        EXPECT_EQ(package.gerberFiles()[3].pageName(), "F.Cu (Copper,L1,Top) board-F_Cu.gbr");
        ASSERT_EQ(package.drillFiles().size(), 2u);
        EXPECT_EQ(package.drillFiles()[1].pageName(), "Drill PTH (Plated,1,2,PTH) board-PTH.drl");
        // 3 is F.Cu's place in gerberFiles(), the copper layer the plated drill file belongs to.
        EXPECT_EQ(package.copperFor(package.drillFiles()[1]), 3);
        EXPECT_EQ(package.ignoredFiles(), std::vector<std::string>{"gerbers/README.txt"});
        unpackedTo = package.gerberFiles()[0].path;
        EXPECT_TRUE(fs::exists(unpackedTo));
        // rfind(..., 0) is a prefix test: the unpacked path must not start with the test's folder.
        EXPECT_EQ(unpackedTo.rfind(dir.path(), 0), std::string::npos) << "unpacked into a private folder";
    }
    // A member sits at <folder>/gerbers/<name>, so two parent_path() steps reach the package's
    // private folder.
    EXPECT_FALSE(fs::exists(fs::path(unpackedTo).parent_path().parent_path())) << "removed with the package";
}

TEST(FabPackage, FoldersWithoutAttributesAreNamedByTheirTool)
{
    struct Case {
        const char* folder;
        std::vector<std::string> layers;
        std::size_t drills;
    };
    const Case cases[] = {
        {"altium-board",
         {"F.Silkscreen:ファイル名", "F.Mask:ファイル名", "F.Cu:ファイル名", "B.Cu:ファイル名", "B.Mask:ファイル名",
          "Edge.Cuts:ファイル名"},
         1},
        {"eagle-board",
         {"F.Silkscreen:ファイル名", "F.Mask:ファイル名", "F.Cu:ファイル名", "B.Cu:ファイル名", "B.Mask:ファイル名"},
         1},
    };
    for (const Case& c : cases) {
        FabPackage package(packageFixture(c.folder));
        EXPECT_EQ(layers(package), c.layers) << c.folder;
        ASSERT_EQ(package.drillFiles().size(), c.drills) << c.folder;
        // Safe to index [0] only because the ASSERT above has checked the count, which is 1 in
        // both cases.
        EXPECT_EQ(package.drillFiles()[0].function.shortName(), "Drill PTH") << c.folder;
        EXPECT_TRUE(package.ignoredFiles().empty()) << c.folder;
    }
}

TEST(FabPackage, JobFileOpensItsFolder)
{
    FabPackage package(packageFixture("kicad-board/board-job.gbrjob"));
    EXPECT_EQ(package.gerberFiles().size(), 7u);
    EXPECT_EQ(package.gerberFiles()[0].source, FunctionSource::JobFile);
}

TEST(FabPackage, FunctionsFromNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"board-In1_Cu.gbr", "Copper,L2,Inr"}, {"board.G2", "Copper,L3,Inr"},   {"TOP.art", "Copper,L1,Top"},
        {"board-B_SilkS.gbo", "Legend,Bot"},   {"board.GM1", "Profile,NP"},      {"board-NPTH.drl", "NonPlated,NPTH"},
    };
    for (const auto& [name, attribute] : cases) {
        const std::optional<LayerFunction> f = functionFromName(name);
        ASSERT_TRUE(f) << name;
        EXPECT_EQ(f->attribute, attribute) << name;
    }
    // A name with no known layer or drill pattern gives an empty optional.
    EXPECT_FALSE(functionFromName("notes.pdf"));
}

TEST(FabPackage, ContentDecidesWhatAFileIs)
{
    GerberFormat format;
    // format is an out parameter, written when the text is Gerber; the drill and other cases check
    // only the kind.
    EXPECT_EQ(classifyText("G04 plotted*\nD10*\nX1000Y1000D03*\nM02*\n", format), MemberKind::Gerber);
    EXPECT_EQ(format, GerberFormat::RS274D);
    EXPECT_EQ(classifyText("%FSLAX24Y24*%\n%MOIN*%\n", format), MemberKind::Gerber);
    EXPECT_EQ(format, GerberFormat::RS274X);
    EXPECT_EQ(classifyText("; drill\nT01C0.80\nT01\nX100Y100\nM30\n", format), MemberKind::Drill);
    EXPECT_EQ(classifyText("Board rev 1.0 - send to fab\n", format), MemberKind::Other);
}

TEST(FabPackage, HostileArchivesAreRefusedAndTouchNothingOutside)
{
    TempDir dir;
    // 2 MiB of one repeated byte compresses to very little, so the archive stays small while its
    // member is larger than the 1 MiB passed to unpackZip below.
    const std::string big(2 * 1024 * 1024, '0');
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        const char* message;
    };
    const Case cases[] = {
        {"escape", {{"a.gbr", "%FSLAX24Y24*%"}, {"../escaped.txt", "x"}}, kArchiveEscape},
        {"absolute", {{"/tmp/escaped.txt", "x"}}, kArchiveEscape},
        {"link", {{"a.gbr", "%FSLAX24Y24*%"}, {"link.gbr", "/etc/passwd", true}}, kArchiveLink},
        {"bomb", {{"big.gbr", big}}, kArchiveTooBig},
    };
    for (const Case& c : cases) {
        const std::string zipPath = dir.file(std::string(c.what) + ".zip");
        writeZip(zipPath, c.entries);
        const std::string into = dir.file(std::string(c.what) + "-out");
        fs::create_directory(into);
        try {
            // 1024 * 1024 is below the 2 MiB member of the "bomb" case, so that case is refused as
            // too big.
            unpackZip(zipPath, into, 1024 * 1024);
            ADD_FAILURE() << c.what << " was unpacked";
        } catch (const PerlidoError& e) {
            // Only the start of the message is compared; text may follow it.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
            EXPECT_EQ(e.context(), zipPath);
        }
        // In the "escape" case a.gbr is a harmless first member, yet it too must not be written.
        EXPECT_TRUE(fs::is_empty(into)) << c.what << ": nothing is written before every member is checked";
    }
    // "../escaped.txt" unpacked under dir/escape-out would land at dir/escaped.txt.
    EXPECT_FALSE(fs::exists(dir.file("escaped.txt")));

    // An archive cut short.
    const std::string whole = dir.file("whole.zip");
    // The 5000-byte first member makes the archive long enough that cutting it in half loses the
    // second member and the zip's central directory at its end.
    writeZip(whole, {{"a.gbr", std::string(5000, 'X')}, {"b.gbr", "%FSLAX24Y24*%"}});
    const std::string bytes = readAll(whole);
    std::ofstream(dir.file("cut.zip"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // The inner catch checks the exact message and rethrows, so EXPECT_THROW still sees the
    // PerlidoError.
    EXPECT_THROW(
        {
            try {
                FabPackage package(dir.file("cut.zip"));
            } catch (const PerlidoError& e) {
                EXPECT_STREQ(e.what(), kArchiveBroken);
                throw;
            }
        },
        PerlidoError);
}

TEST(PackageTabs, FillsRowsOptionsAndDrillComposition)
{
    FabPackage package(packageFixture("kicad-board"));
    PackageLayout layout = defaultLayout(package);
    layout.mirrorBottom = true;
    layout.composeDrills = true;
    // With the paste layer unticked the remaining six layers fill rows 1 to 6 (silkscreen 1, mask
    // 2, F.Cu 3, B.Cu 4, B.Mask 5, outline 6), and row 7 stays empty.
    layout.gerberTaken[0] = false;  // the paste layer unticked
    GerberTab gerber;
    DrillTab drill;
    EXPECT_EQ(fillTabsFromPackage(package, layout, gerber, drill), 0);
    EXPECT_EQ(gerber.cell(1, GerberTab::ColFileName), "board-F_SilkS.gto");
    EXPECT_EQ(gerber.cell(3, GerberTab::ColFileName), "board-F_Cu.gbr");
    EXPECT_EQ(gerber.pageNames[3], "F.Cu (Copper,L1,Top) board-F_Cu.gbr");
    EXPECT_EQ(gerber.pageLabels[3], "F.Cu");
    EXPECT_EQ(gerber.cell(2, GerberTab::ColPolarity), GerberTab::kNegative);  // F.Mask
    EXPECT_EQ(gerber.cell(2, GerberTab::ColMirror), "");
    EXPECT_EQ(gerber.cell(4, GerberTab::ColMirror), GerberTab::kYes);  // B.Cu
    EXPECT_EQ(gerber.cell(5, GerberTab::ColMirror), GerberTab::kYes);  // B.Mask
    // mirrorBottom mirrors the bottom copper and mask but not the outline.
    EXPECT_EQ(gerber.cell(6, GerberTab::ColMirror), "");               // the outline
    EXPECT_TRUE(gerber.paths[7].empty());
    EXPECT_EQ(gerber.formatChoice, FormatChoice::Auto);
    EXPECT_EQ(gerber.jobName, "kicad-board");
    ASSERT_EQ(drill.drillFiles.size(), 2u);
    // The plated drill file (drill row 1) is composed with the F.Cu row's path.
    EXPECT_EQ(drill.compositionList[1], gerber.paths[3]);
    EXPECT_EQ(drill.pageLabels[0], "Drill NPTH");

    // Without the choices: nothing mirrored, nothing composed.
    fillTabsFromPackage(package, defaultLayout(package), gerber, drill);
    EXPECT_EQ(gerber.cell(5, GerberTab::ColMirror), "");
    EXPECT_TRUE(drill.compositionList[1].empty());
}

TEST(PackageTabs, PerFileOptionsNameRowsByPathNameOrLayer)
{
    GerberTab tab;
    std::array<std::string, 15> files{"/b/top.gbr", "/b/bottom.gbr", "/b/outline.gbr"};
    // The three files go into rows 1 to 3: top, bottom, outline.
    tab.setFiles(files, 3);
    tab.pageLabels[2] = "B.Cu";
    // Options name a row by full path, by file name or by page label; "B.Cu" finds row 2 through
    // the label set above.
    const std::vector<FileOption> options = {
        {FileOption::Kind::Mirror, "B.Cu", ""},
        {FileOption::Kind::Negative, "top.gbr", ""},
        {FileOption::Kind::Colour, "/b/outline.gbr", "#FF0000"},
        {FileOption::Kind::Add, "top.gbr", "outline.gbr"},
        {FileOption::Kind::Subtract, "top.gbr", "B.Cu"},
    };
    EXPECT_EQ(applyFileOptions(options, tab), "");
    EXPECT_EQ(tab.cell(2, GerberTab::ColMirror), GerberTab::kYes);
    EXPECT_EQ(tab.cell(1, GerberTab::ColPolarity), GerberTab::kNegative);
    // "#FF0000" is stored with red in the low byte, so pure red reads as 0x0000FF.
    EXPECT_EQ(tab.rowColours[3], 0x0000FFu);
    EXPECT_EQ(tab.cell(1, GerberTab::ColSign1), GerberTab::kPlus);
    // Members are written as row numbers with a leading space: outline is row 3, and B.Cu (row 2)
    // is subtracted below.
    EXPECT_EQ(tab.cell(1, GerberTab::ColMember1), " 3");
    EXPECT_EQ(tab.cell(1, GerberTab::ColSign2), GerberTab::kMinus);
    EXPECT_EQ(tab.cell(1, GerberTab::ColMember2), " 2");
    // A name matching no row is not applied; applyFileOptions returns a message naming it instead
    // of an empty string.
    EXPECT_EQ(applyFileOptions({{FileOption::Kind::Mirror, "nothere.gbr", ""}}, tab),
              "nothere.gbr はこのジョブのファイルではありません");
}
