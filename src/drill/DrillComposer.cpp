// DrillComposer: the Gerber file under a drill print, through the Gerber interpreter.
#include "drill/DrillComposer.h"

#include "aperture/ApertureTable.h"

#include "platform/ByteReader.h"
#include "platform/CancelPoll.h"
#include "gerber/Coordinates.h"
#include "gerber/GerberContext.h"
#include "gerber/Interpreter.h"
#include "gerber/Rs274xParameters.h"
#include "job/Extents.h"
#include "job/FileFormats.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "render/Renderer.h"
#include "platform/Paths.h"
#include "platform/Ui.h"

#include <sys/stat.h>

namespace perlido {

namespace {
const char* const kNotRs274xMessage =
    "拡張ガーバー（RS274X）と思われないので処理を中止します。フォーマットを確認して下さい。";
}

// Per-command state: the context is built once over the shared format and table, and fileStart
// holds the format as it stood after the last extents pass, so that draw() starts from it.
struct GerberDrillComposer::State {
    State(GerberInFormat& format, ApertureTable& table, Ui& ui) : ctx(format, table, ui) {}
    GerberContext ctx;
    GerberInFormat fileStart;  // the format the file is drawn from: it reads its own declarations again
};

// Every composition difference is switched on; draw() reads leaveTableFileField and
// keepMacroCommentLines from these rules to build its parameter reader.
CompositionRules drillCompositionRules()
{
    CompositionRules rules;
    rules.boxesDrawnAtOnce = true;
    rules.clockwiseArcAlsoAtOnce = true;
    rules.collapsedArcsOnVerticalDiameter = true;
    rules.regionsInFileOrder = true;
    rules.keepMacroCommentLines = true;
    rules.leaveTableFileField = true;
    rules.sizeQuestionSaysNothingShows = true;
    return rules;
}

GerberDrillComposer::GerberDrillComposer(Ui& ui, GerberInFormat& format, ApertureTable& table, RegionFill regionFill,
                                         FormatChoice choice)
    : m_ui(ui), m_format(format), m_table(table), m_regionFill(regionFill), m_choice(choice),
      m_chosenFormat(format.format), m_state(std::make_unique<State>(format, table, ui))
{
    GerberContext& ctx = m_state->ctx;
    ctx.rules = drillCompositionRules();
    ctx.regionFill = regionFill;
    // One positive page in black, whatever the Gerber tab's colours and polarity say.
    ctx.colours.rowColour = kBlack;
    ctx.colours.rowBrushColour = kBlack;
    ctx.colours.negativeImage = false;
}

// Gives the shared format back the format that was chosen when the composer was made, whatever
// format the last composed file was decided to use.
GerberDrillComposer::~GerberDrillComposer() { m_format.format = m_chosenFormat; }

ComposeMeasure GerberDrillComposer::measure(const std::string& gerberPath, CancelPoll& poll)
{
    ComposeMeasure out;
    // The decision is cached by path, so decideFileFormat (and any question it asks) runs once per
    // file, even when the same Gerber file is composed under several drill files.
    auto decided = m_fileFormats.find(gerberPath);
    if (decided == m_fileFormats.end())
        decided = m_fileFormats
                      .emplace(gerberPath, decideFileFormat(gerberPath, m_choice, m_chosenFormat, m_ui))
                      .first;
    m_format.format = decided->second;
    m_ui.showPrinting(fileNamePart(gerberPath) + "を印刷中です");
    NumberFormat& number = m_state->ctx.number;
    ExtentsInput input;
    // Only slot 1 of the extents input is filled, and the results are read from slot 1 as well.
    input.paths[1] = gerberPath;
    input.rules = &m_state->ctx.rules;
    const ExtentsResult extents = runExtentsPass(input, m_format, number, false, poll);
    // Taken before the outcome checks, so the snapshot is updated even when the pass was cancelled
    // or the file was refused.
    m_state->fileStart = m_format;
    if (extents.outcome == ExtentsResult::Outcome::Cancelled) {
        out.outcome = ComposeMeasure::Outcome::EndCommand;
        return out;
    }
    // The job's failure path shows the message and ends the command.
    if (extents.outcome == ExtentsResult::Outcome::NotRs274x) throw PerlidoError(kNotRs274xMessage, gerberPath);
    if (extents.missingFormat[1] || extents.missingUnit[1])
        m_ui.messageDlg(missingDeclarationsWarning(gerberPath, extents.missingFormat[1], extents.missingUnit[1], m_format),
                        MsgType::Warning, MsgButtons::Ok);
    if (extents.parameterSeen) {
        // Hand edits of the table would be lost to the file's own apertures.
        if (m_tableGuard && !m_tableGuard()) {
            out.outcome = ComposeMeasure::Outcome::Declined;
            return out;
        }
        const std::string before = m_table.fileField();
        // Only the first loaded table replaced since the last takeTableReplaced() is kept; an
        // empty field and the unsaved marker name no loaded table.
        if (!before.empty() && before != Rs274xParameters::kUnsaved && m_tableReplaced.empty()) m_tableReplaced = before;
        m_table.setFileField("");
        m_table.setCaption(ApertureTable::kDefaultCaption);
        m_table.clearAll();
    }
    // Copied field by field into the drill extents, in the units the pass produced, with no
    // scaling.
    const Extents& e = extents.fileExtents[1];
    out.outcome = ComposeMeasure::Outcome::Ready;
    out.extents.minX = e.minX;
    out.extents.maxX = e.maxX;
    out.extents.minY = e.minY;
    out.extents.maxY = e.maxY;
    return out;
}

bool GerberDrillComposer::draw(const std::string& gerberPath, Canvas& canvas, const DeviceMapping& mapping,
                               CancelPoll& poll)
{
    GerberContext& ctx = m_state->ctx;
    ctx.mapping = mapping;
    // Mirroring is forced off whatever the caller's mapping says.
    ctx.mapping.mirrored = false;
    // Each draw restarts from the measured format, since the interpreter's FS and MO may change it
    // while drawing.
    m_format = m_state->fileStart;
    deriveNumberFormat(m_format, ctx.number);
    ByteReader in(gerberPath);
    ctx.filePath = gerberPath;
    ctx.simplifiedWarned = false;
    // With leaveTableFileField set, the third argument is false, so the table's file field is not
    // written while parameters are read.
    Rs274xParameters params(m_table, m_format, !ctx.rules.leaveTableFileField, ctx.rules.keepMacroCommentLines);
    params.setUi(&m_ui);
    // The file is drawn in black with solid fills; the drill page tints it.
    Renderer renderer(ctx, canvas, Paint{Pen{kBlack}, Brush{kBlack, BrushStyle::Solid}});
    GerberInterpreter interpreter(ctx, renderer, poll, params);
    struct stat st;
    // The reading phase is sized by the file's byte count, or 0 when stat fails.
    poll.beginPhase(JobProgress::Phase::Reading,
                    ::stat(readablePath(gerberPath).c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0);
    // Any result other than Completed (a cancel or a No to an aperture question) abandons the
    // page.
    if (readingFile(gerberPath, in, [&] { return interpreter.run(in); }) != PassResult::Completed) return false;
    try {
        if (!renderer.flush(&poll)) return false;
    } catch (const PerlidoError& e) {
        // An error that already names a file passes through unchanged; one without a context is
        // thrown again naming this Gerber file.
        if (!e.context().empty()) throw;
        throw PerlidoError(e.what(), gerberPath);
    }
    return true;
}

}  // namespace perlido
