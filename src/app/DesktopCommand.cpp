// DesktopCommand: reading the desktop program's command line into the model.
#include "app/DesktopCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "app/MainModel.h"
#include "app/ParameterFile.h"
#include "job/FabPackage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace perlido {

namespace {

// Takes the extension from the file name part only, so a dot in a folder name is ignored:
// "dir.v2/board" gives "" and "a/B.DRL" gives ".drl". The dot is kept, so the result compares
// directly against the drill list.
std::string lowerExtension(const std::string& path)
{
    const std::string name = fileNamePart(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    // The unsigned char parameter keeps std::tolower defined for bytes above 127.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The error's context goes on a second line only when it is not empty.
void showError(Ui& ui, const PerlidoError& e)
{
    ui.messageDlg(e.what() + (e.context().empty() ? std::string() : "\n" + e.context()), MsgType::Error,
                  MsgButtons::Ok);
}

}  // namespace

// A function-local static, built once and returned by reference. Callers therefore share the same
// list.
const std::vector<std::string>& drillFileExtensions()
{
    static const std::vector<std::string> kDrill = {".drl", ".txt", ".xln", ".exc", ".cnc",
                                                    ".tap", ".drd", ".nc",  ".xnc"};
    return kDrill;
}

// Case is ignored through lowerExtension. A name without an extension gives "", which matches no
// entry.
bool isDrillFileName(const std::string& path)
{
    const std::vector<std::string>& drill = drillFileExtensions();
    return std::find(drill.begin(), drill.end(), lowerExtension(path)) != drill.end();
}

// The drill extensions are spliced into the text, so the help follows drillFileExtensions().
std::string desktopUsageText()
{
    std::string extensions;
    for (const std::string& e : drillFileExtensions()) extensions += e + " ";
    return R"(使い方: perlido [オプション] [ファイル...]

ファイルはガーバー印刷の表に指定の順で入ります（15 個まで）。.prm ファイルは
印刷パラメータとして読み込み、)" + extensions + R"(ファイルは
ドリル印刷のタブに入ります。フォルダ、.zip、.gbrjob はパッケージとして開き、
見つかったファイルの一覧を確かめてから両方のタブに入れます。

  --preview          起動後にそのジョブのプレビューを開く
  --stacked          プレビューをガーバーのページの重ね表示で開く（--preview を含む）
  --help             この説明

ジョブの設定は perlido-print gerber と同じです（指定したものだけが
Perlido.INI の値に代わります）:
  --scale S, --auto-scale, --fixed-scale, --tile, --no-title, --offset X,Y, --hatch,
  --colour, --apt FILE, --gap FILE, --format rs274d|rs274x, --unit mm|inch,
  --zeros lz|tz, --coords abs|inc, --arcs full|quarter, --digits I.D
)";
}

// Every option name goes into given before it is handled, so applyDesktopCommandLine can tell
// which were typed. --preview, --stacked and --colour/--color are only recorded here. Operands are
// sorted as a package first, then a .prm, then by drill extension, and anything else becomes a
// Gerber file. A second package or .prm leaves a message.
DesktopCommandLine parseDesktopCommandLine(const std::vector<std::string>& args)
{
    DesktopCommandLine line;
    OptionReader r(args);
    // Passed as readWords' done test, so reading stops right after --help and later words go
    // unchecked.
    const auto help = [&] { return line.action == DesktopCommandLine::Action::Help; };
    r.readWords(
        [&] {
            const std::string& name = r.name();
            line.given.insert(name);
            if (name == "--help" || name == "-h") {
                line.action = DesktopCommandLine::Action::Help;
                return true;
            }
            if (name == "--preview" || name == "--stacked") return true;
            if (name == "--colour" || name == "--color") return true;
            if (name == "--no") return false;  // the desktop asks its questions in windows
            // If neither group knows the name, both return false and readWords reports the option
            // as unknown.
            return pageOption(r, line.page) || gerberInputOption(r, line.input);
        },
        [&](const std::string& word) {
            // The package test comes first, so a word it accepts never reaches the .prm, drill or
            // Gerber branches.
            if (FabPackage::isPackage(word)) {
                if (!line.package.empty()) r.fail("パッケージは 1 つだけ指定できます");
                line.package = word;
            } else if (lowerExtension(word) == ".prm") {
                if (!line.prm.empty()) r.fail("印刷パラメータファイルは 1 つだけ指定できます");
                line.prm = word;
            } else if (isDrillFileName(word)) {
                line.drillFiles.push_back(word);
            } else {
                line.gerberFiles.push_back(word);
            }
        },
        help);
    // --stacked implies --preview.
    line.stacked = line.given.count("--stacked") > 0;
    line.preview = line.given.count("--preview") > 0 || line.stacked;
    line.colourMode = line.given.count("--colour") > 0 || line.given.count("--color") > 0;
    // Help returns before the combination checks, so conflicts among the files are not reported.
    if (help()) return line;
    // Each check runs only while no message is kept, so the reported message is the first problem
    // found.
    if (r.error().empty() && !line.package.empty() &&
        (!line.prm.empty() || !line.gerberFiles.empty() || !line.drillFiles.empty()))
        r.fail("パッケージはほかのファイルと一緒に指定できません");
    if (r.error().empty() && !line.prm.empty() && !line.gerberFiles.empty())
        r.fail("印刷パラメータファイルとガーバーファイルは一緒に指定できません");
    // Any message turns the line Invalid and copies the message for the caller.
    if (!r.error().empty()) {
        line.action = DesktopCommandLine::Action::Invalid;
        line.error = r.error();
    }
    return line;
}

// Applies the parts in this order: the input format, then the table and GAP files, then the typed
// page options, then the parameter file, then the Gerber and drill files. The parameter file is
// loaded after the typed options are set on tab.
void applyDesktopCommandLine(const DesktopCommandLine& line, MainModel& model, Ui& ui)
{
    const auto given = [&](const char* name) { return line.given.count(name) > 0; };
    model.gerberIn = applyGerberInputOptions(line.input, model.gerberIn);
    // Both loads share one try block, so a failing table also skips the GAP import. The error is
    // shown, and the rest of the line is still applied.
    try {
        if (!line.input.apt.empty()) loadTableFile(model.apertures, ui, line.input.apt);
        if (!line.input.gap.empty()) importGapReporting(model.apertures, ui, line.input.gap);
    } catch (const PerlidoError& e) {
        showError(ui, e);
    }

    GerberTab& tab = model.gerber;
    // Only options found in given change the tab, so untyped defaults in line.page never override
    // the settings file.
    if (given("--scale")) {
        tab.scaleGiven = true;
        tab.scaleText = line.page.scale;
    }
    // This runs after the --scale branch, so giving both options ends with scaleGiven false
    // whatever the order typed.
    if (given("--auto-scale")) tab.scaleGiven = false;
    if (given("--fixed-scale")) tab.fixedScale = true;
    if (given("--no-title")) tab.printTitle = false;
    if (given("--tile")) tab.tilePages = true;
    if (given("--offset")) {
        tab.offsetXText = line.page.offsetX;
        tab.offsetYText = line.page.offsetY;
    }
    if (given("--hatch")) tab.regionFill = RegionFill::Hatch;
    if (line.colourMode) tab.colourMode = true;

    if (!line.prm.empty()) {
        try {
            loadParameterFile(fullPath(line.prm), tab, ui);
        } catch (const PerlidoError& e) {
            showError(ui, e);
        }
    }
    if (!line.gerberFiles.empty()) {
        // In the order given, unlike the file dialog, which sorts.
        std::array<std::string, GerberTab::kFileRows> files;
        // Names beyond kFileRows are dropped and a warning is shown. Unused array entries stay
        // empty, and taken tells setFiles how many are filled.
        const std::size_t taken = std::min<std::size_t>(line.gerberFiles.size(), GerberTab::kFileRows);
        // Each name becomes a full path before it enters the tab.
        for (std::size_t i = 0; i < taken; ++i) files[i] = fullPath(line.gerberFiles[i]);
        tab.setFiles(files, int(taken));
        if (taken < line.gerberFiles.size())
            ui.messageDlg("ガーバーファイルは 15 個までです。指定された " + std::to_string(line.gerberFiles.size()) +
                              " 個のファイルのうち、先頭の 15 個を読み込みました。",
                          MsgType::Warning, MsgButtons::Ok);
    }
    if (!line.drillFiles.empty()) {
        std::vector<std::string> drills;
        // Drill files are made full paths in the order given.
        for (const std::string& f : line.drillFiles) drills.push_back(fullPath(f));
        selectDrillFiles(model.drill, drills);
    }
}

}  // namespace perlido
