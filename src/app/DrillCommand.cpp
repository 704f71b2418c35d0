// DrillCommand: option parsing, usage text and the drill command of perlido-print.
#include "app/DrillCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/ApertureTable.h"
#include "aperture/GapImport.h"
#include "drill/DrillComposer.h"
#include "drill/DrillTab.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PageGeometry.h"
#include "platform/Paths.h"

#include <initializer_list>
#include <utility>

namespace perlido {

std::string drillUsageText()
{
    return R"(使い方: perlido-print drill [オプション] ドリルファイル[=ガーバーファイル]...

ドリルファイルを指定の順にドリル印刷します。ドリルファイルごとに、穴の位置にツール別の
マークを描いた図面ページと、ツール表（マーク・ツール・仕上径・数量）のページの 2 ページ
になります。「=」の後にガーバーファイルを書くと、そのガーバーデータを先に描き、その上に
マークを重ねます（最初の「=」までがドリルファイルです）。

スケールとページ:
  --scale S          スケール指定（既定 1.00）
  --auto-scale       自動スケール（用紙に合わせる）
  --fixed-scale      指定スケールをそのまま使う（用紙に合わせず、横向きにもしない）
  --no-title         タイトル行を印刷しない
  --offset X,Y       用紙上のオフセット (mm)

ドリル入力フォーマット（既定: カレントフォルダの Perlido.INI、無ければ組込みの値
ミリ・LZ・絶対座標・整数部 3 桁・小数部 2 桁・X0Y0 ヒット認識なし）:
  --drill-unit mm|inch
  --drill-zeros lz|tz      ゼロサプレス
  --drill-coords abs|inc   絶対座標 / 相対座標
  --drill-digits I.D       整数部 (1〜4) と小数部 (1〜5) の桁数（例 3.3, 2.4）
  --x0y0-hit               X0Y0 のデータもヒットとして印刷する

合成するガーバーファイル（perlido-print gerber と同じ指定）:
  --apt FILE         アパーチャテーブルファイル (.apt) とそのマクロファイル (.lib) を読み込む
  --gap FILE         GAP ファイルのアパーチャをテーブルに取り込む
  --format rs274d|rs274x
  --unit mm|inch
  --zeros lz|tz
  --coords abs|inc
  --arcs full|quarter
  --digits I.D       整数部と小数部の桁数（例 3.3, 2.4）
  --hatch            G36/G37 の領域をハッチングで塗る（既定は塗潰し）
  --no               アパーチャの問い合わせに「いいえ」と答える（既定は「はい」）

出力:
  -o FILE.pdf        全ページを 1 つの PDF に（既定 perlido.pdf）
  --png DIR          1 ページ 1 枚の PNG をフォルダに（page-001.png ...）
  --printer NAME     CUPS のプリンタ（キュー）に印刷
  --paper A4|A3|Letter   用紙（既定 A4）
  --dpi N            解像度（既定 600）

メッセージは標準エラー出力に出ます。失敗したときの終了コードは 1、
コマンドラインの誤りは 2 です。
)";
}

namespace {

class DrillParser {
public:
    explicit DrillParser(const std::vector<std::string>& args) : m_args(args) {}

    DrillCommandLine parse();

private:
    bool fail(const std::string& message)
    {
        if (m_result.error.empty()) m_result.error = message;
        return false;
    }
    bool value(const std::string& option, std::string& out)
    {
        if (m_hasInline) {
            out = m_inlineValue;
            return true;
        }
        if (m_index >= m_args.size()) return fail(option + " には値が必要です");
        out = m_args[m_index++];
        return true;
    }
    template <typename T>
    bool choice(const std::string& option, std::initializer_list<std::pair<const char*, T>> table,
                std::optional<T>& out)
    {
        std::string text;
        if (!value(option, text)) return false;
        for (const auto& [name, v] : table)
            if (text == name) {
                out = v;
                return true;
            }
        return fail(option + " の値が正しくありません: " + text);
    }
    // "I.D" with single digits in the given ranges.
    bool digits(const std::string& option, char maxInteger, char maxDecimal, std::optional<std::string>& integer,
                std::optional<std::string>& decimal)
    {
        std::string v;
        if (!value(option, v)) return false;
        if (v.size() != 3 || v[1] != '.' || v[0] < '1' || v[0] > maxInteger || v[2] < '1' || v[2] > maxDecimal) {
            return fail(option + " は 整数部.小数部 (整数部 1〜" + std::string(1, maxInteger) + ", 小数部 1〜" +
                        std::string(1, maxDecimal) + ") で指定して下さい: " + v);
        }
        integer = v.substr(0, 1);
        decimal = v.substr(2, 1);
        return true;
    }
    bool option(const std::string& word);

    const std::vector<std::string>& m_args;
    std::size_t m_index = 0;
    std::string m_inlineValue;
    bool m_hasInline = false;
    DrillCommandLine m_result;
};

bool DrillParser::option(const std::string& word)
{
    std::string name = word;
    m_hasInline = false;
    const std::size_t eq = word.find('=');
    if (word.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = word.substr(0, eq);
        m_inlineValue = word.substr(eq + 1);
        m_hasInline = true;
    }
    DrillCommandOptions& o = m_result.drill;
    GerberCommandOptions& g = o.gerber;
    std::string v;
    double number = 0;

    if (name == "--help" || name == "-h") {
        m_result.action = DrillCommandLine::Action::Help;
        return true;
    }
    // Scale and page.
    if (name == "--scale") {
        if (!value(name, v)) return false;
        if (!tryStrToFloat(v, number) || number <= 0) return fail("--scale には正の数を指定して下さい: " + v);
        o.scale = v;
        o.scaleGiven = true;
        return true;
    }
    if (name == "--auto-scale") return o.scaleGiven = false, true;
    if (name == "--fixed-scale") return o.fixedScale = true, true;
    if (name == "--no-title") return o.title = false, true;
    if (name == "--offset") {
        if (!value(name, v)) return false;
        const std::size_t comma = v.find(',');
        double x, y;
        if (comma == std::string::npos || !tryStrToFloat(v.substr(0, comma), x) ||
            !tryStrToFloat(v.substr(comma + 1), y))
            return fail("--offset は X,Y (mm) の形で指定して下さい: " + v);
        o.offsetX = v.substr(0, comma);
        o.offsetY = v.substr(comma + 1);
        return true;
    }
    // Drill input format.
    if (name == "--drill-unit") return choice<Unit>(name, {{"mm", Unit::Mm}, {"inch", Unit::Inch}}, o.unit);
    if (name == "--drill-zeros")
        return choice<ZeroSuppress>(name, {{"lz", ZeroSuppress::LZ}, {"tz", ZeroSuppress::TZ}}, o.suppress);
    if (name == "--drill-coords")
        return choice<CoordType>(name, {{"abs", CoordType::Absolute}, {"inc", CoordType::Incremental}}, o.type);
    if (name == "--drill-digits") return digits(name, '4', '5', o.integerDigits, o.decimalDigits);
    if (name == "--x0y0-hit") return o.x0y0Hit = true, true;
    // The composed Gerber files.
    if (name == "--apt") return value(name, g.apt);
    if (name == "--gap") return value(name, g.gap);
    if (name == "--format")
        return choice<GerberFormat>(name, {{"rs274d", GerberFormat::RS274D}, {"rs274x", GerberFormat::RS274X}}, g.format);
    if (name == "--unit") return choice<Unit>(name, {{"mm", Unit::Mm}, {"inch", Unit::Inch}}, g.unit);
    if (name == "--zeros")
        return choice<ZeroSuppress>(name, {{"lz", ZeroSuppress::LZ}, {"tz", ZeroSuppress::TZ}}, g.suppress);
    if (name == "--coords")
        return choice<CoordType>(name, {{"abs", CoordType::Absolute}, {"inc", CoordType::Incremental}}, g.type);
    if (name == "--arcs")
        return choice<ArcMode>(name, {{"full", ArcMode::FullCircle}, {"quarter", ArcMode::QuarterCircle}}, g.arc);
    if (name == "--digits") return digits(name, '4', '6', g.integerDigits, g.decimalDigits);
    if (name == "--hatch") return g.hatch = true, true;
    if (name == "--no") return g.answerYes = false, true;
    if (name == "--yes") return g.answerYes = true, true;
    // Output.
    if (name == "-o" || name == "--output") {
        o.output.kind = OutputSpec::Kind::Pdf;
        return value(name, o.output.target);
    }
    if (name == "--png") {
        o.output.kind = OutputSpec::Kind::Png;
        return value(name, o.output.target);
    }
    if (name == "--printer") {
        o.output.kind = OutputSpec::Kind::Printer;
        return value(name, o.output.target);
    }
    if (name == "--paper") {
        if (!value(name, v)) return false;
        const PaperSize* paper = findPaper(v);
        if (!paper) return fail("--paper は A4, A3, Letter のいずれかです: " + v);
        o.output.paper = paper->name;
        return true;
    }
    if (name == "--dpi") {
        if (!value(name, v)) return false;
        int dpi = 0;
        if (!tryStrToInt(v, dpi) || dpi < 72 || dpi > 2400) return fail("--dpi は 72〜2400 の整数です: " + v);
        o.output.dpi = dpi;
        return true;
    }
    return fail("不明なオプションです: " + word);
}

DrillCommandLine DrillParser::parse()
{
    m_result.action = DrillCommandLine::Action::Drill;
    bool filesOnly = false;
    while (m_index < m_args.size()) {
        const std::string& word = m_args[m_index++];
        if (!filesOnly && word == "--") {
            filesOnly = true;
        } else if (!filesOnly && word.size() > 1 && word[0] == '-') {
            if (!option(word)) break;
            if (m_result.action == DrillCommandLine::Action::Help) return m_result;
        } else {
            const std::size_t eq = word.find('=');
            DrillCommandOptions::File file;
            file.drill = word.substr(0, eq);
            if (eq != std::string::npos) file.gerber = word.substr(eq + 1);
            if (file.drill.empty()) {
                fail("ドリルファイルの名前がありません: " + word);
                break;
            }
            m_result.drill.files.push_back(file);
        }
    }
    if (m_result.error.empty() && m_result.drill.files.empty()) fail("ドリルファイルを指定して下さい");
    if (!m_result.error.empty()) m_result.action = DrillCommandLine::Action::Invalid;
    return m_result;
}

}  // namespace

DrillCommandLine parseDrillCommandLine(const std::vector<std::string>& args) { return DrillParser(args).parse(); }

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
    if (o.x0y0Hit) f.x0y0 = X0Y0Hit::Yes;
    return f;
}

int runDrillCommand(const DrillCommandOptions& o, const std::string& startFolder, Printer& printer, Ui& ui,
                    DrillJobReport* reportOut)
{
    const AppSettings settings = commandSettings(startFolder, ui);
    const DrillInFormat drillFormat = drillCommandInputFormat(o, settings);
    GerberInFormat gerberFormat = commandInputFormat(o.gerber, settings);
    ApertureTable table;
    if (!o.gerber.apt.empty() || !o.gerber.gap.empty()) {
        try {
            if (!o.gerber.apt.empty()) loadTableFile(table, ui, o.gerber.apt);
            if (!o.gerber.gap.empty()) importGapReporting(table, ui, o.gerber.gap);
        } catch (const PerlidoError& e) {
            ui.messageDlg(e.what() + (e.context().empty() ? std::string() : " (" + e.context() + ")"),
                          MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }

    DrillTab tab;
    for (const DrillCommandOptions::File& file : o.files) {
        tab.drillFiles.push_back(fullPath(file.drill));
        tab.compositionList.push_back(file.gerber.empty() ? std::string() : fullPath(file.gerber));
    }
    tab.scaleGiven = o.scaleGiven;
    tab.scaleText = o.scale;
    tab.fixedScale = o.fixedScale;
    tab.printTitle = o.title;
    tab.offsetXText = o.offsetX;
    tab.offsetYText = o.offsetY;

    GerberDrillComposer composer(ui, gerberFormat, table, o.gerber.hatch ? RegionFill::Hatch : RegionFill::Solid);
    const DrillJobReport report = DrillJob(tab, drillFormat, ui, printer, &composer).run();
    if (reportOut) *reportOut = report;
    switch (report.outcome) {
    case DrillJobReport::Outcome::Failed:
    case DrillJobReport::Outcome::Ended: return ExitFailed;
    default: return ExitOk;
    }
}

}  // namespace perlido
