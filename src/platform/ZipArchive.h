// ZipArchive: unpacking a zip archive into a folder of the program's own, refusing what
// would reach outside it or run away: a member named outside the archive ("../x", "/etc/x"),
// a symbolic link, more than a limit of bytes unpacked, and an archive that is damaged or
// cut short. Nothing is written before every member has been checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace perlido {

// What unpacks at most: 1 GB.
inline constexpr std::uint64_t kUnpackLimit = std::uint64_t(1) << 30;

// The messages of a refused archive (each then names the member).
inline constexpr const char* kArchiveEscape = "アーカイブの外を指すファイル名があるため、アーカイブを開きません: ";
inline constexpr const char* kArchiveLink = "アーカイブにシンボリックリンクがあるため、アーカイブを開きません: ";
inline constexpr const char* kArchiveTooBig = "展開すると 1 GB を超えるため、アーカイブを開きません";
inline constexpr const char* kArchiveBroken = "アーカイブが壊れているか、途中で切れています";

// Unpacks the regular files of the zip archive zipPath into folder (which exists and is the
// caller's own), keeping their folders inside the archive; returns their names as the
// archive gives them ("gerber/board-F_Cu.gbr"). Throws PerlidoError, with zipPath as its
// context, for a refused or unreadable archive; what was written by then stays in folder,
// which the caller removes.
std::vector<std::string> unpackZip(const std::string& zipPath, const std::string& folder,
                                   std::uint64_t limit = kUnpackLimit);

// A folder of the program's own under the system's temporary folder (mode 0700), removed
// with everything in it when the object goes.
class PrivateFolder {
public:
    PrivateFolder();  // throws PerlidoError when it cannot be made
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace perlido
