// PrintCommand: option parsing, usage text and the Gerber command of perlido-print.
#include "app/PrintCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "app/PackageTabs.h"
#include "app/ParameterFile.h"
#include "drill/DrillTab.h"
#include "job/FabPackage.h"
#include "app/Settings.h"
#include "platform/ColourNames.h"
#include "platform/TextFile.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberTab.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/InputSpool.h"
#include "platform/PageGeometry.h"
#include "platform/Strings.h"

#include <filesystem>
#include <memory>

namespace perlido {

// Returns the help for every command in one text, the Gerber options written out here and the
// output options appended from outputUsageText.
std::string usageText()
{
    return R"(使い方: perlido-print gerber [オプション] ファイル...
       perlido-print gerber [オプション] --prm FILE.prm
       perlido-print gerber [オプション] パッケージ（フォルダ、.zip、.gbrjob）
       perlido-print drill [オプション] ドリルファイル[=ガーバーファイル]...
       perlido-print table [出力オプション] テーブル.apt|ファイル.gap
       perlido-print diff [オプション] 旧 新
       perlido-print calibrate --printer QUEUE [--measured 幅x高さ]
       perlido-print --help

ドリル印刷のオプションは perlido-print drill --help をご覧下さい。
calibrate はプリンタの校正ページを印刷し、測った枠の寸法から校正を保存します
（perlido-print calibrate --help）。
table はアパーチャテーブル（.apt とマクロファイル、または GAP ファイル）の一覧を印刷します。
diff は基板の 2 つの版を比べ、変わった所を色分けして印刷します（perlido-print diff --help）。
終了コード 0 は同じ（何も出力しない）、4 は違いがある。

ガーバーファイル（最大 15 個）をグリッドの 1 行目から順に並べ、ガーバー印刷を行います。
印刷する各行が 1 ページになり、全ページが同じスケール・同じ位置に印刷されます。

スケールとページ:
  --scale S          スケール指定（既定 1.00）
  --auto-scale       自動スケール（用紙に合わせる）
  --fixed-scale      指定スケールをそのまま使う（用紙に合わせず、横向きにもしない）
  --no-title         タイトル行を印刷しない
  --ruler            下と左の余白に 100 mm の定規（ページのスケール、校正込み）を印刷する
  --tile             分割印刷: 指定スケールで用紙に収まらない基板を縮小せず、複数枚の用紙に
                     10 mm ずつ重ねて印刷する（各用紙にトンボと「行 A / 列 1 (2 x 2 枚)」、1 枚目に割付図）
  --hatch            G36/G37 の領域をハッチングで塗る（既定は塗潰し）
  --offset X,Y       用紙上のオフセット (mm)

パッケージ（CAD が出力したフォルダ、zip アーカイブ、KiCad の .gbrjob ファイル）:
  ファイルを内容でガーバー・ドリル・その他に分け、各層の機能（X2 属性、ジョブファイル、
  ファイル名の順に調べる）で上面から下面の順に並べます。ページの名前は
  「F.Cu (Copper,L1,Top) board-F_Cu.gbr」のように機能とファイル名です。ネガの層は
  ネガで印刷します。ドリルファイルは perlido-print drill パッケージ で印刷します。
  --mirror-bottom    下面の層をミラーで印刷する

ファイルごとの設定（FILE はファイル名、指定どおりのパス、またはパッケージの層名 B.Cu など）:
  --mirror FILE            ミラーで印刷する
  --negative FILE          ネガで印刷する
  --row-colour FILE=COLOUR その行の色（--colours と同じ書き方。カラー印刷になる）
  --add FILE=MEMBER        FILE のページに MEMBER を加える（＋。指定の順に 4 個まで）
  --subtract FILE=MEMBER   FILE のページから MEMBER を除く（－）

複数ファイルの合成（印刷パラメータファイル）:
  --prm FILE.prm     印刷パラメータファイルのグリッドで印刷する（ガーバーファイルは
                     パラメータファイルと同じフォルダから読む。ファイル名は指定しない）
  --colour           カラー印刷（行ごとの色で印刷する。既定はモノクロ）
  --colours C1,...   行 1 からの色: clRed などの色名、$00BBGGRR、#RRGGBB
                     （既定: カレントフォルダの Perlido.INI の色、無ければ組込みの色）

アパーチャ:
  --apt FILE         アパーチャテーブルファイル (.apt) とそのマクロファイル (.lib) を読み込む
  --gap FILE         GAP ファイルのアパーチャをテーブルに取り込む
  --no               アパーチャの問い合わせに「いいえ」と答える（既定は「はい」）

入力フォーマット（既定: カレントフォルダの Perlido.INI、無ければ組込みの値）:
  --format auto|rs274d|rs274x
                     auto（既定）: ファイルごとに内容から決める（最初の座標や D01〜D03 より
                     前に %FS などのパラメータブロックがあれば RS-274X、無ければ RS-274D）
  --unit mm|inch
  --zeros lz|tz      ゼロサプレス
  --coords abs|inc   絶対座標 / 相対座標
  --arcs full|quarter
  --digits I.D       整数部と小数部の桁数（例 3.3, 2.4）

)" + outputUsageText();
}

namespace {

// The options of "gerber" beyond the shared groups.
bool gerberOption(OptionReader& r, GerberCommandOptions& o, CommandLine& result)
{
    // Returns true when the word belonged to the Gerber options here or to one of the shared
    // groups, false when no group knew it. A malformed value is recorded through r.fail and still
    // returns true, so the reader keeps going and the first error is the one reported.
    const std::string& name = r.name();
    std::string v;
    if (name == "--help" || name == "-h") {
        result.action = CommandLine::Action::Help;
    } else if (name == "--prm") {
        r.value(o.prm);
    } else if ((name == "--colour" || name == "--color") && r.word().find('=') == std::string::npos) {
        o.colourMode = true;
    } else if (name == "--mirror-bottom") {
        o.mirrorBottom = true;
    } else if (name == "--mirror" || name == "--negative") {
        FileOption f;
        f.kind = name == "--mirror" ? FileOption::Kind::Mirror : FileOption::Kind::Negative;
        // The option is kept only when the reader yielded its file; otherwise nothing is added.
        if (r.value(f.file)) o.fileOptions.push_back(f);
    } else if (name == "--row-colour" || name == "--row-color" || name == "--colour" || name == "--color" ||
               name == "--add" || name == "--subtract") {
        // No value read: the option counts as handled and nothing is added.
        if (!r.value(v)) return true;
        // Splits at the last '=', so "a=b=clRed" gives file "a=b" and value "clRed". An '=' first
        // ("=clRed"), last ("a=") or missing ("a") is refused.
        const std::size_t eq = v.rfind('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
            return r.fail(name + " は FILE=" + (name == "--add" || name == "--subtract" ? "MEMBER" : "COLOUR") +
                          " の形で指定して下さい: " + v),
                   true;
        FileOption f;
        f.kind = name == "--add"        ? FileOption::Kind::Add
                 : name == "--subtract" ? FileOption::Kind::Subtract
                                        : FileOption::Kind::Colour;
        f.file = v.substr(0, eq);
        f.value = v.substr(eq + 1);
        // The colour is checked here so that applyFileOptions can take the parsed value without
        // testing it again.
        if (f.kind == FileOption::Kind::Colour && !parseColourArgument(f.value))
            return r.fail(name + " の色が正しくありません: " + f.value), true;
        // A row colour implies colour printing, as --colour does.
        if (f.kind == FileOption::Kind::Colour) o.colourMode = true;
        o.fileOptions.push_back(f);
    } else if (name == "--colours" || name == "--colors") {
        if (!r.value(v)) return true;
        std::vector<Colour> colours;
        for (const std::string& item : splitAt(v, ',')) {
            const std::optional<Colour> colour = parseColourArgument(item);
            if (!colour) return r.fail(name + " の色が正しくありません: " + item), true;
            colours.push_back(*colour);
        }
        // One colour per grid row, so at most 15. Fewer colours replace rows 1 ... n only;
        // runGerberCommand leaves the other rows with the settings' colours.
        if (colours.size() > std::size_t(GerberTab::kFileRows)) return r.fail(name + " の色は 15 個までです"), true;
        o.rowColours = colours;
    } else {
        // The shared groups are tried in this order, and the first that takes the word wins.
        return pageOption(r, o) || gerberInputOption(r, o) || outputOption(r, o.output);
    }
    return true;
}

CommandLine parse(const std::vector<std::string>& args)
{
    CommandLine result;
    OptionReader r(args);
    if (r.atEnd()) {
        result.error = "コマンドがありません";
        return result;
    }
    // The first word picks the command; only "gerber" and "table" are parsed here.
    const std::string command = r.nextWord();
    if (command == "--help" || command == "-h" || command == "help") {
        result.action = CommandLine::Action::Help;
        return result;
    }
    if (command != "gerber" && command != "table") {
        result.error = "不明なコマンドです: " + command;
        return result;
    }
    const bool tableList = command == "table";
    result.action = tableList ? CommandLine::Action::Table : CommandLine::Action::Gerber;
    GerberCommandOptions& o = result.gerber;
    // Lets readWords stop reading once --help has been seen, so the words after it are not
    // checked.
    const auto help = [&] { return result.action == CommandLine::Action::Help; };
    // Option words go through gerberOption; every other word is taken as a file, in order.
    r.readWords([&] { return gerberOption(r, o, result); },
                [&](const std::string& word) { o.files.push_back(word); }, help);
    if (help()) return result;
    // Each check below runs only while no earlier one has failed, so the message shown is the
    // first problem found. "table" needs exactly one table or GAP file.
    if (tableList && r.error().empty() && o.files.size() != 1)
        r.fail("テーブルファイル (.apt) か GAP ファイル (.gap) を 1 つ指定して下さい");
    if (r.error().empty() && !o.prm.empty() && !o.files.empty()) r.fail("--prm とガーバーファイルは一緒に指定できません");
    if (r.error().empty() && o.prm.empty() && o.files.empty() && !tableList) r.fail("ガーバーファイルを指定して下さい");
    // A package fills the whole grid by itself, so with two or more words every one is tested, and
    // the first package found is named in the error.
    if (r.error().empty() && o.files.size() > 1 && !tableList)
        for (const std::string& f : o.files)
            if (FabPackage::isPackage(f)) {
                r.fail("パッケージ（フォルダ、.zip、.gbrjob）はほかのファイルと一緒に指定できません: " + f);
                break;
            }
    // Applies to "table" too, where exactly one file has already been required.
    if (r.error().empty() && o.files.size() > std::size_t(GerberTab::kFileRows))
        r.fail("ガーバーファイルは 15 個までです（" + std::to_string(o.files.size()) + " 個指定されました）");
    // Any recorded error turns the result into Invalid with that message, even though the action
    // was set from the command.
    if (!r.error().empty()) {
        result.action = CommandLine::Action::Invalid;
        result.error = r.error();
    }
    return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) { return parse(args); }

std::optional<Colour> parseColourArgument(const std::string& text)
{
    // "#RRGGBB" is read as a hex number by prefixing '$', then red and blue are swapped into
    // $00BBGGRR. Example: "#FF0000" gives 0xFF0000, then 0x0000FF, which is red in the settings'
    // byte order. Exactly seven characters are needed; otherwise the text goes to the name and
    // number parser.
    if (text.size() == 7 && text[0] == '#') {
        int rgb = 0;
        if (!tryStrToInt("$" + text.substr(1), rgb)) return std::nullopt;
        const Colour v = Colour(rgb);
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);  // to $00BBGGRR
    }
    return tryTextToColour(text);
}

AppSettings commandSettings(const std::string& startFolder, Ui& ui)
{
    AppSettings settings;
    const std::string path = settingsPath(startFolder);
    // With no Perlido.INI in startFolder, the built-in values of AppSettings stand.
    if (fileExists(path)) readSettings(path, settings, ui);
    return settings;
}

int jobExitCode(JobOutcome outcome, int pagesAbandoned)
{
    // A cancel and a finished job with pages abandoned both give 3; a cancelled dialog counts as
    // success (0).
    switch (outcome) {
    case JobOutcome::Failed: return ExitFailed;
    case JobOutcome::Interrupted: return ExitInterrupted;
    case JobOutcome::Cancelled: return ExitPagesAbandoned;
    case JobOutcome::Finished: return pagesAbandoned > 0 ? ExitPagesAbandoned : ExitOk;
    case JobOutcome::DialogCancelled: return ExitOk;
    }
    // Reached only by a value outside the enum's listed cases.
    return ExitFailed;
}

namespace {

// The row a FILE of a per-file option names: the path as given, else the file name, else a
// package layer's short name; 0 when none does.
int rowNamed(const GerberTab& tab, const std::string& file)
{
    // Three passes in order of priority: full path, then file name, then page label. Any row's
    // full-path match beats a name match in an earlier row. Empty rows never match.
    const std::string full = fullPath(file);
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        if (!tab.paths[std::size_t(row)].empty() && tab.paths[std::size_t(row)] == full) return row;
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        if (!tab.paths[std::size_t(row)].empty() && fileNamePart(tab.paths[std::size_t(row)]) == file) return row;
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        if (!tab.paths[std::size_t(row)].empty() && tab.pageLabels[std::size_t(row)] == file) return row;
    return 0;
}

// Member rows are written two characters wide: row 3 gives " 3" and row 12 gives "12".
std::string memberText(int row) { return (row < 10 ? " " : "") + std::to_string(row); }

}  // namespace

// Options are applied in the order given. The first one that cannot be applied stops the loop with
// its message, and the options before it stay applied to the tab.
std::string applyFileOptions(const std::vector<FileOption>& options, GerberTab& tab)
{
    for (const FileOption& f : options) {
        const int row = rowNamed(tab, f.file);
        if (row == 0) return f.file + " はこのジョブのファイルではありません";
        switch (f.kind) {
        case FileOption::Kind::Mirror: tab.cell(row, GerberTab::ColMirror) = GerberTab::kYes; break;
        case FileOption::Kind::Negative: tab.cell(row, GerberTab::ColPolarity) = GerberTab::kNegative; break;
        // Parsing has already checked this colour, so the dereference finds a value.
        case FileOption::Kind::Colour: tab.rowColours[std::size_t(row)] = *parseColourArgument(f.value); break;
        case FileOption::Kind::Add:
        case FileOption::Kind::Subtract: {
            const int member = rowNamed(tab, f.value);
            if (member == 0) return f.value + " はこのジョブのファイルではありません";
            int slot = 0;
            while (slot < 4 && !tab.cell(row, GerberTab::ColMember1 + 2 * slot).empty()) ++slot;
            if (slot == 4) return f.file + " に合成できるファイルは 4 個までです";
            tab.cell(row, GerberTab::ColSign1 + 2 * slot) =
                f.kind == FileOption::Kind::Add ? GerberTab::kPlus : GerberTab::kMinus;
            tab.cell(row, GerberTab::ColMember1 + 2 * slot) = memberText(member);
            break;
        }
        }
    }
    return {};
}

int runGerberCommand(const GerberCommandOptions& o, const std::string& startFolder, Printer& printer, Ui& ui,
                     GerberJobReport* reportOut)
{
    // An output that would overwrite an input is refused before anything is read.
    std::vector<std::string> inputs;
    // The --prm path is checked here as it stands; the Gerber files it names are checked after
    // loading.
    for (const std::string& f : o.files) inputs.push_back(f);
    for (std::string& f : tableInputs(o)) inputs.push_back(std::move(f));
    inputs.push_back(o.prm);
    if (refuseOutputOverInput(o.output, inputs, ui)) return ExitUsage;
    const AppSettings settings = commandSettings(startFolder, ui);
    // Command-line format options are laid over the settings' input format.
    GerberInFormat format = applyGerberInputOptions(o, settings.gerberIn);
    ApertureTable table;
    // The aperture table is loaded before the grid, and a failure ends with exit code 1 before any
    // Gerber file is read.
    if (!o.apt.empty() || !o.gap.empty()) {
        try {
            if (!o.apt.empty()) loadTableFile(table, ui, o.apt);
            if (!o.gap.empty()) importGapReporting(table, ui, o.gap);
        } catch (const PerlidoError& e) {
            ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }

    GerberTab tab;
    // Settings colours are indexed from 0 and tab rows from 1. --colours then overrides rows 1 ...
    // n; for example, three colours replace rows 1 to 3, and rows 4 to 15 keep the settings'
    // colours.
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        tab.rowColours[std::size_t(row)] = settings.rowColours[std::size_t(row - 1)];
    if (o.rowColours)
        for (std::size_t i = 0; i < o.rowColours->size(); ++i) tab.rowColours[i + 1] = (*o.rowColours)[i];
    tab.colourMode = o.colourMode;
    if (!o.prm.empty()) {
        try {
            // A missing Gerber file has already shown its message, so only the exit code is left
            // to give.
            if (loadParameterFile(o.prm, tab, ui) != ParameterLoadResult::Loaded) return ExitFailed;
        } catch (const PerlidoError& e) {
            ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }
    // A package is opened and laid out; its files live as long as the job.
    std::unique_ptr<FabPackage> package;
    // Parsing lets a package through only as the sole file.
    if (o.files.size() == 1 && FabPackage::isPackage(o.files[0])) {
        try {
            package = std::make_unique<FabPackage>(o.files[0]);
        } catch (const PerlidoError& e) {
            ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
        if (const std::string ignored = ignoredFilesMessage(*package); !ignored.empty())
            ui.messageDlg(ignored, MsgType::Information, MsgButtons::Ok);
        PackageLayout layout = defaultLayout(*package);
        layout.mirrorBottom = o.mirrorBottom;
        DrillTab drills;
        // Files beyond the 15th row only bring a warning and the job goes on. The drill tab filled
        // here is not used again by this command.
        if (const int left = fillTabsFromPackage(*package, layout, tab, drills))
            ui.messageDlg(tooManyLayersMessage(int(package->gerberFiles().size()), left), MsgType::Warning,
                          MsgButtons::Ok);
        // An empty package is detected only after filling, so an empty tab is never printed.
        if (package->gerberFiles().empty()) {
            ui.messageDlg(fileNamePart(package->path()) + " にガーバーファイルがありません", MsgType::Error,
                          MsgButtons::Ok);
            return ExitFailed;
        }
    } else {
        // Plain files take rows 1 ... n in command-line order, each with its full path in the slot
        // and its file name in the grid.
        for (std::size_t i = 0; i < o.files.size(); ++i) {
            const std::string path = fullPath(o.files[i]);
            tab.paths[i + 1] = path;
            tab.cell(int(i) + 1, GerberTab::ColFileName) = fileNamePart(path);
        }
    }
    // File options are applied after the grid is filled, so their names resolve against the rows.
    // A wrong name counts as a usage error (exit code 2).
    if (const std::string wrong = applyFileOptions(o.fileOptions, tab); !wrong.empty()) {
        ui.messageDlg(wrong, MsgType::Error, MsgButtons::Ok);
        return ExitUsage;
    }
    // The files a parameter file names are known only now, so the overwrite check is repeated
    // against them.
    if (!o.prm.empty()) {
        const std::vector<std::string> gridFiles(tab.paths.begin(), tab.paths.end());
        if (refuseOutputOverInput(o.output, gridFiles, ui)) return ExitUsage;
    }
    // A pipe is read once, into a temporary file, as the job reads each file twice.
    InputSpool spool;
    try {
        // Each non-empty path is spooled; a stop request during reading gives exit code 130
        // instead of a failure message.
        for (const std::string& path : tab.paths)
            if (!path.empty()) spool.add(path, [&] { return ui.stopRequested(); });
    } catch (const PerlidoError& e) {
        if (ui.stopRequested()) return ExitInterrupted;
        ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    tab.scaleGiven = o.scaleGiven;
    tab.scaleText = o.scale;
    tab.fixedScale = o.fixedScale;
    tab.printTitle = o.title;
    tab.printRuler = o.ruler;
    tab.tilePages = o.tile;
    tab.regionFill = o.hatch ? RegionFill::Hatch : RegionFill::Solid;
    tab.offsetXText = o.offsetX;
    tab.offsetYText = o.offsetY;
    // For a package, the tab's format choice is replaced only when --format was given; otherwise
    // it keeps the value it already holds.
    if (!package || o.format) tab.formatChoice = formatChoiceOf(o);

    // The RS-274X parameters share the table and the format with the job and ask their questions
    // through ui.
    Rs274xParameters params(table, format);
    params.setUi(&ui);
    GerberJob job(tab, format, table, ui, printer, params);
    const GerberJobReport report = job.run();
    // The report is copied out before its outcome and abandoned-page count become the exit code.
    if (reportOut) *reportOut = report;
    return jobExitCode(report.outcome, report.pagesAbandoned);
}

}  // namespace perlido
