// FontFile: the tables of a mapped font file, and files that do not hold together.
#include "platform/FontFile.h"
#include "platform/TrueTypeSubset.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace perlido;

namespace {

std::string be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A font of one table "head" of 54 bytes, at offset 28.
std::string oneTableFont(std::uint32_t length)
{
    std::string font = be32(0x00010000) + std::string("\0\1\0\0\0\0\0\0", 8);
    font += "head" + be32(0) + be32(28) + be32(length);
    font += std::string(54, 'h');
    return font;
}

}  // namespace

TEST(FontFile, TablesAreReadInPlaceAndABrokenDirectoryIsRefused)
{
    test::TempDir dir;
    const std::string good = dir.write("good.ttf", oneTableFont(54));
    const std::string longTable = dir.write("long.ttf", oneTableFont(55));  // runs past the end of the file
    const std::string shortFile = dir.write("short.ttf", std::string("\0\1\0", 3));
    const auto font = FontFile::open(good, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->table(fontTag("head")), std::string(54, 'h'));
    EXPECT_TRUE(font->table(fontTag("glyf")).empty());
    EXPECT_FALSE(FontFile::open(good, 1)) << "a plain font has one face";
    EXPECT_FALSE(FontFile::open(longTable, 0));
    EXPECT_FALSE(FontFile::open(shortFile, 0));
    EXPECT_FALSE(FontFile::open(dir.path(), 0)) << "a folder";
    EXPECT_FALSE(FontFile::open(dir.path() + "/missing.ttf", 0));
}

// The page text's face, as the system's font configuration names it: a TrueType file whose
// glyph outlines are there to embed.
TEST(FontFile, TheSystemNamesTheFileOfTheJapaneseFace)
{
    int index = -1;
    const std::string path = systemFontFile("IPAPGothic", "Regular", index);
    ASSERT_FALSE(path.empty());
    const auto font = FontFile::open(path, index);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->table(fontTag("head")).size(), 54u);
    EXPECT_FALSE(font->table(fontTag("glyf")).empty());
    EXPECT_FALSE(font->table(fontTag("loca")).empty());
}
