// Reading a file as one stream of bytes: every way of taking bytes gives the file's bytes
// in order with the right offsets, whether the file is read block by block on the reader's
// thread or (a big one) read ahead on a thread of its own.
#include "platform/ByteReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace perlido;
using perlido::test::TempDir;

namespace {

// Gerber-like bytes with line breaks, so that line counting has something to count.
std::string someBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, ' ');
    for (char& c : bytes) {
        const std::uint32_t r = random() % 64;
        c = r == 0 ? '\n' : r == 1 ? '\r' : r < 12 ? char('0' + r - 2) : char(random() % 256);
    }
    return bytes;
}

// The line of the byte at end: LF, CR LF and a CR alone each end a line.
long long linesBefore(const std::string& bytes, std::size_t end)
{
    long long line = 1;
    for (std::size_t i = 0; i < end; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n')) ++line;
    return line;
}

}  // namespace

// Each size is read to its end by a random mix of get(), peek() as far as it reaches,
// window() and skip(), with the line of the last byte asked now and then.
TEST(ByteReader, EveryWayOfTakingBytesGivesTheFileInOrder)
{
    const std::size_t ahead = std::size_t(ByteReader::kReadAheadFrom);
    const std::size_t sizes[] = {0, 1, 5000, ahead - 1, ahead, 256 * 1024 * 5 + 1, 256 * 1024 * 9 - 1, 3 * ahead + 12345};
    TempDir dir;
    std::uint32_t seed = 1;
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string bytes = someBytes(size, seed);
        const std::string path = dir.write("f" + std::to_string(size) + ".gbr", bytes);
        std::mt19937 random(seed++);
        ByteReader in(path);
        std::size_t at = 0;
        int linesAsked = 0;
        while (at < size) {
            ASSERT_EQ(in.offset(), at);
            switch (random() % 4) {
            case 0:
                ASSERT_EQ(in.get(), int((unsigned char)bytes[at]));
                ++at;
                break;
            case 1: {
                const std::size_t k = random() % ByteReader::kMaxPeek;
                ASSERT_EQ(in.peek(k), at + k < size ? int((unsigned char)bytes[at + k]) : ByteReader::kEnd);
                break;
            }
            default: {
                std::size_t n = 0;
                const unsigned char* p = in.window(n);
                if (n == 0) {
                    ASSERT_NE(in.peek(), ByteReader::kEnd);  // reads on
                    break;
                }
                ASSERT_LE(at + n, size);
                ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), n), bytes.substr(at, n));
                const std::size_t take = random() % 3 == 0 ? n : std::size_t(random()) % (n + 1);
                in.skip(take);
                at += take;
                break;
            }
            }
            if (at > 0 && random() % 200000 == 0 && linesAsked++ < 3) {
                ASSERT_EQ(in.lineOfLastByte(), linesBefore(bytes, at - 1));
            }
        }
        EXPECT_EQ(in.offset(), size);
        EXPECT_EQ(in.peek(), ByteReader::kEnd);
        EXPECT_EQ(in.get(), ByteReader::kEnd);
        EXPECT_EQ(in.offset(), size);
    }
}

// A reader opened part way into a file starts there: offsets and lines count from the
// file's start, and its size is the whole file's.
TEST(ByteReader, ReaderOpenedPartWayStartsThere)
{
    TempDir dir;
    const std::size_t size = std::size_t(ByteReader::kReadAheadFrom) * 3;
    const std::string bytes = someBytes(size, 11);
    const std::string path = dir.write("part.gbr", bytes);
    for (const std::size_t from : {std::size_t(1), size / 3, size - std::size_t(ByteReader::kReadAheadFrom) - 1, size - 10}) {
        SCOPED_TRACE(from);
        ByteReader in(path, from);
        EXPECT_EQ(in.offset(), from);
        EXPECT_EQ(in.fileSize(), size);
        // Bytes looked up elsewhere in the file leave the reader where it stands.
        char look[100];
        const std::size_t got = in.readAt(size - 60, look, sizeof look);
        EXPECT_TRUE(std::string(look, got) == bytes.substr(size - 60));
        std::string rest;
        for (int c = in.get(); c != ByteReader::kEnd; c = in.get()) rest += char(c);
        EXPECT_TRUE(rest == bytes.substr(from));
        EXPECT_EQ(in.offset(), size);
        EXPECT_EQ(in.lineOfLastByte(), linesBefore(bytes, size - 1));
    }
}

// A reader given up in the middle of a big file (a cancelled job, a failure) ends at once,
// its reading thread with it; so does one given up before its first byte.
TEST(ByteReader, ReaderGivenUpInTheMiddleEnds)
{
    TempDir dir;
    const std::string bytes = someBytes(std::size_t(ByteReader::kReadAheadFrom) * 4, 7);
    const std::string path = dir.write("big.gbr", bytes);
    { ByteReader unread(path); }
    ByteReader in(path);
    for (std::size_t i = 0; i < 600 * 1024; ++i) ASSERT_EQ(in.get(), int((unsigned char)bytes[i]));
    EXPECT_EQ(in.lineOfLastByte(), linesBefore(bytes, 600 * 1024 - 1));
}

// A reader read again from its start gives the same bytes with the same offsets and
// lines, wherever the pass before it stopped: in memory, in a small file and in a big one
// read ahead.
TEST(ByteReader, RewindReadsTheSameBytesAgain)
{
    TempDir dir;
    const std::string small = someBytes(5000, 21), big = someBytes(std::size_t(ByteReader::kReadAheadFrom) * 3, 22);
    const std::string smallPath = dir.write("small.drl", small), bigPath = dir.write("big.drl", big);
    ByteReader inMemory(small.data(), small.size()), inSmall(smallPath), inBig(bigPath);
    struct Case {
        ByteReader& in;
        const std::string& bytes;
    } cases[] = {{inMemory, small}, {inSmall, small}, {inBig, big}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        for (const std::size_t stop : {std::size_t(0), c.bytes.size() / 2, c.bytes.size()}) {
            for (std::size_t i = 0; i < stop; ++i) ASSERT_EQ(c.in.get(), int((unsigned char)c.bytes[i]));
            c.in.rewind();
            EXPECT_EQ(c.in.offset(), 0u);
        }
        std::string again;
        for (int b = c.in.get(); b != ByteReader::kEnd; b = c.in.get()) again += char(b);
        EXPECT_TRUE(again == c.bytes);
        EXPECT_EQ(c.in.lineOfLastByte(), linesBefore(c.bytes, c.bytes.size() - 1));
    }
}

// Lines end at LF, CR LF and a CR alone, as the readers take them, in memory and in a file;
// the line end's own bytes belong to the line they end.
TEST(ByteReader, LinesEndAtCrLfAndCrAlone)
{
    struct Case {
        const char* text;
        std::uint64_t offset;
        long long line;
    } cases[] = {
        {"a\rb\rc", 4, 3}, {"a\r\nb", 3, 2}, {"a\r\nb", 2, 1}, {"a\rb", 1, 1},
        {"a\nb\r\nc\rd", 7, 4}, {"a\r\r\nb", 4, 3}, {"x\r", 1, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string text = c.text;
        ByteReader memory(text.data(), text.size());
        EXPECT_EQ(memory.lineAt(c.offset), c.line) << testing::PrintToString(text) << " at " << c.offset;
        ByteReader file(dir.write("lines.gbr", text));
        EXPECT_EQ(file.lineAt(c.offset), c.line) << testing::PrintToString(text) << " at " << c.offset;
    }
}

TEST(ByteReader, AFolderIsNamedAsAFolder)
{
    TempDir dir;
    try {
        ByteReader in(dir.path());
        ADD_FAILURE();
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), kIsFolder);
        EXPECT_EQ(e.context(), dir.path());
    }
}
