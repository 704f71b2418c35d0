// DiffCommand: the command line of perlido-print diff and its run.
#include "app/DiffCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "app/PrintCommand.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/InputSpool.h"
#include "platform/OutputFile.h"

namespace perlido {

// The shared output options and exit-code lines are appended after the diff-specific text.
std::string diffUsageText()
{
    return R"(使い方: perlido-print diff [オプション] 旧 新
       perlido-print diff [オプション] --old FILE... --new FILE...

基板の 2 つの版を比べます。旧・新はそれぞれパッケージ（フォルダ、.zip、.gbrjob）か
ガーバーファイル 1 つ、または --old / --new でファイルを並べて指定します（--old a.gbr b.gbr
--new a.gbr b.gbr のように、次のオプションまでのファイルが その版になります）。
層は機能（X2 属性、ジョブファイル、ファイル名の規則）で、分からなければファイル名で対にします。
両方の版を合わせた大きさで 1 つのスケール・1 つの位置に決め、各層をプリンタの解像度の
ピクセルに描いて 1 ピクセルずつ比べます。

変更のある層ごとに 1 ページ: 新にだけあるものは緑、旧にだけあるものは赤、両方にあるものは灰色。
1 mm 以内の変更は 1 か所にまとめ、番号の印を付けます。タイトル行に層の名前と変更の数。
最後のページに層ごとの変更箇所（基板上の位置と大きさ、mm）と、対にならなかったファイルの一覧。
同一の層は一覧に「同一」とだけ書き、印刷しません。

  --old FILE...      旧の版のファイル
  --new FILE...      新の版のファイル
  --tolerance PX     もう一方の版の縁から PX ピクセル以内の変更は数えない（既定 0）
  --diff-pages       単色のページ「旧 − 新」と「新 − 旧」も印刷する
  --all              変更があるとき、同一の層も（灰色で）印刷する
  --scale S, --auto-scale, --fixed-scale, --offset X,Y
                     スケールと位置（perlido-print gerber と同じ）
  --apt FILE, --gap FILE, --format, --unit, --zeros, --coords, --arcs, --digits, --hatch, --no
                     アパーチャと入力フォーマット（perlido-print gerber と同じ）

終了コード（比較）: 0 2 つの版は同じ（何も出力しない）、4 違いがある、
3 比較できなかった層がある、2 コマンドラインの誤り、1 失敗、130 Ctrl+C で中断。

)" + outputUsageText();
}

// The action starts as Diff and changes to Help or Invalid. list points at oldFiles or newFiles
// after --old or --new, and every following operand goes there until the next option resets it. So
// in "--old a b --new c --dpi 300 d", "a" and "b" are old, "c" is new, and "d" becomes a plain
// operand that fails the mixing check.
DiffCommandLine parseDiffCommandLine(const std::vector<std::string>& args)
{
    DiffCommandLine result;
    result.action = DiffCommandLine::Action::Diff;
    DiffCommandOptions& o = result.diff;
    OptionReader r(args);
    std::vector<std::string> operands;
    std::vector<std::string>* list = nullptr;  // --old or --new takes the files after it
    const auto help = [&] { return result.action == DiffCommandLine::Action::Help; };
    r.readWords(
        [&] {
            const std::string& name = r.name();
            list = nullptr;
            std::string v;
            if (name == "--help" || name == "-h") {
                result.action = DiffCommandLine::Action::Help;
            } else if (name == "--old" || name == "--new") {
                list = name == "--old" ? &o.oldFiles : &o.newFiles;
                // The first file is the option's value: the inline part of "--old=a.gbr", or else
                // the next word.
                if (r.value(v)) list->push_back(v);
            } else if (name == "--tolerance") {
                // The accepted range is 0 to 100 pixels.
                int px = 0;
                if (r.value(v) && (!tryStrToInt(v, px) || px < 0 || px > 100))
                    r.fail("--tolerance には 0 から 100 のピクセル数を指定して下さい: " + v);
                o.tolerance = px;
            } else if (name == "--diff-pages") {
                o.diffPages = true;
            } else if (name == "--all") {
                o.allLayers = true;
            } else if (name == "--ruler" || name == "--tile" || name == "--no-title") {
                // These page options are refused here, before pageOption could accept them.
                r.fail(name + " は diff では使えません");
            } else {
                // DiffCommandOptions derives from both PageOptions and GerberInputOptions, so o is
                // handed to each group directly.
                return pageOption(r, o) || gerberInputOption(r, o) || outputOption(r, o.output);
            }
            return true;
        },
        [&](const std::string& word) {
            if (list) list->push_back(word);
            else operands.push_back(word);
        },
        help);
    if (help()) return result;
    // Two forms are accepted: both lists filled and no plain operands, or no lists and exactly two
    // operands. "old.zip new.zip" becomes oldFiles {"old.zip"} and newFiles {"new.zip"}.
    if (r.error().empty()) {
        const bool lists = !o.oldFiles.empty() || !o.newFiles.empty();
        if (lists && !operands.empty())
            r.fail("--old / --new と並べたファイルは一緒に指定できません: " + operands[0]);
        else if (lists && (o.oldFiles.empty() || o.newFiles.empty()))
            r.fail("--old と --new の両方にファイルを指定して下さい");
        else if (!lists && operands.size() != 2)
            r.fail("旧と新の 2 つ（パッケージかファイル）を指定して下さい");
        // Guarded on its own, so the two operands are moved into the lists only in the accepted
        // form.
        if (!lists && operands.size() == 2) {
            o.oldFiles = {operands[0]};
            o.newFiles = {operands[1]};
        }
    }
    if (!r.error().empty()) {
        result.action = DiffCommandLine::Action::Invalid;
        result.error = r.error();
    }
    return result;
}

// The outcome is mapped first: a dialog cancellation counts as 0 and a cancelled run as 3. A
// finished run gives 3 if any layer was abandoned, otherwise 4 if the revisions differ, otherwise
// 0.
int diffExitCode(const DiffReport& report)
{
    switch (report.outcome) {
    case JobOutcome::Failed: return ExitFailed;
    case JobOutcome::Interrupted: return ExitInterrupted;
    case JobOutcome::Cancelled: return ExitPagesAbandoned;
    case JobOutcome::DialogCancelled: return ExitOk;
    case JobOutcome::Finished: break;
    }
    if (report.layersAbandoned() > 0) return ExitPagesAbandoned;
    return report.differ() ? ExitRevisionsDiffer : ExitOk;
}

// Every file the command reads, both revisions plus the table files, is checked against the output
// before anything is loaded; a clash returns ExitUsage. The format is the settings' format with
// the command's choices laid over it.
int runDiffCommand(const DiffCommandOptions& o, const std::string& startFolder, Printer& printer, Ui& ui,
                   DiffReport* reportOut)
{
    std::vector<std::string> inputs = o.oldFiles;
    inputs.insert(inputs.end(), o.newFiles.begin(), o.newFiles.end());
    for (std::string& f : tableInputs(o)) inputs.push_back(std::move(f));
    if (refuseOutputOverInput(o.output, inputs, ui)) return ExitUsage;
    const AppSettings settings = commandSettings(startFolder, ui);
    GerberInFormat format = applyGerberInputOptions(o, settings.gerberIn);
    ApertureTable table;
    std::optional<DiffRevision> oldRevision, newRevision;
    InputSpool spool;
    try {
        if (!o.apt.empty()) loadTableFile(table, ui, o.apt);
        if (!o.gap.empty()) importGapReporting(table, ui, o.gap);
        oldRevision.emplace(o.oldFiles);
        newRevision.emplace(o.newFiles);
        // A pipe is read once, into a temporary file, as the comparison reads each file more than once.
        for (const DiffRevision* revision : {&*oldRevision, &*newRevision})
            for (const DiffFile& f : revision->files()) spool.add(f.path, [&] { return ui.stopRequested(); });
    } catch (const PerlidoError& e) {
        // The stop request is checked first, so an interruption is not shown as an error.
        if (ui.stopRequested()) return ExitInterrupted;
        ui.messageDlg(describeError(e, ui.shownPath(e.context())), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    // Each revision must yield at least one file, or the run fails naming that revision.
    for (const DiffRevision* revision : {&*oldRevision, &*newRevision})
        if (revision->files().empty()) {
            ui.messageDlg(revision->name() + " にガーバーファイルがありません", MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }

    // The command options are copied field by field; --hatch selects hatched region fill,
    // otherwise solid.
    DiffOptions options;
    options.tolerance = o.tolerance;
    options.diffPages = o.diffPages;
    options.allLayers = o.allLayers;
    options.page.scaleGiven = o.scaleGiven;
    options.page.scaleText = o.scale;
    options.page.fixedScale = o.fixedScale;
    options.page.offsetXText = o.offsetX;
    options.page.offsetYText = o.offsetY;
    options.page.regionFill = o.hatch ? RegionFill::Hatch : RegionFill::Solid;
    // The revisions, table and spool are locals of this function, so they stay alive through
    // job.run().
    DiffJob job(*oldRevision, *newRevision, options, format, table, ui, printer);
    const DiffReport report = job.run();
    // reportOut is optional; when given, it receives a copy of the report.
    if (reportOut) *reportOut = report;
    return diffExitCode(report);
}

}  // namespace perlido
