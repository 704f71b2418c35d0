// Code page 932 conversion: round trips of the program's texts, bad input, byte counts
// and cutting without splitting a double-byte character.
#include "platform/Cp932.h"

#include <gtest/gtest.h>

using namespace perlido;

TEST(Cp932, ProgramTextsRoundTripWithKnownBytesAndLengths)
{
    struct Case { const char* utf8; const char* cp932; std::size_t length; } cases[] = {
        {"丸", "\x8A\xDB", 2},
        {"サーマル×", "\x83\x54\x81\x5B\x83\x7D\x83\x8B\x81\x7E", 10},
        {"ｱﾊﾟ", "\xB1\xCA\xDF", 3},          // half-width katakana: one byte each
        {"Macro 123", "Macro 123", 9},
        {"－＋～", "\x81\x7C\x81\x7B\x81\x60", 6},
        {"C:\\pcb~1", "C:\\pcb~1", 8},          // 0x5C and 0x7E stay backslash and tilde
        {"", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
        EXPECT_EQ(cp932Length(c.utf8), c.length) << c.utf8;
    }
    const std::string message = "ｱﾊﾟｰﾁｬﾏｸﾛﾌｧｲﾙの読込みがされませんでした。１／４円弧 ミ  リ";
    EXPECT_EQ(cp932ToUtf8(utf8ToCp932(message)), message);
}

TEST(Cp932, BadInputCostsOneCharacterNotTheText)
{
    // Decoding: unused byte, lead byte with a bad trail byte, lead byte at the end.
    EXPECT_EQ(cp932ToUtf8("\x80" "A"), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(cp932ToUtf8("A\x81\x20" "B"), "A\xEF\xBF\xBD B");
    EXPECT_EQ(cp932ToUtf8("AB\x81"), "AB\xEF\xBF\xBD");
    // Encoding: a character code page 932 lacks and bytes that are not UTF-8 become "?".
    EXPECT_EQ(utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");
    EXPECT_EQ(utf8ToCp932("a\xFF" "b\xE3\x81"), "a?b??");
    EXPECT_EQ(cp932Length("丸\xF0\x9F\x98\x80"), 3u);
}

TEST(Cp932, CuttingKeepsDoubleByteCharactersWhole)
{
    struct Case { const char* utf8; std::size_t max; const char* cut; } cases[] = {
        {"ABCDEFGHIJKLMN丸", 15, "ABCDEFGHIJKLMN"},  // 丸 would need bytes 15 and 16
        {"ABCDEFGHIJKLMN丸", 16, "ABCDEFGHIJKLMN丸"},
        {"楕円ドーナツ楕円ドーナツ", 15, "楕円ドーナツ楕"},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀ", 15, "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ"},
        {"0.1234567890123456789012345", 20, "0.123456789012345678"},
        {"丸", 1, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(cutToCp932Bytes(c.utf8, c.max), c.cut) << c.utf8 << " " << c.max;

    // The same on the encoded bytes.
    EXPECT_EQ(cp932Prefix("ABC\x8A\xDB", 4), "ABC");
    EXPECT_EQ(cp932Prefix("ABC\x8A\xDB", 5), "ABC\x8A\xDB");
    EXPECT_EQ(cp932Prefix("A\xB1\xB2", 2), "A\xB1");
}
