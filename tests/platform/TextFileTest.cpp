// Text files: line ends, code page 932 on disk, block boundaries, and writing through a
// temporary file with the run-time's messages.
#include "platform/TextFile.h"

#include "platform/Errors.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace perlido;
using perlido::test::TempDir;
using Lines = std::vector<std::string>;

TEST(TextFile, LineEnds)
{
    TempDir dir;
    struct Case { const char* bytes; Lines lines; } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},                 // a last line without a line end counts
        {"a\nb\n", {"a", "b"}},                 // bare LF
        {"a\r\n\r\n", {"a", ""}},               // an empty line before the end
        {"\r\n", {""}},
        {"a\rb\r\n", {"a\rb"}},                 // a lone CR stays in the text
        {"\x8A\xDB\r\n0.8", {"丸", "0.8"}},     // code page 932 becomes UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(readTextLines(dir.write("t.txt", c.bytes)), c.lines) << c.bytes;
}

TEST(TextFile, LinesAcrossReadBlocks)
{
    // The CR of a CR LF as the last byte of a 64 KiB block, and a line longer than a block.
    TempDir dir;
    const std::string first(64 * 1024 - 1, 'x');
    const std::string second(150000, 'y');
    const std::string path = dir.write("big.txt", first + "\r\n" + second + "\r\nz");
    EXPECT_EQ(readTextLines(path), (Lines{first, second, "z"}));

    // A reader may stop early.
    TextFileReader reader(path);
    std::string line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, first);
}

TEST(TextFile, WritesCodePage932WithCrLfAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string path = dir.file("out.txt");
    writeTextLines(path, {"[Drill Print]", "丸", ""});
    EXPECT_EQ(test::readFile(path), "[Drill Print]\r\n\x8A\xDB\r\n\r\n");
    writeTextLines(path, {"second"});
    EXPECT_EQ(test::readFile(path), "second\r\n");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(TextFile, ReplacingKeepsPermissionsAndRefusesReadOnlyFiles)
{
    TempDir dir;
    const std::string path = dir.write("keep.txt", "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    writeFileReplacing(path, "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    try {
        writeFileReplacing(path, "lost?");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const PerlidoError& e) {
        EXPECT_STREQ(e.what(), kAccessDenied);
        EXPECT_EQ(e.context(), path);
    }
    EXPECT_EQ(test::readFile(path), "new");
    // Read-only files can still be read.
    EXPECT_EQ(readTextLines(path), Lines{"new"});
}

TEST(TextFile, FailuresCarryTheRunTimeMessageAndThePath)
{
    TempDir dir;
    struct Case { std::string path; bool write; const char* message; } cases[] = {
        {dir.file("missing.txt"), false, kFileNotFound},
        {dir.file("no-folder/out.txt"), true, kFileNotFound},
        {dir.path(), false, kAccessDenied},   // a folder is no file
        {dir.path(), true, kAccessDenied},
    };
    for (const auto& c : cases) {
        try {
            if (c.write) writeTextLines(c.path, {"x"});
            else readTextLines(c.path);
            ADD_FAILURE() << c.path;
        } catch (const PerlidoError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.path;
            EXPECT_EQ(e.context(), c.path);
        }
    }
}
