// DiffJob: compares two revisions of a board. The layers of the old and the new set (each a
// package, a folder, or files) are paired by their function, else by file name; every
// layer of both is drawn by the Gerber job with one scale and one placement (the extents
// of both revisions together) into one-bit page pixels, which are compared pixel for pixel.
// For each layer that changed the printer gets a colour page (only in the new revision
// green, only in the old red, both grey) with a numbered marker at each area of changes,
// optionally the two one-colour pages old minus new and new minus old, and at the end a
// list of the layers, their areas with board position and size, and the unpaired files.
// When nothing changed nothing is printed.
#pragma once

#include "aperture/ApertureTable.h"
#include "gerber/GerberInFormat.h"
#include "gerber/SnapPoints.h"
#include "job/GerberTab.h"
#include "job/JobEnding.h"
#include "job/LayerFunction.h"
#include "platform/Printer.h"
#include "platform/RecordingPrinter.h"
#include "platform/Ui.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class FabPackage;

// One Gerber file of a revision, with the function it was found to have.
struct DiffFile {
    std::string path;
    std::string fileName;
    LayerFunction function;
    // How pages name the layer: the layer's short name ("F.Cu"), else the file name.
    std::string layerName() const;
};

// The Gerber files of one revision: a package (a folder, .zip or .gbrjob) given alone, or
// Gerber files one by one. Throws PerlidoError for a package that cannot be opened.
class DiffRevision {
public:
    explicit DiffRevision(const std::vector<std::string>& inputs);
    ~DiffRevision();
    DiffRevision(DiffRevision&&) noexcept;
    const std::vector<DiffFile>& files() const { return m_files; }
    // How the revision is named in titles: the package's name or the first file's.
    const std::string& name() const { return m_name; }
    // Drill and other files of a package that are not compared.
    const std::vector<std::string>& notCompared() const { return m_notCompared; }

private:
    std::vector<DiffFile> m_files;
    std::string m_name;
    std::vector<std::string> m_notCompared;
    std::unique_ptr<FabPackage> m_package;  // keeps an unpacked archive's files
};

struct LayerPairing {
    struct Pair {
        std::size_t oldIndex = 0, newIndex = 0;
        std::string name;  // the layer's name on its pages
    };
    std::vector<Pair> pairs;        // in the new revision's order
    std::vector<std::size_t> oldOnly;  // files of the old revision without a partner
    std::vector<std::size_t> newOnly;
};

// Pairs the files of two revisions: by function where both files' functions are known and
// each names one file of its revision, then the rest by file name.
LayerPairing pairLayers(const std::vector<DiffFile>& oldFiles, const std::vector<DiffFile>& newFiles);

struct DiffOptions {
    int tolerance = 0;         // pixels: changes this close to an edge of the other revision are not counted
    bool diffPages = false;    // also the pages old minus new and new minus old
    bool allLayers = false;    // print identical layers too (when anything changed)
    bool keepSnapPoints = false;  // keep the files' exact points of every page (for measuring)
    // Keep each layer of both revisions as it was drawn (for the preview's stacked view).
    bool keepLayerPages = false;
    // The scale, offsets and region fill of the pages, as the Gerber tab holds them.
    GerberTab page;
};

// An area of changes in board millimetres.
struct DiffArea {
    double xMm = 0, yMm = 0;            // the centre of its box
    double widthMm = 0, heightMm = 0;   // the box of its changed pixels
    std::uint64_t oldPixels = 0, newPixels = 0;
};

struct DiffLayer {
    enum class State { Identical, Changed, Abandoned };
    std::string name;
    std::string oldPath, newPath;
    State state = State::Identical;
    std::vector<DiffArea> areas;
};

// A layer of one revision as the Gerber job drew it for the comparison: the page's drawing
// (titled with the layer's name), its board-to-page mapping and, with
// DiffOptions::keepSnapPoints, the file's exact points. Every layer of both revisions is
// drawn with the same placement, so the pages of one revision lie over one another.
struct DiffLayerPage {
    RecordedDocument page;
    std::optional<DeviceMapping> mapping;
    SnapPoints snaps;
};

// Both revisions' pages of a layer pair; a side the job abandoned has none.
struct DiffLayerPages {
    std::optional<DiffLayerPage> oldPage, newPage;
};

struct DiffReport {
    JobOutcome outcome = JobOutcome::Finished;
    std::vector<DiffLayer> layers;
    std::vector<std::string> oldOnlyFiles, newOnlyFiles;  // unpaired
    int pagesPrinted = 0;
    std::string error, errorContext;
    // For every page begun, its board-to-page mapping (none on the list's pages), and with
    // DiffOptions::keepSnapPoints the exact points of both revisions' files drawn on it.
    std::vector<std::optional<DeviceMapping>> pageMappings;
    std::vector<SnapPoints> pageSnaps;
    // With DiffOptions::keepLayerPages, one for each of layers, in its order.
    std::vector<DiffLayerPages> layerPages;

    // Whether the revisions differ: a changed layer or an unpaired file.
    bool differ() const;
    int layersAbandoned() const;
};

class DiffJob {
public:
    DiffJob(const DiffRevision& oldRevision, const DiffRevision& newRevision, const DiffOptions& options,
            GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer);
    DiffReport run();

private:
    const DiffRevision& m_old;
    const DiffRevision& m_new;
    const DiffOptions& m_options;
    GerberInFormat& m_format;
    ApertureTable& m_table;
    Ui& m_ui;
    Printer& m_printer;
};

// The end message of a comparison.
std::string diffEndMessage(const DiffReport& report);

}  // namespace perlido
