// Cp932: code page 932 (Shift-JIS, Microsoft variant) at the file boundary. Texts are
// UTF-8 in memory; every text file the program reads or writes is code page 932 on disk,
// and the byte counts of fixed fields are those of the code page 932 form.
//
// Bad input never throws and never drops more than the offending character:
// - decoding: a byte that does not start a valid code page 932 character (an unused lead
//   byte, a lead byte without a valid trail byte, a lead byte at the very end) becomes
//   U+FFFD and decoding goes on with the next byte;
// - encoding: a character that code page 932 cannot hold (or a byte that is not valid
//   UTF-8) becomes "?", as Windows writes such characters, and counts as one byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace perlido {

// One conversion handle per direction, for converting many texts in a row (a file's lines)
// without opening a converter for each. Not copyable; cheap to keep for a file's lifetime.
class Cp932Codec {
public:
    Cp932Codec();
    ~Cp932Codec();
    Cp932Codec(const Cp932Codec&) = delete;
    Cp932Codec& operator=(const Cp932Codec&) = delete;

    std::string toUtf8(std::string_view cp932);
    std::string fromUtf8(std::string_view utf8);
    // Bytes of the code page 932 form of a UTF-8 text.
    std::size_t byteLength(std::string_view utf8);
    // The longest leading part of a UTF-8 text whose code page 932 form has at most
    // maxBytes bytes; a character is kept whole or left out, never split.
    std::string cutToBytes(std::string_view utf8, std::size_t maxBytes);

private:
    void* m_toUtf8;    // iconv_t, kept opaque so that callers need not include iconv.h
    void* m_fromUtf8;
};

std::string cp932ToUtf8(std::string_view cp932);
std::string utf8ToCp932(std::string_view utf8);
std::size_t cp932Length(std::string_view utf8);
std::string cutToCp932Bytes(std::string_view utf8, std::size_t maxBytes);

// True for the first byte of a double-byte character (0x81-0x9F, 0xE0-0xFC).
inline bool isCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest leading part of code page 932 bytes of at most maxBytes bytes that does not
// end in the first half of a double-byte character.
std::string_view cp932Prefix(std::string_view cp932, std::size_t maxBytes);

}  // namespace perlido
