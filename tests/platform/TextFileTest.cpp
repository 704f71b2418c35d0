// Text files: line ends, code page 932 on disk, block boundaries, reading with the
// run-time's messages, and writing through temporary files with our write messages.
#include "platform/TextFile.h"

#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>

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
    // The CR of a CR LF as the last byte of a 64 KiB block, and a line of the longest
    // length taken, which spans two blocks.
    TempDir dir;
    const std::string first(64 * 1024 - 1, 'x');
    const std::string second(TextFileReader::kMaxLineBytes, 'y');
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
        EXPECT_EQ(std::string(e.what()), "ファイルに書き込めません: 読み取り専用です");
        EXPECT_EQ(e.context(), path);
    }
    EXPECT_EQ(test::readFile(path), "new");
    // Read-only files can still be read.
    EXPECT_EQ(readTextLines(path), Lines{"new"});
}

TEST(TextFile, FailuresCarryTheirMessageAndThePath)
{
    TempDir dir;
    struct Case { std::string path; bool write; std::string message; } cases[] = {
        {dir.file("missing.txt"), false, kFileNotFound},
        {dir.path(), false, kIsFolder},   // a folder is no file
        {dir.file("no-folder/out.txt"), true, "ファイルに書き込めません: 保存先のフォルダーが見つかりません"},
        {dir.path(), true, "ファイルに書き込めません: 同じ名前のフォルダーがあります"},
    };
    for (const auto& c : cases) {
        try {
            if (c.write) writeTextLines(c.path, {"x"});
            else readTextLines(c.path);
            ADD_FAILURE() << c.path;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.path;
            EXPECT_EQ(e.context(), c.path);
        }
    }
}

TEST(TextFile, WriteFailuresGiveTheReasonInJapanese)
{
    const struct { int error; const char* message; } cases[] = {
        {ENOSPC, "ファイルに書き込めません: ディスクの空き容量が足りません"},
        {EDQUOT, "ファイルに書き込めません: ディスクの空き容量が足りません"},
        {EACCES, "ファイルに書き込めません: 書き込む権限がありません"},
        {EROFS, "ファイルに書き込めません: 読み取り専用です"},
        {ENOENT, "ファイルに書き込めません: 保存先のフォルダーが見つかりません"},
        {EISDIR, "ファイルに書き込めません: 同じ名前のフォルダーがあります"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeFailureMessage(c.error), c.message) << c.error;
    // An uncommon cause keeps the system's words and its number.
    EXPECT_NE(writeFailureMessage(EXDEV).find("(errno " + std::to_string(EXDEV) + ")"), std::string::npos);
}

// Files replaced together are all written before any is renamed: when one cannot be
// written, every old file stays and no temporary is left behind.
TEST(TextFile, ReplacementOfSeveralFilesIsAllOrNothing)
{
    TempDir dir;
    const std::string first = dir.write("a.apt", "old table");
    const std::string second = dir.write("a.lib", "old library");
    ASSERT_EQ(chmod(second.c_str(), 0444), 0);
    try {
        FileReplacement pair;
        pair.stage(first, "new table");
        pair.stage(second, "new library");
        pair.commit();
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const PerlidoError& e) {
        EXPECT_EQ(e.context(), second);
    }
    EXPECT_EQ(test::readFile(first), "old table");
    EXPECT_EQ(test::readFile(second), "old library");
    {
        FileReplacement dropped;  // staged but never committed
        dropped.stage(first, "never");
    }
    EXPECT_EQ(test::readFile(first), "old table");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 2u) << "temporaries left behind";

    ASSERT_EQ(chmod(second.c_str(), 0644), 0);
    FileReplacement pair;
    pair.stage(first, "new table");
    pair.stage(second, "new library");
    pair.commit();
    EXPECT_EQ(test::readFile(first), "new table");
    EXPECT_EQ(test::readFile(second), "new library");
}

// When a later file of the pair cannot be put in place after an earlier one was (here a
// folder has taken the library's name since it was written), the earlier file gets its
// old content back, a file that did not exist before is removed again, and nothing of ours
// is left behind.
TEST(TextFile, APairWhoseSecondRenameFailsIsRolledBack)
{
    for (const bool tableExisted : {true, false}) {
        TempDir dir;
        const std::string table = dir.file("a.apt");
        if (tableExisted) dir.write("a.apt", "old table");
        const std::string library = dir.write("a.lib", "old library");
        FileReplacement pair;
        pair.stage(table, "new table");
        pair.stage(library, "new library");
        std::filesystem::remove(library);
        std::filesystem::create_directory(library);
        dir.write("a.lib/keep", "x");
        try {
            pair.commit();
            ADD_FAILURE() << "a folder was replaced";
        } catch (const PerlidoError& e) {
            EXPECT_EQ(e.context(), library);
        }
        if (tableExisted) EXPECT_EQ(test::readFile(table), "old table");
        else EXPECT_FALSE(std::filesystem::exists(table));
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected =
            tableExisted ? std::vector<std::string>{"a.apt", "a.lib"} : std::vector<std::string>{"a.lib"};
        EXPECT_EQ(names, expected);
    }
}

// A killed write leaves its temporary; the next write of that file removes it once it is
// stale, and leaves recent ones (a write going on) and other files alone.
TEST(TextFile, AWriteRemovesStaleTemporariesOfItsFile)
{
    TempDir dir;
    const std::string stale = dir.write(".t.apt.0badc0de.tmp", "killed");
    const std::string recent = dir.write(".t.apt.12345678.tmp", "writing");
    const std::string otherFile = dir.write(".u.apt.0badc0de.tmp", "another file's");
    const std::string notOurs = dir.write(".t.apt.backup.tmp", "someone's");
    const std::time_t old = std::time(nullptr) - kStaleTemporarySeconds - 60;
    for (const std::string& path : {stale, otherFile, notOurs}) {
        struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    writeFileReplacing(dir.file("t.apt"), "table");
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(recent));
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
    EXPECT_EQ(test::readFile(dir.file("t.apt")), "table");
}

// A line beyond the longest the program takes (a file of NUL bytes, a binary file) is
// refused with its file and line, whether its end is near or never comes; a line of just
// that length is read.
TEST(TextFile, ALineTooLongIsRefusedWithItsLine)
{
    const std::size_t max = TextFileReader::kMaxLineBytes;
    struct Case {
        const char* name;
        std::string bytes;
        long long line;  // 0: read in full
    } cases[] = {
        {"NUL bytes without a line end", std::string(3 * max, '\0'), 1},
        {"a long third line", "a\r\nb\r\n" + std::string(max + 1, 'x') + "\r\nc\r\n", 3},
        {"a line of just the longest length", std::string(max, 'x') + "\r\n" + std::string(max, 'y'), 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.write("Perlido.INI", c.bytes);
        try {
            const Lines lines = readTextLines(path);
            EXPECT_EQ(c.line, 0) << c.name;
            EXPECT_EQ(lines.size(), 2u) << c.name;
        } catch (const PerlidoError& e) {
            EXPECT_EQ(std::string(e.what()), kLineTooLong) << c.name;
            EXPECT_EQ(e.context(), path) << c.name;
            EXPECT_EQ(e.line(), c.line) << c.name;
        }
    }
}
