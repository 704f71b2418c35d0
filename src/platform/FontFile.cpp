// FontFile: the table directory of a mapped TrueType file, and the file of a family from
// fontconfig.
#include "platform/FontFile.h"

#include "platform/TrueTypeSubset.h"

#include <fontconfig/fontconfig.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perlido {

namespace {

// Font files store integers big-endian; each byte is made unsigned before shifting, so a byte of
// 0x80 or more does not sign-extend into the result.
std::uint32_t be32(const char* p)
{
    return std::uint32_t(std::uint8_t(p[0])) << 24 | std::uint32_t(std::uint8_t(p[1])) << 16 |
           std::uint32_t(std::uint8_t(p[2])) << 8 | std::uint32_t(std::uint8_t(p[3]));
}

std::uint32_t be16(const char* p) { return std::uint32_t(std::uint8_t(p[0])) << 8 | std::uint8_t(p[1]); }

}  // namespace

std::unique_ptr<FontFile> FontFile::open(const std::string& path, int index)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; such a path is then turned
    // away by the regular-file check, as is any file under 12 bytes, too short for a directory
    // header.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    void* data = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 12)
        data = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    // The mapping outlives the descriptor closed above; from here the FontFile owns it, so when
    // the directory read fails the destructor unmaps it.
    std::unique_ptr<FontFile> file(new FontFile(static_cast<const char*>(data), std::size_t(st.st_size)));
    if (!file->readDirectory(index)) return nullptr;
    return file;
}

FontFile::~FontFile() { ::munmap(const_cast<char*>(m_data), m_size); }

bool FontFile::readDirectory(int index)
{
    std::size_t base = 0;
    // A collection starts with "ttcf", has its face count at byte 8 and one 4-byte offset per face
    // from byte 12; index picks one of them, and a single face accepts only index 0.
    if (be32(m_data) == fontTag("ttcf")) {
        const std::uint32_t faces = be32(m_data + 8);
        if (index < 0 || std::uint32_t(index) >= faces || 12 + 4 * std::size_t(index) + 4 > m_size) return false;
        base = be32(m_data + 12 + 4 * index);
    } else if (index != 0) {
        return false;
    }
    if (base + 12 > m_size) return false;
    const std::size_t count = be16(m_data + base + 4);
    // Each table record is 16 bytes: tag, checksum, offset from the start of the file, length.
    // Offset and length are summed in 64 bits so a huge length cannot wrap past the size check; a
    // later record with the same tag replaces an earlier one.
    if (base + 12 + 16 * count > m_size) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const char* record = m_data + base + 12 + 16 * i;
        const std::uint64_t offset = be32(record + 8), length = be32(record + 12);
        if (offset + length > m_size) return false;
        m_tables[be32(record)] = std::string_view(m_data + offset, std::size_t(length));
    }
    return true;
}

std::string_view FontFile::table(std::uint32_t tag) const
{
    const auto found = m_tables.find(tag);
    return found == m_tables.end() ? std::string_view() : found->second;
}

std::string systemFontFile(const std::string& family, const std::string& style, int& index)
{
    std::string path;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return path;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (!style.empty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        int face = 0;
        // index is written only when a file is found; when there is none the caller's value is
        // left as it was.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            path = reinterpret_cast<const char*>(file);
            index = FcPatternGetInteger(match, FC_INDEX, 0, &face) == FcResultMatch ? face : 0;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace perlido
