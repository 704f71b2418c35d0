// CalibrationCommand: calibration keys of the settings file and perlido-print calibrate.
#include "app/CalibrationCommand.h"

#include "app/PrintCommand.h"
#include "job/TrueSize.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <cstdio>

namespace perlido {

namespace {

// Every stored calibration lives under this prefix plus the queue name, so calibrationKey("lp0")
// yields "Calibration.lp0"; the three functions below all go through that key.
const char* const kCalibrationPrefix = "Calibration.";

}  // namespace

std::string calibrationKey(const std::string& queue) { return kCalibrationPrefix + queue; }

std::optional<Calibration> storedCalibration(const SettingsExtras& extras, const std::string& queue,
                                             std::string* error)
{
    const std::string* text = extras.find(calibrationKey(queue));
    // A missing key and an empty value both mean no calibration is kept, and neither one sets
    // error.
    if (!text || text->empty()) return std::nullopt;
    const std::optional<Calibration> c = parseCalibrationText(*text);
    // Text that does not parse is reported with the key and the raw value, and nothing is
    // returned.
    if (!c) {
        if (error) *error = calibrationKey(queue) + " の値が正しくありません: " + *text;
        return std::nullopt;
    }
    // Factors that parse but fall outside the accepted range are also rejected, with
    // calibrationRangeMessage giving the reason.
    if (!calibrationInRange(*c)) {
        if (error) *error = calibrationKey(queue) + ": " + calibrationRangeMessage(*c);
        return std::nullopt;
    }
    return c;
}

void storeCalibration(SettingsExtras& extras, const std::string& queue, const Calibration& c)
{
    // Stores the factors as calibrationText renders them, under the queue's key.
    extras.set(calibrationKey(queue), calibrationText(c));
}

void removeCalibration(SettingsExtras& extras, const std::string& queue) { extras.erase(calibrationKey(queue)); }

std::string calibrateUsageText()
{
    return R"(使い方: perlido-print calibrate --printer QUEUE [--paper A4|A3|Letter] [--dpi N]
       perlido-print calibrate --printer QUEUE --measured 幅x高さ
       perlido-print calibrate [--printer QUEUE] -o FILE.pdf | --png DIR

1 つ目の形は、プリンタ QUEUE に校正ページ（幅 180 mm・高さ 250 mm の枠と mm 目盛、
A4 より大きい用紙では 10 mm 単位で入る最大の枠）を印刷します。
枠の幅と高さを定規で測り、2 つ目の形で --measured に渡すと、X と Y の係数
（枠の寸法 ÷ 測った寸法）がカレントフォルダの Perlido.INI の [Perlido Extras] に
Calibration.QUEUE=X,Y として保存され、以後そのキューへの印刷すべてに掛かります。
係数が 0.95〜1.05 の範囲外なら（測り間違い）保存しません。
3 つ目の形は校正ページを PDF または PNG に出力します（確認用）。
)";
}

CalibrateCommandLine parseCalibrateCommandLine(const std::vector<std::string>& args)
{
    CalibrateCommandLine result;
    OptionReader r(args);
    bool fileOutput = false;
    // The first callback handles options, the second fails on any stray word, and the third stops
    // reading once help has been requested.
    r.readWords(
        [&] {
            const std::string& name = r.name();
            if (name == "--help" || name == "-h") {
                result.action = CalibrateCommandLine::Action::Help;
                return true;
            }
            // The comma operator reads the option's value into the field, then reports the option
            // as consumed.
            if (name == "--printer") return r.value(result.queue), true;
            if (name == "--measured") return r.value(result.measured), true;
            // The output options are not returned here: they only set fileOutput and then fall
            // through to outputOption below.
            if (name == "-o" || name == "--output" || name == "--png") fileOutput = true;
            if (name == "--paper" || name == "--dpi" || name == "-o" || name == "--output" || name == "--png" ||
                name == "--quiet" || name == "-q")
                return outputOption(r, result.output);
            return false;
        },
        [&](const std::string& word) { r.fail("余分な引数です: " + word); },
        [&] { return result.action == CalibrateCommandLine::Action::Help; });
    if (result.action == CalibrateCommandLine::Action::Help) return result;
    // Each check runs only while no error is recorded, so only the first failure is reported. For
    // example, "--measured 180x250 -o a.pdf" with no --printer passes this check because of the
    // file output, then fails on the next one.
    if (r.error().empty() && result.queue.empty() && !fileOutput) r.fail("--printer でプリンタ（キュー）を指定して下さい");
    if (r.error().empty() && !result.measured.empty() && result.queue.empty())
        r.fail("--measured には --printer が必要です");
    if (r.error().empty() && !result.measured.empty() && fileOutput)
        r.fail("--measured と出力ファイルは一緒に指定できません");
    if (!r.error().empty()) {
        result.error = r.error();
        return result;
    }
    // Without -o, --output or --png, the page goes to the named queue as a printer job.
    if (!fileOutput) {
        result.output.kind = OutputSpec::Kind::Printer;
        result.output.target = result.queue;
    }
    // Any measured value makes this a Store; otherwise the page is printed.
    result.action = result.measured.empty() ? CalibrateCommandLine::Action::Print : CalibrateCommandLine::Action::Store;
    return result;
}

int runCalibrationPage(Printer& printer, const std::string& queue, Ui& ui)
{
    try {
        printer.setTitle("Perlido 校正ページ");
        // If any step from beginDoc to finish throws, the partial job is discarded and ExitFailed
        // is returned with the error shown.
        printer.beginDoc();
        drawCalibrationPage(printer.canvas(), printer.deviceCaps(), queue);
        printer.endDoc();
        printer.finish();
    } catch (const PerlidoError& e) {
        printer.discard();
        ui.messageDlg(describeError(e, e.context()), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    // The frame is computed from the same device caps the page was drawn with, so the sizes quoted
    // are the ones the user should measure. An empty queue shows the word QUEUE in the suggested
    // command.
    const CalibrationFrame f = calibrationFrame(printer.deviceCaps());
    ui.messageDlg("校正ページを印刷しました。枠（幅 " + std::to_string(f.widthMm) + " mm、高さ " +
                      std::to_string(f.heightMm) + " mm）を測り、perlido-print calibrate --printer " +
                      (queue.empty() ? std::string("QUEUE") : queue) + " --measured 幅x高さ で保存して下さい。",
                  MsgType::Information, MsgButtons::Ok);
    return ExitOk;
}

int storeMeasuredCalibration(const Printer& printer, const std::string& queue, const std::string& measured,
                             const std::string& startFolder, Ui& ui)
{
    const std::optional<std::pair<double, double>> measure = parseMeasure(measured);
    // A malformed measure is a usage error (ExitUsage), not a failure.
    if (!measure) {
        ui.messageDlg("--measured は 幅x高さ (mm、例 179.6x250.8) で指定して下さい: " + measured, MsgType::Error,
                      MsgButtons::Ok);
        return ExitUsage;
    }
    const CalibrationFrame frame = calibrationFrame(printer.deviceCaps());
    const Calibration c = calibrationFromMeasure(frame, measure->first, measure->second);
    // An empty message means the factors are accepted. On refusal, the settings are never read or
    // written.
    const std::string refusal = calibrationRangeMessage(c);
    if (!refusal.empty()) {
        ui.messageDlg(refusal, MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    // The existing settings of startFolder are loaded, this queue's key is set, and the whole
    // settings file is written back.
    AppSettings settings = commandSettings(startFolder, ui);
    storeCalibration(settings.extras, queue, c);
    const std::string path = settingsPath(startFolder);
    try {
        writeSettings(path, settings);
    } catch (const PerlidoError& e) {
        ui.messageDlg(describeError(e, e.context()), MsgType::Error, MsgButtons::Ok);
        return ExitFailed;
    }
    char factors[128];
    // The 128-byte buffer easily holds both factors at five decimals each.
    std::snprintf(factors, sizeof factors, "X %.5f / Y %.5f", c.x, c.y);
    ui.messageDlg(queue + " の校正を保存しました: " + factors + "（枠 " + std::to_string(frame.widthMm) + " x " +
                      std::to_string(frame.heightMm) + " mm、" + path + "）",
                  MsgType::Information, MsgButtons::Ok);
    return ExitOk;
}

}  // namespace perlido
