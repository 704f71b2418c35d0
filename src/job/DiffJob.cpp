// DiffJob: the revisions' files and their pairs, the one placement of both, the layers drawn
// into one-bit pixels by the Gerber job on a printer of its own, and the pages of changes.
#include "job/DiffJob.h"

#include "gerber/Coordinates.h"
#include "gerber/Rs274xParameters.h"
#include "job/DiffImage.h"
#include "job/Extents.h"
#include "job/FabPackage.h"
#include "job/FileFormats.h"
#include "job/GerberJob.h"
#include "job/Placement.h"
#include "platform/BandedPage.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "platform/OutputFile.h"
#include "platform/Paths.h"
#include "platform/RecordingCanvas.h"
#include "platform/ZipArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>

namespace perlido {

namespace {

// The Gerber job's end message. LayerUi drops any Information message that begins with this text,
// because counts follow it, so the user sees only the comparison's summary.
const char* const kGerberEndMessage = "ガーバー印刷が終了しました！";
// First line of the summary that diffEndMessage builds; the layer counts follow on a new line.
const char* const kDiffEndMessage = "比較が終了しました！";

// Colours of the pages ($00BBGGRR).
constexpr Colour kNewOnlyColour = 0x00A000;  // green
constexpr Colour kOldOnlyColour = 0x0000E0;  // red
constexpr Colour kCommonColour = 0xB4B4B4;   // grey
constexpr Colour kMarkerColour = 0xC00000;   // blue

// Changes closer than this on the board form one area.
constexpr double kJoinMm = 1.0;
// Layer pairs drawn by one run of the Gerber job: two rows each, after the row of the
// extents of both revisions.
constexpr int kPairsPerRun = 7;

// Reads at most the first 64 KiB of a file, enough for scanFileAttributes to find header
// attributes. The string is shrunk to gcount, the bytes actually read, so a short file gives a
// short string and an unreadable one gives an empty string.
std::string readStart(const std::string& path)
{
    std::ifstream in(readablePath(path), std::ios::binary);
    std::string text(64 * 1024, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(std::max<std::streamsize>(0, in.gcount())));
    return text;
}

// Works out a file's layer function in this order: a file-function attribute in its first bytes,
// made negative when a polarity attribute contains "Negative"; then a function guessed from the
// file name; then a default-constructed function.
LayerFunction functionOfFile(const std::string& path)
{
    const FileAttributes attributes = scanFileAttributes(readStart(path));
    if (attributes.fileFunction) {
        LayerFunction f = parseFileFunction(*attributes.fileFunction);
        if (attributes.filePolarity && attributes.filePolarity->find("Negative") != std::string::npos)
            f.negative = true;
        return f;
    }
    if (std::optional<LayerFunction> f = functionFromName(fileNamePart(path))) return *f;
    return {};
}

// The key under which pairLayers matches files by function. It is empty for an unknown function,
// so such files can only pair by name. Otherwise it is the short name when there is one, else the
// raw attribute text.
std::string functionKey(const DiffFile& f)
{
    if (!f.function.known()) return {};
    const std::string shortName = f.function.shortName();
    return shortName.empty() ? f.function.attribute : shortName;
}

}  // namespace

// The name shown for a layer in the report and on its pages: the function's short name when the
// function is known and the name is non-empty, otherwise the file name.
std::string DiffFile::layerName() const
{
    const std::string shortName = function.known() ? function.shortName() : std::string();
    return shortName.empty() ? fileName : shortName;
}

// A revision is either one fabrication package or a list of loose files. For a package, its Gerber
// members are compared, and its drill and ignored members are only listed as not compared. Each
// loose file is classified by functionOfFile.
DiffRevision::DiffRevision(const std::vector<std::string>& inputs)
{
    // Only a lone input is checked for being a package; several inputs are always taken as
    // separate files.
    if (inputs.size() == 1 && FabPackage::isPackage(inputs[0])) {
        m_package = std::make_unique<FabPackage>(inputs[0]);
        m_name = m_package->name();
        for (const PackageMember& m : m_package->gerberFiles())
            m_files.push_back({m.path, m.fileName(), m.function});
        for (const PackageMember& m : m_package->drillFiles()) m_notCompared.push_back(m.fileName());
        for (const std::string& name : m_package->ignoredFiles()) m_notCompared.push_back(name);
        // The package's files are complete, so the loop over loose files must not run.
        return;
    }
    for (const std::string& input : inputs) {
        const std::string path = fullPath(input);
        // A file that cannot be read ends the comparison before anything is drawn.
        { ByteReader probe(path); }
        // The path is made full first, so both the probe and later runs of the Gerber job use the
        // same path.
        m_files.push_back({path, fileNamePart(path), functionOfFile(path)});
    }
    // The revision is named after its first input. With no inputs the name keeps its default.
    if (!inputs.empty()) m_name = fileNamePart(inputs[0]);
}

DiffRevision::~DiffRevision() = default;
DiffRevision::DiffRevision(DiffRevision&&) noexcept = default;

// Pairs files in two passes. First, a new file whose key is non-empty and occurs exactly once in
// each revision takes the old file with that key. Then each unpaired new file takes the first
// untaken old file with the same file name. Example: two old files and one new file all keyed
// "Copper,L1" give counts of 2 and 1, so nothing pairs by function; they may still pair by name.
LayerPairing pairLayers(const std::vector<DiffFile>& oldFiles, const std::vector<DiffFile>& newFiles)
{
    LayerPairing result;
    // Counts how often each key occurs on each side. The empty key also gets counted, but it is
    // skipped below.
    std::map<std::string, int> oldKeys, newKeys;
    for (const DiffFile& f : oldFiles) ++oldKeys[functionKey(f)];
    for (const DiffFile& f : newFiles) ++newKeys[functionKey(f)];
    // oldTaken keeps an old file from being paired twice, across both passes.
    std::vector<bool> oldTaken(oldFiles.size(), false);
    std::vector<std::optional<std::size_t>> partner(newFiles.size());

    // By function, where it names one file on either side.
    for (std::size_t n = 0; n < newFiles.size(); ++n) {
        const std::string key = functionKey(newFiles[n]);
        // operator[] inserts a zero count for a key the other side lacks; only equality with 1
        // matters, so the insert changes nothing.
        if (key.empty() || newKeys[key] != 1 || oldKeys[key] != 1) continue;
        for (std::size_t o = 0; o < oldFiles.size(); ++o)
            if (!oldTaken[o] && functionKey(oldFiles[o]) == key) {
                oldTaken[o] = true;
                partner[n] = o;
                break;
            }
    }
    // The rest by file name.
    for (std::size_t n = 0; n < newFiles.size(); ++n) {
        if (partner[n]) continue;
        for (std::size_t o = 0; o < oldFiles.size(); ++o)
            if (!oldTaken[o] && oldFiles[o].fileName == newFiles[n].fileName) {
                oldTaken[o] = true;
                partner[n] = o;
                break;
            }
    }
    // Pairs are listed in the new revision's file order, which sets the order of layers in the
    // report, the runs of the Gerber job and the pages.
    for (std::size_t n = 0; n < newFiles.size(); ++n) {
        if (partner[n]) result.pairs.push_back({*partner[n], n, newFiles[n].layerName()});
        else result.newOnly.push_back(n);
    }
    for (std::size_t o = 0; o < oldFiles.size(); ++o)
        if (!oldTaken[o]) result.oldOnly.push_back(o);
    return result;
}

// The revisions differ when any file lacks a partner or any pair was found changed. Abandoned
// layers count as neither.
bool DiffReport::differ() const
{
    if (!oldOnlyFiles.empty() || !newOnlyFiles.empty()) return true;
    return std::any_of(layers.begin(), layers.end(), [](const DiffLayer& l) { return l.state == DiffLayer::State::Changed; });
}

// Counts the layers that could not be compared, for diffEndMessage.
int DiffReport::layersAbandoned() const
{
    return int(std::count_if(layers.begin(), layers.end(),
                             [](const DiffLayer& l) { return l.state == DiffLayer::State::Abandoned; }));
}

// Counts changed and identical layers. Abandoned layers and unpaired files are mentioned only when
// there are some. The closing line saying nothing was output is added only when nothing differs
// and no layer was abandoned.
std::string diffEndMessage(const DiffReport& report)
{
    int changed = 0, identical = 0;
    for (const DiffLayer& l : report.layers) {
        if (l.state == DiffLayer::State::Changed) ++changed;
        if (l.state == DiffLayer::State::Identical) ++identical;
    }
    std::string message = kDiffEndMessage;
    message += "\n変更のある層 " + std::to_string(changed) + "、同一の層 " + std::to_string(identical);
    if (const int abandoned = report.layersAbandoned()) message += "、比較できなかった層 " + std::to_string(abandoned);
    if (!report.oldOnlyFiles.empty() || !report.newOnlyFiles.empty())
        message += "、対になるファイルのないもの 旧 " + std::to_string(report.oldOnlyFiles.size()) + " / 新 " +
                   std::to_string(report.newOnlyFiles.size());
    if (!report.differ() && report.layersAbandoned() == 0) message += "\n2 つの版は同じです。何も出力していません。";
    return message;
}

namespace {

// The Ui of the Gerber job that draws the layers: no print dialog (the comparison asked
// once for its own printer), and no Gerber end message (the comparison has its own).
class LayerUi : public Ui {
public:
    explicit LayerUi(Ui& ui) : m_ui(ui) {}
    // Swallows the Gerber job's end message and its no-page cancel message. Every other message
    // goes on to the real Ui.
    MsgResult messageDlg(const std::string& text, MsgType type, MsgButtons buttons) override
    {
        if (type == MsgType::Information &&
            (text.rfind(kGerberEndMessage, 0) == 0 || text == cancelledBeforeAnyPageMessage()))
            return MsgResult::Ok;
        return m_ui.messageDlg(text, type, buttons);
    }
    // Reports the dialog as accepted without showing it, so each run of the Gerber job prints on
    // the PixelPrinter as it was set up.
    bool printDialog(Printer&) override { return true; }
    void showPrinting(const std::string& status) override { m_ui.showPrinting(status); }
    // Hiding the status, clearing stop-all and the busy state are left to DiffJob::run, which
    // spans every run of the Gerber job.
    void hidePrinting() override {}
    std::string printingStatus() const override { return m_ui.printingStatus(); }
    void processEvents() override { m_ui.processEvents(); }
    void showProgress(const JobProgress& p) override { m_ui.showProgress(p); }
    bool stopRequested() const override { return m_ui.stopRequested(); }
    bool stopAllRequested() const override { return m_ui.stopAllRequested(); }
    void clearStopAll() override {}
    std::string shownPath(const std::string& path) const override { return m_ui.shownPath(path); }
    void setBusy(bool) override {}

private:
    Ui& m_ui;
};

// The printer the layers are drawn on: the geometry of the comparison's printer in either
// orientation; each page is drawn by the page device and handed on as one-bit pixels, and
// with keepDrawings its drawing too (none for a page abandoned). A page is drawn while the
// job goes on reading the next file (one page at a time), and handed on in page order; the
// caller collects the last ones when the job has ended.
class PixelPrinter : public Printer {
public:
    using PageTaken = std::function<void(std::optional<BitImage>, std::optional<RecordedDocument>)>;

    // Reads the caps and page size of both orientations by turning the comparison's printer to the
    // other orientation and back. This lets the Gerber job pick either orientation. The real
    // printer ends in the orientation it started with.
    PixelPrinter(Printer& like, bool keepDrawings, PageTaken taken)
        : m_taken(std::move(taken)), m_calibration(like.calibration()), m_keepDrawings(keepDrawings)
    {
        const Orientation start = like.orientation();
        m_orientation = start;
        for (int k = 0; k < 2; ++k) {
            const Orientation o = k == 0 ? start : (start == Orientation::Portrait ? Orientation::Landscape
                                                                                   : Orientation::Portrait);
            if (k == 1) like.setOrientation(o);
            Geometry& g = o == Orientation::Portrait ? m_portrait : m_landscape;
            g = {like.deviceCaps(), like.pageWidth(), like.pageHeight()};
        }
        like.setOrientation(start);
        m_page.keepMoves(false);
    }
    PixelPrinter(const PixelPrinter&) = delete;
    PixelPrinter& operator=(const PixelPrinter&) = delete;
    // Waits for a page still being drawn, so no drawing task outlives the printer. That page is
    // not handed on here; the caller must call collect for that, as drawPairs does after the job.
    ~PixelPrinter() override
    {
        if (m_drawing.valid()) m_drawing.wait();
    }

    DeviceCaps deviceCaps() const override { return geometry().caps; }
    int pageWidth() const override { return geometry().width; }
    int pageHeight() const override { return geometry().height; }
    Orientation orientation() const override { return m_orientation; }
    void setOrientation(Orientation o) override { m_orientation = o; }
    void setTitle(const std::string&) override {}
    // One canvas for every page, as a printer's: the pen, brush and font set between pages
    // hold for the next.
    void beginDoc() override
    {
        // Clears only what was recorded. The canvas object stays, so pen, brush and font carry
        // over, as the comment above says.
        m_page.clear();
        m_open = true;
    }
    bool endDoc() override
    {
        // Collecting the previous page before starting the next keeps pages in order and leaves at
        // most one page drawing in the background.
        m_open = false;
        collect();
        // Without a thread to spare the page is drawn when it is collected, on the job's thread.
        m_drawing = std::async(std::launch::async | std::launch::deferred, drawPage, m_page.takeDrawing(), pageWidth(),
                               pageHeight(), m_orientation, m_keepDrawings);
        // Always reports success. A page that cannot be packed arrives later as an empty image,
        // and drawPairs treats it as abandoned.
        return true;
    }
    void abort() override
    {
        // Outside a document there is nothing to abort, and nothing is handed on.
        if (!m_open) return;
        m_page.clear();
        m_open = false;
        collect();
        // An aborted page is handed on empty, after the page before it, so the list still holds
        // one entry per drawn file.
        m_taken(std::nullopt, std::nullopt);
    }
    bool printing() const override { return m_open; }
    Canvas& canvas() override { return m_page; }
    std::optional<Calibration> calibration() const override { return m_calibration; }

    // Waits for the page being drawn, if any, and hands it on.
    void collect()
    {
        if (!m_drawing.valid()) return;
        // get also rethrows here, on the job's thread, anything that drawPage threw.
        Drawn page = m_drawing.get();
        m_taken(std::move(page.image), std::move(page.drawing));
    }

private:
    struct Geometry {
        DeviceCaps caps;
        int width = 0, height = 0;
    };
    struct Drawn {
        std::optional<BitImage> image;
        std::optional<RecordedDocument> drawing;
    };
    // The geometry of whichever orientation the job last set; that orientation is also used to
    // draw each page.
    const Geometry& geometry() const { return m_orientation == Orientation::Portrait ? m_portrait : m_landscape; }

    // Packs the recorded canvas into one-bit bands at the page size. If packing fails, the result
    // has neither image nor drawing. The canvas is moved into the kept drawing only after packing,
    // because packing reads it.
    static Drawn drawPage(RecordingCanvas page, int width, int height, Orientation orientation, bool keepDrawing)
    {
        PackedPage packed;
        Drawn drawn;
        if (!drawPacked(page, width, height, nullptr, packed)) return drawn;
        drawn.image = BitImage::fromPacked(packed);
        if (keepDrawing) {
            drawn.drawing.emplace();
            drawn.drawing->orientation = orientation;
            drawn.drawing->state = RecordedDocument::State::Ended;
            drawn.drawing->canvas = std::move(page);
        }
        return drawn;
    }

    PageTaken m_taken;
    std::optional<Calibration> m_calibration;
    Geometry m_portrait, m_landscape;
    Orientation m_orientation = Orientation::Portrait;
    RecordingCanvas m_page;
    std::future<Drawn> m_drawing;  // the page drawn while the job goes on
    bool m_open = false;
    bool m_keepDrawings = false;
};

// The union of the extents of every measured file, used to write the extents file. `any` stays
// false until a file that draws something is added.
struct Box {
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    void add(const Extents& e)
    {
        // All-zero extents mark an empty file, which must not stretch the box out to the origin.
        if (e.width == 0 && e.height == 0 && e.minX == 0 && e.minY == 0) return;  // nothing drawn
        if (!any) {
            *this = {true, e.minX, e.minY, e.maxX, e.maxY};
            return;
        }
        minX = std::min(minX, e.minX);
        minY = std::min(minY, e.minY);
        maxX = std::max(maxX, e.maxX);
        maxY = std::max(maxY, e.maxY);
    }
};

// A layer pair waiting for its pages.
struct PairPages {
    std::size_t layer = 0;  // in the report
    BitImage oldImage, newImage;
    SnapPoints snaps;  // of both files
    // The pixels only in the old page and only in the new, which printPair paints and findAreas
    // groups.
    LayerChange change;
    // Areas of change in page pixels, numbered from 1 on the pages and in the list in this order.
    std::vector<ChangeArea> areas;
};

// Runs one comparison over references to the revisions, options, shared formats, Ui, printer and
// report. It pairs the files, measures both revisions, draws the pairs in runs of the Gerber job,
// compares each pair, prints the pages and fills the report.
class DiffRun {
public:
    DiffRun(const DiffRevision& oldRevision, const DiffRevision& newRevision, const DiffOptions& options,
            GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer, DiffReport& report)
        : m_old(oldRevision), m_new(newRevision), m_options(options), m_format(format), m_table(table), m_ui(ui),
          m_layerUi(ui), m_printer(printer), m_report(report)
    {
    }

    // Compares every pair and prints the pages. Returns false when a failure in the layers'
    // job ended it (the job has told it; the report holds it).
    bool run();

private:
    bool measureBoth(Box& box);
    std::string writeExtentsFile(const Box& box);
    bool drawPairs(std::size_t first, std::size_t count, const std::string& extentsFile);
    void printPair(const PairPages& pair, bool changed);
    // Keeps the drawings of the pairs from first on with the report.
    void keepLayerPages(std::size_t first, std::size_t count, std::vector<std::optional<RecordedDocument>>& drawings,
                        const GerberJobReport& drawn);
    void printList();
    // Begins a page of the output named so.
    Canvas& beginPage(const std::string& title, const std::string& label, const SnapPoints* snaps);
    void endPage();
    void drawMarkers(Canvas& canvas, const std::vector<ChangeArea>& areas);
    void drawTitle(Canvas& canvas, const std::string& text);
    DiffArea boardArea(const ChangeArea& a) const;
    int textHeight() const;

    const DiffRevision& m_old;
    const DiffRevision& m_new;
    const DiffOptions& m_options;
    GerberInFormat& m_format;
    ApertureTable& m_table;
    Ui& m_ui;
    LayerUi m_layerUi;
    Printer& m_printer;
    DiffReport& m_report;

    LayerPairing m_pairing;
    // The mapping of the first page of the latest run. It converts pixels to board millimetres and
    // is recorded with every layer page.
    std::optional<DeviceMapping> m_mapping;
    // The orientation the Gerber job chose, reused for every page of the comparison.
    Orientation m_orientation = Orientation::Portrait;
    // Holds the extents file, so it outlives every run of the Gerber job.
    std::unique_ptr<PrivateFolder> m_folder;
    // Both revisions' files as measured for the placement: the Gerber job that draws them
    // does not read them a third time.
    MeasuredFiles m_measured;
    // Identical layers to be printed (with allLayers) once anything is known to differ.
    std::vector<PairPages> m_waiting;
};

// Measures every paired file, old then new for each pair, in batches as large as a tab's file
// rows, from slot 1. Each file's extents widen box, and its measurement goes into m_measured.
// Returns false only when measuring was cancelled. The outcome is then Interrupted if a stop was
// requested, else Cancelled.
bool DiffRun::measureBoth(Box& box)
{
    std::vector<std::string> paths;
    for (const LayerPairing::Pair& p : m_pairing.pairs) {
        paths.push_back(m_old.files()[p.oldIndex].path);
        paths.push_back(m_new.files()[p.newIndex].path);
    }
    for (std::size_t first = 0; first < paths.size(); first += GerberTab::kFileRows) {
        GerberTab tab;
        tab.formatChoice = FormatChoice::Auto;
        for (std::size_t k = first; k < std::min(paths.size(), first + GerberTab::kFileRows); ++k)
            tab.paths[k - first + 1] = paths[k];
        // The format is decided for each slot of the batch, and any messages go through m_layerUi.
        const std::array<GerberFormat, 17> formats = decideFileFormats(tab, m_format.format, m_layerUi);
        ExtentsInput input;
        input.paths = tab.paths;
        input.measured = &m_measured;
        for (int slot = 1; slot <= GerberTab::kFileRows; ++slot) input.formats[std::size_t(slot)] = formats[std::size_t(slot)];
        // A local copy, so what deriveNumberFormat does with it does not change the shared
        // m_format the Gerber job later receives.
        GerberInFormat format = m_format;
        NumberFormat number;
        deriveNumberFormat(format, number);
        CancelPoll poll(m_ui);
        const ExtentsResult extents = runExtentsPass(input, format, number, false, poll);
        if (extents.outcome == ExtentsResult::Outcome::Cancelled) {
            m_report.outcome = m_ui.stopRequested() ? JobOutcome::Interrupted : JobOutcome::Cancelled;
            return false;
        }
        for (int slot = 1; slot <= GerberTab::kFileRows; ++slot)
            if (!input.paths[std::size_t(slot)].empty()) box.add(extents.fileExtents[std::size_t(slot)]);
    }
    return true;
}

// A Gerber file of two points at the corners of both revisions' extents: it is not printed,
// but as the largest board of every run of the Gerber job it gives all of them one placement.
std::string DiffRun::writeExtentsFile(const Box& box)
{
    // The folder is a member, so the file lives until the run ends.
    m_folder = std::make_unique<PrivateFolder>();
    const std::string path = m_folder->path() + "/extents.gbr";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw PerlidoError("一時ファイルを作れません", path);
    // The header declares millimetres with six decimals, so one unit is 1e-6 mm. Example: 12.5 mm
    // is written as 12500000.
    auto coordinate = [](double mm) { return std::llround(mm * 1e6); };
    // Flashes a tiny round aperture at two opposite corners of the box, so the file's extents
    // equal the box while it draws almost nothing.
    std::fprintf(f, "%%FSLAX46Y46*%%\n%%MOMM*%%\n%%ADD10C,0.001*%%\nD10*\nX%lldY%lldD03*\nX%lldY%lldD03*\nM02*\n",
                 coordinate(box.minX), coordinate(box.minY), coordinate(box.maxX), coordinate(box.maxY));
    // A failure of fclose is reported as a write failure, since buffered data is written out
    // there.
    if (std::fclose(f) != 0) throw PerlidoError("一時ファイルに書き込めません", path);
    return path;
}

bool DiffRun::run()
{
    m_pairing = pairLayers(m_old.files(), m_new.files());
    for (std::size_t o : m_pairing.oldOnly) m_report.oldOnlyFiles.push_back(m_old.files()[o].path);
    for (std::size_t n : m_pairing.newOnly) m_report.newOnlyFiles.push_back(m_new.files()[n].path);
    // Every pair starts as Abandoned. Only drawPairs marks a pair Identical or Changed, so pairs
    // not reached by a stopped run stay abandoned.
    for (const LayerPairing::Pair& p : m_pairing.pairs)
        m_report.layers.push_back({p.name, m_old.files()[p.oldIndex].path, m_new.files()[p.newIndex].path,
                                   DiffLayer::State::Abandoned, {}});

    Box box;
    // Cancelling while measuring is not a failure. The outcome is already set, and returning false
    // would mean failure.
    if (!measureBoth(box)) return true;
    // When no file draws anything, no extents file is written and each run places its own files.
    const std::string extentsFile = box.any ? writeExtentsFile(box) : std::string();
    for (std::size_t first = 0; first < m_pairing.pairs.size(); first += kPairsPerRun) {
        if (m_ui.stopAllRequested()) break;
        // Runs of at most seven pairs. Example: 16 pairs give runs of 7, 7 and 2, and a full run
        // fills 1 + 14 = 15 rows.
        if (!drawPairs(first, std::min<std::size_t>(kPairsPerRun, m_pairing.pairs.size() - first), extentsFile))
            return false;
        // An interrupted or cancelled run ends the comparison without printing the list.
        if (m_report.outcome != JobOutcome::Finished) return true;
    }
    // When nothing differs, no page is printed, and identical layers still waiting are dropped.
    if (!m_report.differ()) return true;
    // Revisions that differ only by unpaired files still show the identical layers asked for.
    for (PairPages& waiting : m_waiting) printPair(waiting, false);
    m_waiting.clear();
    printList();
    return true;
}

// Builds a tab from the user's scale, offsets and region fill, without a title. Slot 1 holds the
// extents file when there is one; the old and new files of each pair follow. Runs the Gerber job
// onto a PixelPrinter, then compares each pair's two pages. Returns false only when the job
// failed, copying its error into the report.
bool DiffRun::drawPairs(std::size_t first, std::size_t count, const std::string& extentsFile)
{
    GerberTab tab;
    const GerberTab& page = m_options.page;
    tab.scaleGiven = page.scaleGiven;
    tab.scaleText = page.scaleText;
    tab.fixedScale = page.fixedScale;
    tab.offsetXText = page.offsetXText;
    tab.offsetYText = page.offsetYText;
    tab.regionFill = page.regionFill;
    tab.printTitle = false;
    tab.formatChoice = FormatChoice::Auto;
    int slot = 1;
    if (!extentsFile.empty()) {
        tab.paths[1] = extentsFile;
        tab.cell(1, GerberTab::ColFileName) = fileNamePart(extentsFile);
        tab.cell(1, GerberTab::ColSingleOutput) = GerberTab::kNo;
        slot = 2;
    }
    for (std::size_t k = first; k < first + count; ++k) {
        const LayerPairing::Pair& p = m_pairing.pairs[k];
        for (const std::string& path : {m_old.files()[p.oldIndex].path, m_new.files()[p.newIndex].path}) {
            tab.paths[std::size_t(slot)] = path;
            tab.cell(slot, GerberTab::ColFileName) = fileNamePart(path);
            // Polarity is forced positive for every compared file, so both revisions are drawn
            // alike whatever their attributes say.
            tab.cell(slot, GerberTab::ColPolarity) = GerberTab::kPositive;
            ++slot;
        }
    }

    // The pages come in the rows' order: old, new, old, new ...
    std::vector<std::optional<BitImage>> pages;
    std::vector<std::optional<RecordedDocument>> drawings;
    // The callback appends pages in the order they are handed on. Index 2k is the old page of the
    // run's k-th pair and 2k+1 is its new page, as long as the extents file yields no page.
    PixelPrinter pixels(m_printer, m_options.keepLayerPages,
                        [&](std::optional<BitImage> image, std::optional<RecordedDocument> drawing) {
                            pages.push_back(std::move(image));
                            drawings.push_back(std::move(drawing));
                        });
    Rs274xParameters params(m_table, m_format);
    params.setUi(&m_layerUi);
    GerberJob job(tab, m_format, m_table, m_layerUi, pixels, params);
    job.useMeasuredFiles(&m_measured);
    job.keepSnapPoints(m_options.keepSnapPoints);
    GerberJobReport drawn = job.run();
    // Picks up the last page, which may still be drawing when the job returns.
    pixels.collect();
    if (drawn.outcome == JobOutcome::Failed) {
        m_report.outcome = JobOutcome::Failed;
        m_report.error = drawn.error;
        m_report.errorContext = drawn.errorContext;
        return false;
    }
    if (drawn.outcome == JobOutcome::Interrupted || drawn.outcome == JobOutcome::Cancelled) {
        m_report.outcome = drawn.outcome;
        return true;
    }
    // The first page's mapping serves every pair, because the extents file gives all files one
    // placement.
    if (!drawn.pageMappings.empty()) m_mapping = drawn.pageMappings.front();
    m_orientation = pixels.orientation();

    // Kept before the loop below clears the pages' snap points.
    if (m_options.keepLayerPages) keepLayerPages(first, count, drawings, drawn);
    for (std::size_t k = 0; k < count; ++k) {
        DiffLayer& layer = m_report.layers[first + k];
        const std::size_t o = 2 * k, n = 2 * k + 1;
        // A missing or empty page on either side leaves the layer Abandoned.
        if (n >= pages.size() || !pages[o] || !pages[n]) continue;  // abandoned
        PairPages pair;
        pair.layer = first + k;
        pair.oldImage = std::move(*pages[o]);
        pair.newImage = std::move(*pages[n]);
        pages[o].reset();
        pages[n].reset();
        // The points of both files, for measuring on the pair's pages.
        for (std::size_t side : {o, n})
            if (side < drawn.pageSnaps.size()) {
                for (const SnapPoint& point : drawn.pageSnaps[side].points()) pair.snaps.add(point);
                // Emptied once copied into the pair, so its points are not held twice.
                drawn.pageSnaps[side] = SnapPoints();
            }
        pair.change = compareLayers(pair.oldImage, pair.newImage, m_options.tolerance);
        if (!pair.change.changed()) {
            layer.state = DiffLayer::State::Identical;
            if (m_options.allLayers) {
                // Identical pages are printed at once only after something is known to differ.
                // Until then they wait, so identical revisions produce no output.
                if (m_report.differ()) printPair(pair, false);
                else m_waiting.push_back(std::move(pair));
            }
            continue;
        }
        layer.state = DiffLayer::State::Changed;
        // The join distance in page pixels is 1 board mm times the scale over mm per pixel.
        // Example: scale 2 at 0.0423 mm per pixel gives about 47 pixels. Without a mapping it is a
        // fixed 24.
        const double joinPixels = m_mapping ? kJoinMm * m_mapping->scale / m_mapping->mmPerPixelX : 24.0;
        pair.areas = findAreas(pair.change, joinPixels);
        for (const ChangeArea& a : pair.areas) layer.areas.push_back(boardArea(a));
        // Waiting identical layers are printed first, so pages keep the layers' order.
        for (PairPages& waiting : m_waiting) printPair(waiting, false);
        m_waiting.clear();
        printPair(pair, true);
    }
    return true;
}

// Moves each side's recorded drawing into layerPages at the layer's index, titled and labelled
// with the layer name, with that page's mapping and snap points. layerPages is sized to all
// layers, so each run fills only its own slots. An even side is the old page, an odd side the new
// one.
void DiffRun::keepLayerPages(std::size_t first, std::size_t count, std::vector<std::optional<RecordedDocument>>& drawings,
                             const GerberJobReport& drawn)
{
    m_report.layerPages.resize(m_report.layers.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::string& name = m_report.layers[first + k].name;
        DiffLayerPages& kept = m_report.layerPages[first + k];
        for (std::size_t side : {2 * k, 2 * k + 1}) {
            if (side >= drawings.size() || !drawings[side]) continue;
            DiffLayerPage page;
            page.page = std::move(*drawings[side]);
            page.page.title = name;
            page.page.label = name;
            if (side < drawn.pageMappings.size()) page.mapping = drawn.pageMappings[side];
            if (side < drawn.pageSnaps.size()) page.snaps = drawn.pageSnaps[side];
            (side % 2 == 0 ? kept.oldPage : kept.newPage) = std::move(page);
        }
    }
}

// Converts an inclusive pixel rectangle to a board centre and size in mm. Adding 1 to right and
// bottom takes the far edges of the last pixels; example: left 10 and right 19 span 10 pixels.
// Without a mapping, only the side flags are filled.
DiffArea DiffRun::boardArea(const ChangeArea& a) const
{
    DiffArea area;
    area.oldPixels = a.oldPixels;
    area.newPixels = a.newPixels;
    if (!m_mapping) return area;
    const BoardPoint p = boardPointOf(*m_mapping, a.left, a.top);
    const BoardPoint q = boardPointOf(*m_mapping, a.right + 1, a.bottom + 1);
    area.xMm = (p.xMm + q.xMm) / 2;
    area.yMm = (p.yMm + q.yMm) / 2;
    // abs keeps sizes positive even when the mapping turns an axis around.
    area.widthMm = std::abs(q.xMm - p.xMm);
    area.heightMm = std::abs(q.yMm - p.yMm);
    return area;
}

// Every output page is its own document on the printer, in the Gerber job's orientation. The
// page's mapping is recorded only for layer pages, not list pages, and its snaps only when asked,
// so pageMappings and pageSnaps stay aligned with the pages begun.
Canvas& DiffRun::beginPage(const std::string& title, const std::string& label, const SnapPoints* snaps)
{
    m_printer.setOrientation(m_orientation);
    m_printer.setJobName("比較 " + m_old.name() + " → " + m_new.name());
    m_printer.setTitle(title);
    m_printer.setPageLabel(label);
    m_printer.beginDoc();
    m_report.pageMappings.push_back(snaps ? m_mapping : std::nullopt);
    if (m_options.keepSnapPoints) m_report.pageSnaps.push_back(snaps ? *snaps : SnapPoints());
    return m_printer.canvas();
}

void DiffRun::endPage()
{
    // A page counts only when endDoc reports success.
    if (m_printer.endDoc()) ++m_report.pagesPrinted;
}

// Ten points in device pixels. Example: 4960 pixels across 210 mm is about 600 dpi, and 10 × 600 /
// 72 rounds to 83. Without a size it assumes 600 dpi; the result is never below 8.
int DiffRun::textHeight() const
{
    const DeviceCaps caps = m_printer.deviceCaps();
    const double dpi = caps.horzSizeMm > 0 ? caps.horzRes * 25.4 / caps.horzSizeMm : 600;
    return std::max(8, int(std::lround(10 * dpi / 72)));
}

void DiffRun::drawTitle(Canvas& canvas, const std::string& text)
{
    // With a mapping, the title goes through pageTitle along with the scale.
    canvas.textOut(Font{}, Brush{kBlack, BrushStyle::Clear}, 1, 1, m_mapping ? pageTitle(text, m_mapping->scale) : text);
}

void DiffRun::drawMarkers(Canvas& canvas, const std::vector<ChangeArea>& areas)
{
    // The ring's gap is half a board millimetre in pixels, at least 4. Example: scale 1 at 0.0423
    // mm per pixel gives 11. Without a mapping it is 12.
    const int gap = m_mapping ? std::max(4, int(0.5 * m_mapping->scale / m_mapping->mmPerPixelX)) : 12;
    // Rings and numbers in the marker colour, over what lies under them.
    const Paint ring{Pen{kMarkerColour, std::max(1, gap / 4), PenMode::Copy}, Brush{kMarkerColour, BrushStyle::Clear}};
    Font number;
    number.color = kMarkerColour;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const ChangeArea& a = areas[i];
        canvas.ellipse(ring, a.left - gap, a.top - gap, a.right + 1 + gap, a.bottom + 1 + gap);
        // Each number sits at the ring's right, one text height above it, clamped to the top of
        // the page.
        canvas.textOut(number, ring.brush, a.right + gap, std::max(0, a.top - gap - textHeight()), std::to_string(i + 1));
    }
}

// Prints one overlay page per pair. For a changed pair, grey common pixels come first, then green
// new-only, then red old-only, then the numbered rings. An identical pair shows its old image in
// grey. With diffPages, a changed pair gets two more pages in black, old minus new and new minus
// old, with the same rings.
void DiffRun::printPair(const PairPages& pair, bool changed)
{
    const DiffLayer& layer = m_report.layers[pair.layer];
    const std::string files = "旧 " + fileNamePart(layer.oldPath) + " / 新 " + fileNamePart(layer.newPath);
    const std::string counted =
        changed ? "変更 " + std::to_string(pair.areas.size()) + " か所（赤: 旧のみ  緑: 新のみ  灰: 共通）" : "同一";
    {
        Canvas& canvas = beginPage("比較 " + layer.name, layer.name, &pair.snaps);
        if (changed) {
            // The changed pixels are taken out of the grey layer, so grey never covers a coloured
            // pixel.
            const BitImage changes = pair.change.oldOnly.united(pair.change.newOnly);
            paintImage(canvas, pair.oldImage.united(pair.newImage).without(changes), kCommonColour);
            paintImage(canvas, pair.change.newOnly, kNewOnlyColour);
            paintImage(canvas, pair.change.oldOnly, kOldOnlyColour);
            drawMarkers(canvas, pair.areas);
        } else {
            paintImage(canvas, pair.oldImage, kCommonColour);
        }
        drawTitle(canvas, layer.name + "  " + files + "  " + counted);
        endPage();
    }
    if (!changed || !m_options.diffPages) return;
    const struct {
        const BitImage* image;
        const char* what;
        const char* label;
    } sides[] = {{&pair.change.oldOnly, "旧 − 新", " 旧−新"}, {&pair.change.newOnly, "新 − 旧", " 新−旧"}};
    for (const auto& side : sides) {
        Canvas& canvas = beginPage("比較 " + layer.name + side.label, layer.name + side.label, &pair.snaps);
        paintImage(canvas, *side.image, kBlack);
        drawMarkers(canvas, pair.areas);
        drawTitle(canvas, layer.name + "  " + side.what + "  " + files + "  " + counted);
        endPage();
    }
}

// Builds text lines: a heading with any tolerance, then each layer's state with its numbered areas
// in board mm, then unpaired files and both revisions' files left out. Prints them on as many
// pages as needed at a spacing of 1.5 text heights.
void DiffRun::printList()
{
    std::vector<std::string> lines;
    lines.push_back("比較: 旧 " + m_old.name() + "  →  新 " + m_new.name() +
                    (m_options.tolerance > 0 ? "  （許容 " + std::to_string(m_options.tolerance) + " ピクセル）" : ""));
    lines.push_back("");
    char buffer[160];
    for (const DiffLayer& layer : m_report.layers) {
        const std::string head = layer.name + "  (" + fileNamePart(layer.oldPath) + " / " + fileNamePart(layer.newPath) + ")  ";
        switch (layer.state) {
        case DiffLayer::State::Identical: lines.push_back(head + "同一"); break;
        case DiffLayer::State::Abandoned: lines.push_back(head + "比較できませんでした"); break;
        case DiffLayer::State::Changed:
            lines.push_back(head + "変更 " + std::to_string(layer.areas.size()) + " か所");
            for (std::size_t i = 0; i < layer.areas.size(); ++i) {
                const DiffArea& a = layer.areas[i];
                // Names the side or sides whose pixels make up the area.
                const char* what = a.oldPixels && a.newPixels ? "旧・新" : a.oldPixels ? "旧のみ" : "新のみ";
                // snprintf cuts off any line longer than the buffer instead of overrunning it.
                std::snprintf(buffer, sizeof buffer, "    %3zu   X %9.3f  Y %9.3f mm   大きさ %7.3f x %7.3f mm   %s",
                              i + 1, a.xMm, a.yMm, a.widthMm, a.heightMm, what);
                lines.push_back(buffer);
            }
            break;
        }
    }
    auto listFiles = [&](const std::vector<std::string>& files, const char* what) {
        if (files.empty()) return;
        lines.push_back("");
        lines.push_back(what);
        for (const std::string& f : files) lines.push_back("    " + fileNamePart(f));
    };
    listFiles(m_report.oldOnlyFiles, "旧の版にだけあるファイル（比較していません）:");
    listFiles(m_report.newOnlyFiles, "新の版にだけあるファイル（比較していません）:");
    std::vector<std::string> notCompared = m_old.notCompared();
    notCompared.insert(notCompared.end(), m_new.notCompared().begin(), m_new.notCompared().end());
    listFiles(notCompared, "ガーバーファイルでないため比較していないファイル:");

    const int step = textHeight() * 3 / 2;
    // The orientation is set before reading pageHeight, so the count of lines matches the pages
    // printed.
    m_printer.setOrientation(m_orientation);
    // Example: a page 7000 pixels high with a step of 124 holds 56 lines, less one, so 55. Never
    // fewer than 1.
    const int perPage = std::max(1, m_printer.pageHeight() / step - 1);
    for (std::size_t first = 0; first < lines.size(); first += std::size_t(perPage)) {
        Canvas& canvas = beginPage("比較の一覧", "一覧", nullptr);
        int y = 1;
        for (std::size_t k = first; k < std::min(lines.size(), first + std::size_t(perPage)); ++k, y += step)
            canvas.textOut(Font{}, Brush{kBlack, BrushStyle::Clear}, 1, y, lines[k]);
        endPage();
    }
}

}  // namespace

DiffJob::DiffJob(const DiffRevision& oldRevision, const DiffRevision& newRevision, const DiffOptions& options,
                 GerberInFormat& format, ApertureTable& table, Ui& ui, Printer& printer)
    : m_old(oldRevision), m_new(newRevision), m_options(options), m_format(format), m_table(table), m_ui(ui),
      m_printer(printer)
{
}

// Asks for the printer once; a cancelled dialog ends the job before anything is read. Inside
// runToFailure, it refuses an output file that is one of the inputs, runs the comparison, then
// finishes, discards or closes the output after failure according to the outcome. A thrown error
// comes back as a failure written into the report. A message is shown only for a finished or
// cancelled comparison.
DiffReport DiffJob::run()
{
    DiffReport report;
    if (!m_ui.printDialog(m_printer)) {
        report.outcome = JobOutcome::DialogCancelled;
        return report;
    }
    m_ui.setBusy(true);
    m_ui.clearStopAll();
    bool layersFailed = false;
    const std::optional<JobFailure> failure = runToFailure(m_printer, m_ui, [&] {
        for (const DiffRevision* revision : {&m_old, &m_new})
            for (const DiffFile& f : revision->files())
                if (sameFile(m_printer.outputFile(), f.path)) throw PerlidoError(outputOverInputMessage(f.path));
        DiffRun run(m_old, m_new, m_options, m_format, m_table, m_ui, m_printer, report);
        layersFailed = !run.run();
        if (layersFailed) {
            // The layers' job has already told the user of its failure, so the printer only closes
            // what was begun.
            m_printer.finishAfterFailure();
        } else if (report.outcome == JobOutcome::Interrupted || m_ui.stopRequested()) {
            m_printer.discard();
            report.outcome = JobOutcome::Interrupted;
        } else {
            m_printer.finish();
        }
    });
    // An error thrown inside the comparison is written into the report's outcome and error fields.
    if (failure) reportFailure(*failure, report.outcome, report.error, report.errorContext);
    m_ui.hidePrinting();
    if (report.outcome == JobOutcome::Finished)
        m_ui.messageDlg(diffEndMessage(report), MsgType::Information, MsgButtons::Ok);
    else if (report.outcome == JobOutcome::Cancelled)
        m_ui.messageDlg(cancelledBeforeAnyPageMessage(), MsgType::Information, MsgButtons::Ok);
    m_ui.setBusy(false);
    return report;
}

}  // namespace perlido
