// FabPackage: a board's fabrication data as it comes from the CAD tool: a zip archive, a
// folder, or a KiCad job file (".gbrjob") with the files beside it. Opening one finds its
// files, tells the Gerber files, the drill files and the job file from the rest by their
// content, names each layer's function (from its X2 attributes, else the job file, else the
// file name) and lays the Gerber layers out from the board's top side to its bottom.
// A zip archive is unpacked into a folder of the program's own, removed with the package.
#pragma once

#include "gerber/GerberInFormat.h"
#include "job/LayerFunction.h"

#include <memory>
#include <string>
#include <vector>

namespace perlido {

class PrivateFolder;

enum class MemberKind { Gerber, Drill, JobFile, Other };

// Where a layer's function was learnt.
enum class FunctionSource { None, X2, JobFile, Name };

struct PackageMember {
    std::string name;   // as the package names it ("gerber/board-F_Cu.gbr")
    std::string path;   // the file to read
    MemberKind kind = MemberKind::Other;
    GerberFormat format = GerberFormat::RS274X;  // Gerber files: as their content shows
    LayerFunction function;
    FunctionSource source = FunctionSource::None;

    // The file's name without its folders.
    std::string fileName() const;
    // How the page of this file is named: "F.Cu (Copper,L1,Top) board-F_Cu.gbr", or the
    // file name alone when its function is not known.
    std::string pageName() const;
};

// The reason shown for a function's source: "X2", "ジョブファイル", "ファイル名", "－".
std::string sourceText(FunctionSource source);

class FabPackage {
public:
    // Whether path names a package rather than a single file: a folder, a ".zip" archive or
    // a ".gbrjob" job file.
    static bool isPackage(const std::string& path);

    // Opens the package; throws PerlidoError (with the package's path or the member's
    // name as context) for an archive that is refused or cannot be read.
    explicit FabPackage(const std::string& path);
    ~FabPackage();
    FabPackage(const FabPackage&) = delete;
    FabPackage& operator=(const FabPackage&) = delete;

    const std::string& path() const { return m_path; }
    // The package's name: the archive's, folder's or job file's name without extension.
    std::string name() const;

    // The Gerber files from the top side to the bottom (then outline, then the rest), the
    // drill files in name order, and the names of the files that are neither.
    const std::vector<PackageMember>& gerberFiles() const { return m_gerber; }
    const std::vector<PackageMember>& drillFiles() const { return m_drill; }
    const std::vector<std::string>& ignoredFiles() const { return m_ignored; }

    // The Gerber file that drill file d is drawn over: the copper layer the holes start
    // from (the top copper when the drill file does not say); -1 when there is none.
    int copperFor(const PackageMember& drill) const;

private:
    void read(const std::string& folder, const std::vector<std::string>& names);

    std::string m_path;
    std::unique_ptr<PrivateFolder> m_folder;  // a zip archive's files
    std::vector<PackageMember> m_gerber;
    std::vector<PackageMember> m_drill;
    std::vector<std::string> m_ignored;
};

// What the start of a file's text shows it to be (the Gerber format given in format).
MemberKind classifyText(const std::string& text, GerberFormat& format);

// The files a ".gbrjob" text lists with their function and polarity (invalid text: none).
struct JobFileEntry {
    std::string path;
    std::string fileFunction;
    std::string filePolarity;
};
std::vector<JobFileEntry> readJobFile(const std::string& text);

}  // namespace perlido
