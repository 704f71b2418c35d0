// Cp932: glibc iconv ("CP932") with character-by-character recovery from bad input.
#include "platform/Cp932.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace perlido {

namespace {

constexpr const char* kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

iconv_t handle(void* h) { return static_cast<iconv_t>(h); }

void* openIconv(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    // Without the converter no text file can be read or written; say so plainly.
    if (cd == reinterpret_cast<iconv_t>(-1)) throw PerlidoError("文字コード変換 (CP932) を開けません");
    return cd;
}

// Length of the UTF-8 sequence starting at s[0] when it is well formed, else 1, so that a
// bad byte costs one replacement and the rest of the text still converts.
std::size_t utf8SequenceLength(std::string_view s)
{
    const auto b = static_cast<unsigned char>(s[0]);
    std::size_t n;
    if (b < 0x80) return 1;
    else if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3;
    else if (b >= 0xF0 && b <= 0xF4) n = 4;
    else return 1;
    if (s.size() < n) return 1;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 1;
    return n;
}

// Runs one conversion over the whole input; onBad is called at every byte position that
// iconv refuses (invalid, unmappable or cut-off input) and returns how many bytes to skip
// after appending its own substitute.
template <typename OnBad>
std::string convert(iconv_t cd, std::string_view input, OnBad onBad)
{
    std::string out;
    out.reserve(input.size() * 2);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char* in = const_cast<char*>(input.data());      // iconv's signature is not const-correct
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (true) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, inLeft ? &in : nullptr, &inLeft, &outPtr, &outLeft);
        const int err = errno;
        out.append(buffer, std::size_t(outPtr - buffer));
        if (r != std::size_t(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (err == E2BIG) continue;
        // EILSEQ or EINVAL (or anything unexpected): substitute and step over the bad part.
        const std::size_t skip = std::min(inLeft, std::max<std::size_t>(1, onBad(std::string_view(in, inLeft), out)));
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (inLeft == 0) break;
    }
    return out;
}

}  // namespace

Cp932Codec::Cp932Codec()
    : m_toUtf8(openIconv("UTF-8", "CP932")), m_fromUtf8(nullptr)
{
    try {
        m_fromUtf8 = openIconv("CP932", "UTF-8");
    } catch (...) {
        iconv_close(handle(m_toUtf8));
        throw;
    }
}

Cp932Codec::~Cp932Codec()
{
    iconv_close(handle(m_toUtf8));
    iconv_close(handle(m_fromUtf8));
}

std::string Cp932Codec::toUtf8(std::string_view cp932)
{
    return convert(handle(m_toUtf8), cp932, [](std::string_view, std::string& out) {
        out += kReplacementUtf8;
        return std::size_t(1);
    });
}

std::string Cp932Codec::fromUtf8(std::string_view utf8)
{
    return convert(handle(m_fromUtf8), utf8, [](std::string_view rest, std::string& out) {
        out += '?';
        return utf8SequenceLength(rest);
    });
}

std::size_t Cp932Codec::byteLength(std::string_view utf8) { return fromUtf8(utf8).size(); }

std::string Cp932Codec::cutToBytes(std::string_view utf8, std::size_t maxBytes)
{
    std::size_t bytes = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t n = utf8SequenceLength(utf8.substr(pos));
        const std::size_t width = fromUtf8(utf8.substr(pos, n)).size();
        if (bytes + width > maxBytes) break;
        bytes += width;
        pos += n;
    }
    return std::string(utf8.substr(0, pos));
}

std::string cp932ToUtf8(std::string_view cp932)
{
    Cp932Codec codec;
    return codec.toUtf8(cp932);
}

std::string utf8ToCp932(std::string_view utf8)
{
    Cp932Codec codec;
    return codec.fromUtf8(utf8);
}

std::size_t cp932Length(std::string_view utf8)
{
    Cp932Codec codec;
    return codec.byteLength(utf8);
}

std::string cutToCp932Bytes(std::string_view utf8, std::size_t maxBytes)
{
    Cp932Codec codec;
    return codec.cutToBytes(utf8, maxBytes);
}

std::string_view cp932Prefix(std::string_view cp932, std::size_t maxBytes)
{
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        const std::size_t width = isCp932LeadByte(static_cast<unsigned char>(cp932[pos])) ? 2 : 1;
        if (pos + width > maxBytes) break;
        pos += width;
    }
    return cp932.substr(0, std::min(pos, cp932.size()));
}

}  // namespace perlido
