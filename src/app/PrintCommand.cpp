// PrintCommand: option parsing, usage text and the Gerber command of perlido-print.
#include "app/PrintCommand.h"

#include "aperture/ApertureFiles.h"
#include "aperture/GapImport.h"
#include "app/ParameterFile.h"
#include "app/Settings.h"
#include "platform/ColourNames.h"
#include "platform/TextFile.h"
#include "gerber/Rs274xParameters.h"
#include "job/GerberTab.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/PageGeometry.h"

#include <filesystem>

namespace perlido {

std::string usageText()
{
    return R"(使い方: perlido-print gerber [オプション] ファイル...
       perlido-print gerber [オプション] --prm FILE.prm
       perlido-print drill [オプション] ドリルファイル[=ガーバーファイル]...
       perlido-print table [出力オプション] テーブル.apt|ファイル.gap
       perlido-print --help

ドリル印刷のオプションは perlido-print drill --help をご覧下さい。
table はアパーチャテーブル（.apt とマクロファイル、または GAP ファイル）の一覧を印刷します。

ガーバーファイル（最大 15 個）をグリッドの 1 行目から順に並べ、ガーバー印刷を行います。
印刷する各行が 1 ページになり、全ページが同じスケール・同じ位置に印刷されます。

スケールとページ:
  --scale S          スケール指定（既定 1.00）
  --auto-scale       自動スケール（用紙に合わせる）
  --fixed-scale      指定スケールをそのまま使う（用紙に合わせず、横向きにもしない）
  --no-title         タイトル行を印刷しない
  --hatch            G36/G37 の領域をハッチングで塗る（既定は塗潰し）
  --offset X,Y       用紙上のオフセット (mm)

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
  --format rs274d|rs274x
  --unit mm|inch
  --zeros lz|tz      ゼロサプレス
  --coords abs|inc   絶対座標 / 相対座標
  --arcs full|quarter
  --digits I.D       整数部と小数部の桁数（例 3.3, 2.4）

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

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : m_args(args) {}

    CommandLine parse();

private:
    bool fail(const std::string& message)
    {
        if (m_result.error.empty()) m_result.error = message;
        return false;
    }
    bool value(const std::string& option, std::string& out);
    bool option(const std::string& word);
    template <typename T>
    bool choice(const std::string& option, const std::string& text,
                std::initializer_list<std::pair<const char*, T>> table, std::optional<T>& out)
    {
        for (const auto& [name, v] : table)
            if (text == name) {
                out = v;
                return true;
            }
        return fail(option + " の値が正しくありません: " + text);
    }

    const std::vector<std::string>& m_args;
    std::size_t m_index = 0;
    std::string m_inlineValue;
    bool m_hasInline = false;
    CommandLine m_result;
};

bool Parser::value(const std::string& option, std::string& out)
{
    if (m_hasInline) {
        out = m_inlineValue;
        return true;
    }
    if (m_index >= m_args.size()) return fail(option + " には値が必要です");
    out = m_args[m_index++];
    return true;
}

bool Parser::option(const std::string& word)
{
    std::string name = word;
    m_hasInline = false;
    const std::size_t eq = word.find('=');
    if (word.rfind("--", 0) == 0 && eq != std::string::npos) {
        name = word.substr(0, eq);
        m_inlineValue = word.substr(eq + 1);
        m_hasInline = true;
    }
    GerberCommandOptions& o = m_result.gerber;
    std::string v;
    double number = 0;
    if (name == "--help" || name == "-h") {
        m_result.action = CommandLine::Action::Help;
        return true;
    }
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
    if (name == "--hatch") return o.hatch = true, true;
    if (name == "--no") return o.answerYes = false, true;
    if (name == "--yes") return o.answerYes = true, true;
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
    if (name == "--apt") return value(name, o.apt);
    if (name == "--gap") return value(name, o.gap);
    if (name == "--prm") return value(name, o.prm);
    if (name == "--colour" || name == "--color") return o.colourMode = true, true;
    if (name == "--colours" || name == "--colors") {
        if (!value(name, v)) return false;
        std::vector<Colour> colours;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = v.find(',', start);
            const std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            const std::optional<Colour> colour = parseColourArgument(item);
            if (!colour) return fail(name + " の色が正しくありません: " + item);
            colours.push_back(*colour);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (colours.size() > std::size_t(GerberTab::kFileRows)) return fail(name + " の色は 15 個までです");
        o.rowColours = colours;
        return true;
    }
    if (name == "--format") {
        return value(name, v) && choice<GerberFormat>(name, v, {{"rs274d", GerberFormat::RS274D}, {"rs274x", GerberFormat::RS274X}}, o.format);
    }
    if (name == "--unit") return value(name, v) && choice<Unit>(name, v, {{"mm", Unit::Mm}, {"inch", Unit::Inch}}, o.unit);
    if (name == "--zeros") {
        return value(name, v) && choice<ZeroSuppress>(name, v, {{"lz", ZeroSuppress::LZ}, {"tz", ZeroSuppress::TZ}}, o.suppress);
    }
    if (name == "--coords") {
        return value(name, v) && choice<CoordType>(name, v, {{"abs", CoordType::Absolute}, {"inc", CoordType::Incremental}}, o.type);
    }
    if (name == "--arcs") {
        return value(name, v) && choice<ArcMode>(name, v, {{"full", ArcMode::FullCircle}, {"quarter", ArcMode::QuarterCircle}}, o.arc);
    }
    if (name == "--digits") {
        if (!value(name, v)) return false;
        if (v.size() != 3 || v[1] != '.' || v[0] < '1' || v[0] > '4' || v[2] < '1' || v[2] > '6')
            return fail("--digits は 整数部.小数部 (整数部 1〜4, 小数部 1〜6) で指定して下さい: " + v);
        o.integerDigits = v.substr(0, 1);
        o.decimalDigits = v.substr(2, 1);
        return true;
    }
    if (name == "-o" || name == "--output") {
        if (!value(name, o.output.target)) return false;
        o.output.kind = OutputSpec::Kind::Pdf;
        return true;
    }
    if (name == "--png") {
        if (!value(name, o.output.target)) return false;
        o.output.kind = OutputSpec::Kind::Png;
        return true;
    }
    if (name == "--printer") {
        if (!value(name, o.output.target)) return false;
        o.output.kind = OutputSpec::Kind::Printer;
        return true;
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

CommandLine Parser::parse()
{
    if (m_args.empty()) return fail("コマンドがありません"), m_result;
    const std::string& command = m_args[m_index++];
    if (command == "--help" || command == "-h" || command == "help") {
        m_result.action = CommandLine::Action::Help;
        return m_result;
    }
    if (command != "gerber" && command != "table") return fail("不明なコマンドです: " + command), m_result;
    const bool tableList = command == "table";
    m_result.action = tableList ? CommandLine::Action::Table : CommandLine::Action::Gerber;
    bool filesOnly = false;
    while (m_index < m_args.size()) {
        const std::string& word = m_args[m_index++];
        if (!filesOnly && word == "--") {
            filesOnly = true;
        } else if (!filesOnly && word.size() > 1 && word[0] == '-') {
            if (!option(word)) break;
            if (m_result.action == CommandLine::Action::Help) return m_result;
        } else {
            m_result.gerber.files.push_back(word);
        }
    }
    if (tableList && m_result.error.empty() && m_result.gerber.files.size() != 1)
        fail("テーブルファイル (.apt) か GAP ファイル (.gap) を 1 つ指定して下さい");
    const bool prm = !m_result.gerber.prm.empty();
    if (m_result.error.empty() && prm && !m_result.gerber.files.empty())
        fail("--prm とガーバーファイルは一緒に指定できません");
    if (m_result.error.empty() && !prm && m_result.gerber.files.empty() && !tableList) fail("ガーバーファイルを指定して下さい");
    if (m_result.error.empty() && m_result.gerber.files.size() > std::size_t(GerberTab::kFileRows))
        fail("ガーバーファイルは 15 個までです（" + std::to_string(m_result.gerber.files.size()) + " 個指定されました）");
    if (!m_result.error.empty()) m_result.action = CommandLine::Action::Invalid;
    return m_result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) { return Parser(args).parse(); }

std::optional<Colour> parseColourArgument(const std::string& text)
{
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
    if (fileExists(path)) readSettings(path, settings, ui);
    return settings;
}

GerberInFormat commandInputFormat(const GerberCommandOptions& o, const AppSettings& settings)
{
    GerberInFormat f = settings.gerberIn;
    if (o.format) f.format = *o.format;
    if (o.unit) f.unit = *o.unit;
    if (o.suppress) f.suppress = *o.suppress;
    if (o.type) f.type = *o.type;
    if (o.arc) f.arc = *o.arc;
    if (o.integerDigits) f.integerDigits = *o.integerDigits;
    if (o.decimalDigits) f.decimalDigits = *o.decimalDigits;
    return f;
}

int runGerberCommand(const GerberCommandOptions& o, const std::string& startFolder, Printer& printer, Ui& ui,
                     GerberJobReport* reportOut)
{
    const AppSettings settings = commandSettings(startFolder, ui);
    GerberInFormat format = commandInputFormat(o, settings);
    ApertureTable table;
    if (!o.apt.empty() || !o.gap.empty()) {
        try {
            if (!o.apt.empty()) loadTableFile(table, ui, o.apt);
            if (!o.gap.empty()) importGapReporting(table, ui, o.gap);
        } catch (const PerlidoError& e) {
            ui.messageDlg(e.what() + (e.context().empty() ? std::string() : " (" + e.context() + ")"),
                          MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }

    GerberTab tab;
    for (int row = 1; row <= GerberTab::kFileRows; ++row)
        tab.rowColours[std::size_t(row)] = settings.rowColours[std::size_t(row - 1)];
    if (o.rowColours)
        for (std::size_t i = 0; i < o.rowColours->size(); ++i) tab.rowColours[i + 1] = (*o.rowColours)[i];
    tab.colourMode = o.colourMode;
    if (!o.prm.empty()) {
        try {
            if (loadParameterFile(o.prm, tab, ui) != ParameterLoadResult::Loaded) return ExitFailed;
        } catch (const PerlidoError& e) {
            ui.messageDlg(e.what() + (e.context().empty() ? std::string() : " (" + e.context() + ")"),
                          MsgType::Error, MsgButtons::Ok);
            return ExitFailed;
        }
    }
    for (std::size_t i = 0; i < o.files.size(); ++i) {
        const std::string path = fullPath(o.files[i]);
        tab.paths[i + 1] = path;
        tab.cell(int(i) + 1, GerberTab::ColFileName) = fileNamePart(path);
    }
    tab.scaleGiven = o.scaleGiven;
    tab.scaleText = o.scale;
    tab.fixedScale = o.fixedScale;
    tab.printTitle = o.title;
    tab.regionFill = o.hatch ? RegionFill::Hatch : RegionFill::Solid;
    tab.offsetXText = o.offsetX;
    tab.offsetYText = o.offsetY;

    Rs274xParameters params(table, format);
    GerberJob job(tab, format, table, ui, printer, params);
    const GerberJobReport report = job.run();
    if (reportOut) *reportOut = report;
    if (report.outcome == GerberJobReport::Outcome::Failed || report.stoppedByFormatCheck) return ExitFailed;
    return ExitOk;
}

}  // namespace perlido
