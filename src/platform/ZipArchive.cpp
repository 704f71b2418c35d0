// ZipArchive: checked unpacking of zip archives with libzip.
#include "platform/ZipArchive.h"

#include "platform/Errors.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace perlido {

namespace {

// Closes with zip_discard, which frees the handle without writing anything back to the archive;
// the archive is opened read-only anyway.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Marked [[noreturn]] so each check can end its path with this call; the archive path goes with
// the message as the error's context.
[[noreturn]] void refuse(const std::string& message, const std::string& zipPath)
{
    throw PerlidoError(message, zipPath);
}

// A member name that stays inside the archive: relative, no ".." step, no "\" (which
// some unpackers take for a folder separator), no control characters.
bool staysInside(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    if (name.size() > 1 && name[1] == ':') return false;  // "C:..."
    std::size_t start = 0;
    // Walks the slash-separated segments, including the empty one after a trailing slash. The loop
    // runs while start is at most size so the last segment is seen: "a/../b" fails at its second
    // segment, while "a/..b" passes because that segment has three characters.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool isLink(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    // Attributes that cannot be read count as no link. Only entries made on Unix are tested: their
    // upper 16 bits hold the st_mode, whose file type field is compared with S_IFLNK.
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

void makeFolders(const std::string& folder, const std::string& name)
{
    std::size_t at = 0;
    // Creates every prefix that ends at a slash, shortest first, so "a/b/c.txt" makes folder/a and
    // then folder/a/b; a folder that already exists is accepted.
    while ((at = name.find('/', at)) != std::string::npos) {
        const std::string part = folder + "/" + name.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throwWriteError(part, errno);
        ++at;
    }
}

}  // namespace

std::vector<std::string> unpackZip(const std::string& zipPath, const std::string& folder, std::uint64_t limit)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        if (error == ZIP_ER_NOENT) throwFileError(zipPath, ENOENT);
        // Open and read failures carry the system errno, or EIO when errno is zero; every other
        // libzip error counts as a damaged archive.
        if (error == ZIP_ER_OPEN || error == ZIP_ER_READ) throwFileError(zipPath, errno ? errno : EIO);
        refuse(kArchiveBroken, zipPath);
    }

    // Every member is checked before anything is written.
    struct Member {
        zip_uint64_t index;
        std::string name;
        zip_uint64_t size;
    };
    std::vector<Member> members;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // A member whose stat fails or gives no name refuses the whole archive before any file
        // exists.
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            refuse(kArchiveBroken, zipPath);
        const std::string name = st.name;
        if (!staysInside(name)) refuse(kArchiveEscape + name, zipPath);
        if (isLink(zip.get(), zip_uint64_t(i))) refuse(kArchiveLink + name, zipPath);
        // Folder entries are still checked for escape and links above, but they are never written;
        // a folder with no files under it is not created.
        if (name.back() == '/') continue;  // a folder: made with its files
        // An unknown size counts as zero, so any byte such a member yields later exceeds its
        // stated size and refuses the archive.
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        total += size;
        // Testing size on its own catches one huge stated size even if adding it wrapped total.
        // With the 1 GB limit, two members of 600 MB each pass singly, but their 1.2 GB total
        // refuses the archive before anything is written.
        if (size > limit || total > limit) refuse(kArchiveTooBig, zipPath);
        members.push_back({zip_uint64_t(i), name, size});
    }

    std::vector<std::string> names;
    std::uint64_t written = 0;
    std::vector<char> buffer(64 * 1024);
    for (const Member& m : members) {
        makeFolders(folder, m.name);
        const std::string target = folder + "/" + m.name;
        std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip.get(), m.index, 0));
        if (!in) refuse(kArchiveBroken, zipPath);
        // O_EXCL and O_NOFOLLOW keep an existing file or link at the target from being overwritten
        // or followed; each file is made with mode 0600.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // On continue, the duplicate's stream is closed by its unique_ptr, and its name is not
            // returned.
            if (errno == EEXIST) continue;  // a name given twice: the first one stands
            throwWriteError(target, errno);
        }
        std::uint64_t memberBytes = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                ::close(fd);
                refuse(kArchiveBroken, zipPath);
            }
            if (n == 0) break;
            memberBytes += std::uint64_t(n);
            written += std::uint64_t(n);
            // The sizes the archive states are not trusted: what really unpacks counts.
            if (memberBytes > m.size || written > limit) {
                ::close(fd);
                refuse(written > limit ? kArchiveTooBig : kArchiveBroken, zipPath);
            }
            const char* p = buffer.data();
            std::size_t left = std::size_t(n);
            while (left > 0) {
                const ssize_t w = ::write(fd, p, left);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    const int e = errno;
                    ::close(fd);
                    throwWriteError(target, e);
                }
                p += w;
                left -= std::size_t(w);
            }
        }
        ::close(fd);
        // Catches a member shorter than stated: a member stated as 100 bytes that unpacks to 80 is
        // refused after those 80 are written.
        if (memberBytes != m.size) refuse(kArchiveBroken, zipPath);
        names.push_back(m.name);
    }
    return names;
}

PrivateFolder::PrivateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set and non-empty; mkdtemp replaces the six X's with a unique
    // suffix and makes the folder with mode 0700.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/perlido-package-XXXXXX";
    if (!::mkdtemp(pattern.data())) throwWriteError(pattern, errno);
    m_path = pattern;
}

PrivateFolder::~PrivateFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing; a failed removal goes
    // unreported.
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace perlido
