// Extents: each file of a job read by the interpreter into a sink that measures.
#include "job/Extents.h"

#include "aperture/ApertureTable.h"
#include "gerber/BlockSink.h"
#include "gerber/Coordinates.h"
#include "gerber/GerberContext.h"
#include "gerber/Interpreter.h"
#include "gerber/ParameterHandler.h"
#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace perlido {

int firstReadSlot(const std::array<std::string, 17>& paths)
{
    int best = 0;
    long long bestSize = 0;
    for (int slot = 1; slot <= 15; ++slot) {
        const std::string& p = paths[std::size_t(slot)];
        if (p.empty()) continue;
        struct stat st;
        if (::stat(readablePath(p).c_str(), &st) != 0) throwFileError(p, errno);
        const long long size = st.st_size;
        if (best == 0 || size < bestSize) {
            best = slot;
            bestSize = size;
        }
    }
    return best;
}

namespace {

// The box of the points where something is drawn, in measuring pixels: both ends of every
// stroke and arc, every flash point, every region vertex. Moves take no part.
class MeasuringSink : public BlockSink {
public:
    void flash(const Stroke& s, const SelectedAperture&) override { takeIn(s.to); }
    void move(const Stroke&) override {}
    void line(const Stroke& s, const SelectedAperture&) override { takeIn(s.from, s.to); }
    ArcResult arc(const Stroke& s, const SelectedAperture&, const ArcWords&) override
    {
        takeIn(s.from, s.to);
        return {};
    }
    void contourStart(const Stroke&) override {}
    void contourLine(const Stroke& s) override { takeIn(s.from, s.to); }
    void contourArc(const Stroke& s, const SelectedAperture&, const ArcWords&) override { takeIn(s.from, s.to); }
    void regionEnd(Polarity) override {}
    void movePen(Point) override {}
    void returnPen(Point) override {}
    void endFile() override {}

    // The box in board millimetres; all zero when nothing was drawn.
    Extents extents() const
    {
        Extents e;
        if (!m_seen) return e;
        e.minX = m_minX * kMeasuringStepMm;
        e.maxX = m_maxX * kMeasuringStepMm;
        e.minY = m_minY * kMeasuringStepMm;
        e.maxY = m_maxY * kMeasuringStepMm;
        e.width = e.maxX - e.minX;
        e.height = e.maxY - e.minY;
        return e;
    }

private:
    void takeIn(Point p)
    {
        if (!m_seen) {
            m_minX = m_maxX = p.x;
            m_minY = m_maxY = p.y;
            m_seen = true;
            return;
        }
        m_minX = std::min(m_minX, p.x);
        m_maxX = std::max(m_maxX, p.x);
        m_minY = std::min(m_minY, p.y);
        m_maxY = std::max(m_maxY, p.y);
    }
    void takeIn(Point a, Point b)
    {
        takeIn(a);
        takeIn(b);
    }

    bool m_seen = false;
    int m_minX = 0, m_maxX = 0, m_minY = 0, m_maxY = 0;
};

// What the measuring needs of the parameter blocks besides the number format, the image
// parameters, the step and repeat and the block apertures (which the interpreter reads
// itself): the image polarity, whether the file is RS-274X at all, a %KO, and where a
// macro definition starts (its lines are not parameters).
class MeasuringParameters : public ParameterHandler {
public:
    bool parameterSeen = false;
    bool knockout = false;
    std::optional<bool> imageNegative;

    void piece(const std::string& piece, InterpreterState& state) override
    {
        const std::size_t at = piece.empty() || piece[0] != '%' ? 0 : 1;
        auto is = [&](const char* name) { return piece.compare(at, 2, name) == 0; };
        if (is("FS") || is("MO") || is("MI")) {
            parameterSeen = true;
        } else if (is("IP")) {
            parameterSeen = true;
            if (piece.compare(at + 2, 3, "POS") == 0) imageNegative = false;
            else if (piece.compare(at + 2, 3, "NEG") == 0) imageNegative = true;
        } else if (is("KO")) {
            knockout = true;
        } else if (piece.find("%AM") != std::string::npos) {
            state.inMacroDefinition = true;
        }
    }
    void macroLine(const std::string&, int, InterpreterState&) override {}
};

// A Ui that says nothing: what the measuring meets, the drawing meets again and tells.
class SilentUi : public Ui {
public:
    explicit SilentUi(Ui& ui) : m_ui(ui) {}
    MsgResult messageDlg(const std::string&, MsgType, MsgButtons) override { return MsgResult::Ok; }
    bool printDialog(Printer&) override { return false; }
    void showPrinting(const std::string&) override {}
    void hidePrinting() override {}
    std::string printingStatus() const override { return m_ui.printingStatus(); }
    void processEvents() override { m_ui.processEvents(); }
    bool stopRequested() const override { return m_ui.stopRequested(); }
    bool stopAllRequested() const override { return m_ui.stopAllRequested(); }
    void setBusy(bool) override {}

private:
    Ui& m_ui;
};

// Board millimetres to measuring pixels: no scale, no offset, no flip. The pixel is made a
// billionth smaller than the step: a length that is a whole number of steps (most are, in
// files written in decimal millimetres or inches) then lies just above that whole number
// instead of on it, where cutting it to a pixel takes the slow, extended-precision way; the
// whole number is still the pixel it is cut to, and a pixel times the step gives the length.
DeviceMapping measuringMapping()
{
    DeviceMapping m;
    m.scale = 1.0f;
    m.mmPerPixelX = m.mmPerPixelY = kMeasuringStepMm / (1 + 1e-9);
    m.mirrored = true;
    return m;
}

}  // namespace

// What the measuring learns of one file.
struct FileMeasure {
    bool completed = false;
    Extents extents;
    bool fsSeen = false, moSeen = false;
    MeasuringParameters params;
};

namespace {

// Reads one file from format (changed by the file as it is read) into a measuring sink.
FileMeasure measureFile(const std::string& path, GerberInFormat& format, const CompositionRules* rules,
                        bool dFormatCodes, CancelPoll& poll)
{
    FileMeasure out;
    ApertureTable table;  // never written: the measuring looks up no aperture
    SilentUi ui(poll.ui());
    GerberContext ctx(format, table, ui);
    deriveNumberFormat(format, ctx.number);
    ctx.mapping = measuringMapping();
    ctx.measuring = true;
    ctx.rs274dFormatCodes = dFormatCodes;
    if (rules) ctx.rules = *rules;
    ctx.filePath = path;
    MeasuringSink sink;
    GerberInterpreter interpreter(ctx, sink, poll, out.params);
    ByteReader in(path);
    out.completed = readingFile(path, in, [&] { return interpreter.run(in); }) == PassResult::Completed;
    out.fsSeen = interpreter.state().fsSeen;
    out.moSeen = interpreter.state().moSeen;
    out.extents = sink.extents();
    return out;
}

}  // namespace

struct MeasuredFiles::Kept {
    std::string path;
    GerberInFormat before, after;  // the format the file was read from, and as it left it
    const CompositionRules* rules = nullptr;
    bool dFormatCodes = false;
    FileMeasure measure;
};

MeasuredFiles::MeasuredFiles() = default;
MeasuredFiles::~MeasuredFiles() = default;

namespace {

// measureFile, or the measurement kept in measured of the file read the same way.
FileMeasure measureOrRecall(MeasuredFiles* measured, const std::string& path, GerberInFormat& format,
                            const CompositionRules* rules, bool dFormatCodes, CancelPoll& poll)
{
    if (measured)
        for (const std::unique_ptr<MeasuredFiles::Kept>& k : measured->kept())
            if (k->path == path && k->before == format && k->rules == rules && k->dFormatCodes == dFormatCodes) {
                format = k->after;
                return k->measure;
            }
    const GerberInFormat before = format;
    FileMeasure m = measureFile(path, format, rules, dFormatCodes, poll);
    if (measured && m.completed)
        measured->kept().push_back(std::make_unique<MeasuredFiles::Kept>(
            MeasuredFiles::Kept{path, before, format, rules, dFormatCodes, m}));
    return m;
}

}  // namespace

std::string missingDeclarationsWarning(const std::string& path, bool noFormat, bool noUnit,
                                      const GerberInFormat& format)
{
    std::string missing = noFormat && noUnit ? "%FS と %MO" : noFormat ? "%FS" : "%MO";
    return path + ": " + missing + " がないため、単位 " + (format.unit == Unit::Mm ? "mm" : "inch") +
           "、桁数 " + format.integerDigits + "." + format.decimalDigits + "（" +
           (format.suppress == ZeroSuppress::LZ ? "LZ" : "TZ") + "）で読みます。";
}

std::string knockoutWarning(const std::string& path)
{
    return path + ": %KO（ノックアウト）は廃止されたパラメータのため、無視して印刷します。";
}

ExtentsResult runExtentsPass(const ExtentsInput& input, GerberInFormat& format, NumberFormat& number,
                             bool imageNegative, CancelPoll& poll)
{
    ExtentsResult result;
    result.imageNegative = imageNegative;
    result.firstReadSlot = firstReadSlot(input.paths);
    if (result.firstReadSlot == 0) return result;

    auto formatOf = [&](int slot) {
        GerberInFormat f = format;
        if (const std::optional<GerberFormat>& chosen = input.formats[std::size_t(slot)]) f.format = *chosen;
        return f;
    };
    // Reads one slot; false when the cancel button was pressed.
    auto measure = [&](int slot, bool firstRead) {
        const std::string& path = input.paths[std::size_t(slot)];
        GerberInFormat f = formatOf(slot);
        const bool rs274x = f.format == GerberFormat::RS274X;
        // An RS-274D job takes the unit and coordinate type of its first-read file's G70,
        // G71, G90 and G91 for every file.
        const bool dFormatCodes = firstRead && !rs274x;
        FileMeasure m = measureOrRecall(input.measured, path, f, input.rules, dFormatCodes, poll);
        if (!m.completed) return false;
        const std::size_t k = std::size_t(slot);
        result.fileExtents[k] = m.extents;
        if (rs274x) {
            result.missingFormat[k] = !m.fsSeen;
            result.missingUnit[k] = !m.moSeen;
            result.knockout[k] = m.params.knockout;
        }
        if (firstRead) {
            result.parameterSeen = m.params.parameterSeen;
            // An IP parameter counts only when the first printed row is not marked positive.
            if (m.params.imageNegative && !input.firstRowPositive) result.imageNegative = *m.params.imageNegative;
            if (dFormatCodes) {
                format.unit = f.unit;
                format.type = f.type;
            }
        }
        return true;
    };

    if (!measure(result.firstReadSlot, true)) {
        result.outcome = ExtentsResult::Outcome::Cancelled;
        return result;
    }
    deriveNumberFormat(format, number);
    if (formatOf(result.firstReadSlot).format == GerberFormat::RS274X && !result.parameterSeen) {
        result.outcome = ExtentsResult::Outcome::NotRs274x;
        return result;
    }
    for (int slot = 1; slot <= 15; ++slot) {
        if (input.paths[std::size_t(slot)].empty() || slot == result.firstReadSlot) continue;
        if (!measure(slot, false)) {
            result.outcome = ExtentsResult::Outcome::Cancelled;
            return result;
        }
    }

    for (int slot = 1; slot <= 15; ++slot) {
        const Extents& e = result.fileExtents[std::size_t(slot)];
        if (e.width > result.job.width && e.height > result.job.height) {
            result.job = e;
            result.jobSlot = slot;
        }
    }
    // Boards without width or height (a flash, flashes on one line) are placed where they
    // lie: the first-read file's.
    if (result.jobSlot == 0) {
        result.jobSlot = result.firstReadSlot;
        result.job = result.fileExtents[std::size_t(result.firstReadSlot)];
    }
    return result;
}

}  // namespace perlido
