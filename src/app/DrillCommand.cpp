// DrillCommand: option parsing, usage text and the drill command of perlido-print.
#include "app/DrillCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/ApertureTable.h"
#include "aperture/GapImport.h"
#include "app/PackageTabs.h"
#include "job/FabPackage.h"
#include "job/GerberTab.h"
#include "drill/DrillComposer.h"
#include "drill/DrillTab.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/OutputFile.h"
#include "platform/InputSpool.h"
#include "platform/PageGeometry.h"
#include "platform/Paths.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace perlido {

// Returns the Japanese help for the drill command: its own options in one raw string, followed by
// the output options text that outputUsageText supplies.
std::string drillUsageText()
{
    return R"(使い方: perlido-print drill [オプション] ドリルファイル[=ガーバーファイル]...
       perlido-print drill [オプション] [--compose] パッケージ（フォルダ、.zip、.gbrjob）

ドリルファイルを指定の順にドリル印刷します。ドリルファイルごとに、穴の位置にツール別の
マークを描いた図面ページと、ツール表（マーク・ツール・仕上径・数量）のページの 2 ページ
になります。「=」の後にガーバーファイルを書くと、そのガーバーデータを先に描き、その上に
マークを重ねます（最初の「=」までがドリルファイルです）。

パッケージを指定すると、その中のドリルファイルを名前の順に印刷します。ページの名前は
「Drill PTH (Plated,1,2,PTH) board-PTH.drl」のように機能とファイル名です。
  --compose          各ドリルファイルを、その穴が始まる銅箔層（普通は 1 層目）の上に重ねる

スケールとページ:
  --scale S          スケール指定（既定 1.00）
  --auto-scale       自動スケール（用紙に合わせる）
  --fixed-scale      指定スケールをそのまま使う（用紙に合わせず、横向きにもしない）
  --no-title         タイトル行を印刷しない
  --ruler            下と左の余白に 100 mm の定規（ページのスケール、校正込み）を印刷する
  --tile             分割印刷: 指定スケールで用紙に収まらない図面を縮小せず、複数枚の用紙に
                     10 mm ずつ重ねて印刷する（各用紙にトンボと「行 A / 列 1 (2 x 2 枚)」、1 枚目に割付図）
  --offset X,Y       用紙上のオフセット (mm)

ドリル入力フォーマット（既定: カレントフォルダの Perlido.INI、無ければ組込みの値
ミリ・LZ・絶対座標・整数部 3 桁・小数部 2 桁・X0Y0 ヒット認識なし）:
  --drill-unit mm|inch
  --drill-zeros lz|tz      ゼロサプレス
  --drill-coords abs|inc   絶対座標 / 相対座標
  --drill-digits I.D       整数部 (1〜4) と小数部 (1〜5) の桁数（例 3.3, 2.4）
  --x0y0-hit               X0Y0 のデータもヒットとして印刷する
  --drill-format header|settings
                           header: ファイルのヘッダ (METRIC/INCH、LZ/TZ、FILE_FORMAT など) が
                           書いている単位・ゼロサプレス・桁数を使い、書いていないものだけ設定を
                           使う。settings: 設定だけを使い、ヘッダが設定と違えば警告する
                           （既定は Perlido.INI の「ヘッダの書式を使う」、無ければ settings）

合成するガーバーファイル（perlido-print gerber と同じ指定）:
  --apt FILE         アパーチャテーブルファイル (.apt) とそのマクロファイル (.lib) を読み込む
  --gap FILE         GAP ファイルのアパーチャをテーブルに取り込む
  --format auto|rs274d|rs274x
                     auto（既定）: ファイルごとに内容から決める
  --unit mm|inch
  --zeros lz|tz
  --coords abs|inc
  --arcs full|quarter
  --digits I.D       整数部と小数部の桁数（例 3.3, 2.4）
  --hatch            G36/G37 の領域をハッチングで塗る（既定は塗潰し）
  --no               アパーチャの問い合わせに「いいえ」と答える（既定は「はい」）

)" + outputUsageText();
}

namespace {

// The options of "drill" beyond the shared groups: its own input format.
bool drillOption(OptionReader& r, DrillCommandOptions& o, DrillCommandLine& result)
{
    // Returns true when this option or one of the shared groups took the word. --help only records
    // the Help action; the reader goes on reading, and parse decides what to do with it.
    const std::string& name = r.name();
    if (name == "--help" || name == "-h") result.action = DrillCommandLine::Action::Help;
    else if (name == "--drill-unit") r.choice<Unit>({{"mm", Unit::Mm}, {"inch", Unit::Inch}}, o.unit);
    else if (name == "--drill-zeros") r.choice<ZeroSuppress>({{"lz", ZeroSuppress::LZ}, {"tz", ZeroSuppress::TZ}}, o.suppress);
    else if (name == "--drill-coords") r.choice<CoordType>({{"abs", CoordType::Absolute}, {"inc", CoordType::Incremental}}, o.type);
    else if (name == "--drill-digits") r.digits('4', '5', o.integerDigits, o.decimalDigits);
    else if (name == "--x0y0-hit") o.x0y0Hit = true;
    else if (name == "--compose") o.compose = true;
    else if (name == "--drill-format") r.choice<bool>({{"header", true}, {"settings", false}}, o.formatFromHeader);
    else return pageOption(r, o) || gerberInputOption(r, o.gerber) || outputOption(r, o.output);
    return true;
}

// The action starts as Drill and changes only to Help or Invalid. The third argument lets the
// reader see whether --help has been met.
DrillCommandLine parse(const std::vector<std::string>& args)
{
    DrillCommandLine result;
    result.action = DrillCommandLine::Action::Drill;
    OptionReader r(args);
    DrillCommandOptions& o = result.drill;
    const auto help = [&] { return result.action == DrillCommandLine::Action::Help; };
    r.readWords([&] { return drillOption(r, o, result); },
                [&](const std::string& word) {
                    // DRILL or DRILL=GERBER: the drill file runs to the first "=".
                    const std::size_t eq = word.find('=');
                    DrillCommandOptions::File file;
                    // For example, "a.drl=b.gbr" gives drill "a.drl" and gerber "b.gbr", and
                    // "a=b=c" gives "a" and "b=c". A word without "=" has eq equal to npos, so the
                    // whole word is the drill file and gerber stays empty.
                    file.drill = word.substr(0, eq);
                    if (eq != std::string::npos) file.gerber = word.substr(eq + 1);
                    // A word that starts with "=", such as "=b.gbr", has no drill part and fails.
                    if (file.drill.empty()) r.fail("ドリルファイルの名前がありません: " + word);
                    else o.files.push_back(file);
                },
                help);
    // Help wins over everything: no file is needed, and any error already recorded is not
    // reported.
    if (help()) return result;
    // Each check runs only while no error is recorded, so the first failure's message is the one
    // kept.
    if (r.error().empty() && o.files.empty()) r.fail("ドリルファイルを指定して下さい");
    // A package must be the only word on the line. A single package passes this check; so does
    // "pkg.zip=x.gbr", which runDrillCommand then treats as a plain drill file.
    if (r.error().empty() && o.files.size() > 1)
        for (const DrillCommandOptions::File& f : o.files)
            if (FabPackage::isPackage(f.drill)) {
                r.fail("パッケージ（フォルダ、.zip、.gbrjob）はほかのファイルと一緒に指定できません: " + f.drill);
                break;
            }
    // Any recorded error turns the result into Invalid and copies its message.
    if (!r.error().empty()) {
        result.action = DrillCommandLine::Action::Invalid;
        result.error = r.error();
    }
    return result;
}

}  // namespace

// Public entry point; the parsing itself stays in the anonymous namespace.
DrillCommandLine parseDrillCommandLine(const std::vector<std::string>& args) { return parse(args); }

// Starts from the settings' drill format and overrides only the fields the command gave. For
// example, "--drill-unit inch" over settings in mm gives inch, and every other field keeps its
// settings value.
DrillInFormat drillCommandInputFormat(const DrillCommandOptions& o, const AppSettings& settings)
{
    DrillInFormat f = settings.drillIn;
    // The drill tab's format window always reads ASCII.
    f.code = DrillCode::Ascii;
    if (o.unit) f.unit = *o.unit;
    if (o.suppress) f.suppress = *o.suppress;
    if (o.type) f.type = *o.type;
    if (o.integerDigits) f.integerDigits = *o.integerDigits;
    if (o.decimalDigits) f.decimalDigits = *o.decimalDigits;
    // The flag can only switch X0Y0 hits on; without it the settings' choice stays, whatever that
    // is.
    if (o.x0y0Hit) f.x0y0 = X0Y0Hit::Yes;
    if (o.formatFromHeader) f.formatFromHeader = *o.formatFromHeader;
    return f;
}

// Steps in order: the overwrite check, settings, both input formats, the aperture table, filling
// the drill tab, spooling the inputs, copying the page options, then the job. Each failure before
// the job returns at once with its own exit code.
int runDrillCommand(const DrillCommandOptions& o, const std::string& startFolder, Printer& printer, Ui& ui,
                    DrillJobReport* reportOut)
{
    // An output that would overwrite an input is refused before anything is read.
    std::vector<std::string> inputs = tableInputs(o.gerber);
    for (const DrillCommandOptions::File& file : o.files) {
        inputs.push_back(file.drill);
        inputs.push_back(file.gerber);
    }
    if (refuseOutputOverInput(o.output, inputs, ui)) return ExitUsage;
    // Settings are read from startFolder only after the overwrite check has passed.
    const AppSettings settings = commandSettings(startFolder, ui);
    const DrillInFormat drillFormat = drillCommandInputFormat(o, settings);
    GerberInFormat gerberFormat = applyGerberInputOptions(o.gerber, settings.gerberIn);
    ApertureTable table;
    // The .apt file is loaded before the GAP import, so the GAP apertures go into the loaded
    // table. Any PerlidoError from either step is shown and ends the run with ExitFailed.
    if (!o.gerber.apt.empty() || !o.gerber.gap.empty()) {
        try {
            if (!o.gerber.apt.empty()) loadTableFile(table, ui, o.gerber.apt);
            if (!o.gerber.gap.empty()) importGapReporting(table, ui, o.gerber.gap);
        } catch (const PerlidoError& e) {
            ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }

    DrillTab tab;
    // A package's drill files, each over its copper layer when asked; the package's files
    // live as long as the job.
    std::unique_ptr<FabPackage> package;
    // Only a lone word with no "=GERBER" part that names a package takes this branch.
    if (o.files.size() == 1 && o.files[0].gerber.empty() && FabPackage::isPackage(o.files[0].drill)) {
        try {
            package = std::make_unique<FabPackage>(o.files[0].drill);
        } catch (const PerlidoError& e) {
            ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
        // A package without any drill file is an error, even if it holds Gerber files.
        if (package->drillFiles().empty()) {
            ui.messageDlg(fileNamePart(package->path()) + " にドリルファイルがありません", MsgType::Error,
                          MsgButtons::Ok);
            return ExitFailed;
        }
        // The default layout takes every file, and --compose decides whether each drill file gets
        // its copper layer. The Gerber tab is a local one that only receives the package's Gerber
        // rows. fillTabsFromPackage's count of Gerber files left out is ignored.
        PackageLayout layout = defaultLayout(*package);
        layout.composeDrills = o.compose;
        GerberTab gerbers;
        fillTabsFromPackage(*package, layout, gerbers, tab);
    } else {
        // One composition entry per drill file, empty when no Gerber file was given, so index i of
        // both lists describes the same file.
        for (const DrillCommandOptions::File& file : o.files) {
            tab.drillFiles.push_back(fullPath(file.drill));
            tab.compositionList.push_back(file.gerber.empty() ? std::string() : fullPath(file.gerber));
        }
    }
    // A pipe is read once, into a temporary file, as the job reads each file twice.
    InputSpool spool;
    try {
        // Every drill file and every non-empty composition file is spooled, each with a callback
        // that checks whether the user asked to stop.
        for (std::size_t i = 0; i < tab.drillFiles.size(); ++i) {
            spool.add(tab.drillFiles[i], [&] { return ui.stopRequested(); });
            if (!tab.compositionList[i].empty()) spool.add(tab.compositionList[i], [&] { return ui.stopRequested(); });
        }
    } catch (const PerlidoError& e) {
        // A failure while a stop is requested counts as an interruption and shows no message.
        if (ui.stopRequested()) return ExitInterrupted;
        ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    // The scale and offsets are handed over as text, exactly as given on the command line.
    tab.scaleGiven = o.scaleGiven;
    tab.scaleText = o.scale;
    tab.fixedScale = o.fixedScale;
    tab.printTitle = o.title;
    tab.printRuler = o.ruler;
    tab.tilePages = o.tile;
    tab.offsetXText = o.offsetX;
    tab.offsetYText = o.offsetY;

    // The composer draws the Gerber file under each drill page, using the Gerber format, the
    // aperture table, the hatch or solid region fill and the format choice from the options. The
    // job receives it by pointer.
    GerberDrillComposer composer(ui, gerberFormat, table, o.gerber.hatch ? RegionFill::Hatch : RegionFill::Solid,
                                 formatChoiceOf(o.gerber));
    const DrillJobReport report = DrillJob(tab, drillFormat, ui, printer, &composer).run();
    // reportOut is optional; the caller gets the full report only when it passes one.
    if (reportOut) *reportOut = report;
    // The exit code comes from the job's outcome and its count of abandoned drawing pages.
    return jobExitCode(report.outcome, report.drawingPagesAbandoned);
}

}  // namespace perlido
