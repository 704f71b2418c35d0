// FuzzSupport: what the fuzz targets share: a private folder for the files an input is cut
// into (the readers under test open files by path; in memory where the system offers it), the aperture table with every standard
// shape that the Gerber targets draw with, and the input format chosen by a mode byte.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <dirent.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace perlido::fuzz {

// The folder the scratch folder is made in: TMPDIR, else /dev/shm when it is a memory file
// system (the targets that save a file, a parameter file or Perlido.INI, flush it to disk
// for every input, which costs nothing there), else /tmp.
inline std::string scratchBase()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp) return tmp;
    struct statfs fs;
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// The scratch folder's path, in storage that outlives every static object (the folder is
// removed at exit, after them).
inline char* scratchPath()
{
    static char path[4096];
    return path;
}

// Removes the scratch folder and every file in it.
inline void removeScratchFolder()
{
    const char* folder = scratchPath();
    if (DIR* dir = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") ::unlink((std::string(folder) + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder);
}

// A folder of this process's own, made once, reused for every input and removed with its
// files when the process exits.
inline std::string scratchFolder()
{
    static const bool made = [] {
        const std::string pattern = scratchBase() + "/perlido-fuzz-XXXXXX";
        if (pattern.size() >= 4096) std::abort();
        std::snprintf(scratchPath(), 4096, "%s", pattern.c_str());
        if (!::mkdtemp(scratchPath())) std::abort();
        std::atexit(removeScratchFolder);
        return true;
    }();
    (void)made;
    return scratchPath();
}

// Writes bytes to name in the scratch folder and returns its path.
inline std::string scratchFile(const std::string& name, std::string_view bytes)
{
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// The parts of an input separated by NUL bytes (a part may be empty); at most maxParts,
// the last taking the rest.
inline std::vector<std::string_view> splitInput(const std::uint8_t* data, std::size_t size, std::size_t maxParts)
{
    std::vector<std::string_view> parts;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = all.find('\0', start);
        if (at == std::string_view::npos) break;
        parts.push_back(all.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(all.substr(start));
    return parts;
}

// An aperture table as a new one is, for one input. The table's rows take about 150 KB, which
// the sanitizer's allocator maps and unmaps on every construction: a page fault per page, as
// much system time as the input's own work. One table kept for the process and set back from
// an untouched copy reuses its memory.
inline ApertureTable& freshTable()
{
    static const ApertureTable untouched;
    static ApertureTable table;
    table = untouched;
    return table;
}

// The Gerber input format from the low five bits of a mode byte.
inline GerberInFormat gerberFormatOf(std::uint8_t mode)
{
    GerberInFormat format;
    format.format = (mode & 1) ? GerberFormat::RS274X : GerberFormat::RS274D;
    format.arc = (mode & 2) ? ArcMode::QuarterCircle : ArcMode::FullCircle;
    format.suppress = (mode & 4) ? ZeroSuppress::TZ : ZeroSuppress::LZ;
    format.type = (mode & 8) ? CoordType::Incremental : CoordType::Absolute;
    format.unit = (mode & 16) ? Unit::Inch : Unit::Mm;
    return format;
}

// D10 ... D24 hold every standard shape (and a size text of each odd form).
inline void fillStandardShapes(ApertureTable& table)
{
    static const char* const kShapes[][2] = {
        {"丸", "0.5"}, {"正方形", "0.8"}, {"長方形", "1-0.5"}, {"楕円形", "1.2-0.6"},
        {"キリ穴", "1-0.6"}, {"トンボ", "**********"}, {"ザグリ", "**********"},
        {"サーマル×", "2-1.5-0.3"}, {"サーマル＋", "2-1.5"}, {"Macro 1", "**********"},
        {"丸ドーナツ", "2-0.8-0.6"}, {"角ドーナツ", "2-1-0.5"}, {"楕円ドーナツ", "2-1-0.5-0.3"},
        {"長方形", "1.5"}, {"丸", "1-2"},
    };
    for (int i = 0; i < 15; ++i) {
        table.setShape(i + 1, kShapes[i][0]);
        table.setSize(i + 1, kShapes[i][1]);
    }
}

}  // namespace perlido::fuzz
