// CommandOptions: the option reader and the option groups the commands share.
#include "app/CommandOptions.h"

#include "aperture/ApertureFiles.h"

#include "platform/Convert.h"
#include "platform/OutputFile.h"
#include "platform/PageGeometry.h"
#include "platform/Ui.h"

#include <sys/stat.h>

namespace perlido {

// Splits the word only when it starts with "--" and contains '=': "--dpi=300" gives name "--dpi"
// and inline value "300", while "-o=x" or "--quiet" keep the whole word as the name. The inline
// flag is reset on every call, so one option's inline value never carries over to the next.
void OptionReader::begin(const std::string& word)
{
    m_word = word;
    m_name = word;
    m_hasInline = false;
    const std::size_t eq = word.find('=');
    if (word.rfind("--", 0) == 0 && eq != std::string::npos) {
        m_name = word.substr(0, eq);
        m_inlineValue = word.substr(eq + 1);
        m_hasInline = true;
    }
}

// An inline value wins and consumes no argument. Otherwise the next word is taken as the value
// whatever it looks like, so in "--apt --gap" the table file is "--gap". At the end of the
// arguments it records a message through fail() and returns false, leaving out unchanged.
bool OptionReader::value(std::string& out)
{
    if (m_hasInline) {
        out = m_inlineValue;
        return true;
    }
    if (atEnd()) return fail(m_name + " には値が必要です");
    out = nextWord();
    return true;
}

// Accepts exactly three characters, a digit, '.', a digit, each compared as a character against
// '1' and the given maximum. With '4' and '6', "2.5" gives integer "2" and decimal "5", while
// "0.5", "5.1", "2.7" and "12.3" fail.
bool OptionReader::digits(char maxInteger, char maxDecimal, std::optional<std::string>& integer,
                          std::optional<std::string>& decimal)
{
    std::string v;
    if (!value(v)) return false;
    if (v.size() != 3 || v[1] != '.' || v[0] < '1' || v[0] > maxInteger || v[2] < '1' || v[2] > maxDecimal)
        return fail(m_name + " は 整数部.小数部 (整数部 1〜" + std::string(1, maxInteger) + ", 小数部 1〜" +
                    std::string(1, maxDecimal) + ") で指定して下さい: " + v);
    // Both outputs are set together and only after every check passed, so a caller never sees one
    // part without the other.
    integer = v.substr(0, 1);
    decimal = v.substr(2, 1);
    return true;
}

// Only the first message is kept. Later failures still return false but leave it untouched, so
// error() reports the earliest problem.
bool OptionReader::fail(const std::string& message)
{
    if (m_error.empty()) m_error = message;
    return false;
}

// Appended to each command's usage text, so it describes the options that outputOption reads.
std::string outputUsageText()
{
    return R"(出力:
  -o FILE.pdf        全ページを 1 つの PDF に（既定 perlido.pdf）
  --png DIR          1 ページ 1 枚の PNG をフォルダに（page-001.png ...）
  --printer NAME     CUPS のプリンタ（キュー）に印刷
  --paper A4|A3|Letter   用紙（既定 A4）
  --dpi N            解像度（既定 600）
  --copies N         部数（プリンタ。既定 1）
  --sides one|long|short
                     片面 / 両面（長辺とじ） / 両面（短辺とじ）（プリンタ。既定 one）
  --pages LIST       印刷するページ（例 1-3,5）。出力順に 1 から数える（ツール表のページも数える）
  --calibration QUEUE
                     PDF・PNG にもプリンタ QUEUE の校正を掛ける（プリンタには常にそのキューの校正）
  --quiet, -q        進行状況を表示しない

メッセージと進行状況は標準エラー出力に出ます（端末では 1 行の進行表示）。
出力ファイルは全ページを書き終えてから置き換わり、失敗や中断では元のファイルが残ります。
終了コード: 0 全ページを印刷、3 中止されたページがある、1 失敗、
2 コマンドラインの誤り、130 Ctrl+C で中断（出力なし）。
)";
}

// Returns false only for names outside this group. A value that is missing or malformed leaves a
// message in the reader but still returns true, so readWords does not also report the option as
// unknown.
bool pageOption(OptionReader& r, PageOptions& page)
{
    const std::string& name = r.name();
    std::string v;
    if (name == "--scale") {
        double number = 0;
        // The number is only checked to be a positive float. The text itself is stored, so "1.50"
        // keeps its written form.
        if (r.value(v) && (!tryStrToFloat(v, number) || number <= 0))
            r.fail("--scale には正の数を指定して下さい: " + v);
        page.scale = v;
        page.scaleGiven = true;
    } else if (name == "--auto-scale") {
        // Only the flag is cleared and the scale text is kept, so the last of --scale and
        // --auto-scale typed decides.
        page.scaleGiven = false;
    } else if (name == "--fixed-scale") {
        page.fixedScale = true;
    } else if (name == "--no-title") {
        page.title = false;
    } else if (name == "--ruler") {
        page.ruler = true;
    } else if (name == "--tile") {
        page.tile = true;
    } else if (name == "--offset") {
        // A missing value already left its message in the reader. Returning true keeps the option
        // from also being called unknown.
        if (!r.value(v)) return true;
        // Splits at the first comma: "12.5,-3" gives X "12.5" and Y "-3". Both halves must parse
        // as numbers, or nothing is changed.
        const std::size_t comma = v.find(',');
        double x, y;
        if (comma == std::string::npos || !tryStrToFloat(v.substr(0, comma), x) ||
            !tryStrToFloat(v.substr(comma + 1), y)) {
            r.fail("--offset は X,Y (mm) の形で指定して下さい: " + v);
            return true;
        }
        // As with --scale, the texts are stored rather than the parsed numbers.
        page.offsetX = v.substr(0, comma);
        page.offsetY = v.substr(comma + 1);
    } else {
        return false;
    }
    return true;
}

// Valued options write straight into the struct. A failed read leaves the field as it was and the
// message in the reader, and the function still returns true.
bool gerberInputOption(OptionReader& r, GerberInputOptions& g)
{
    const std::string& name = r.name();
    // On a missing value g.apt stays unchanged.
    if (name == "--apt") r.value(g.apt);
    else if (name == "--gap") r.value(g.gap);
    else if (name == "--format") {
        // "auto" (nothing forced) reads each file in the format its content shows.
        std::optional<std::optional<GerberFormat>> chosen;
        // The table maps "auto" to an empty inner optional, so chosen tells three cases apart. An
        // empty outer value means nothing valid was read. An empty inner value means auto, which
        // clears any earlier forced format. Otherwise a format is forced.
        r.choice<std::optional<GerberFormat>>(
            {{"auto", std::nullopt}, {"rs274d", GerberFormat::RS274D}, {"rs274x", GerberFormat::RS274X}}, chosen);
        // Only a successful read changes g.format, so an invalid value keeps the previous choice.
        if (chosen) g.format = *chosen;
    }
    else if (name == "--unit") r.choice<Unit>({{"mm", Unit::Mm}, {"inch", Unit::Inch}}, g.unit);
    else if (name == "--zeros") r.choice<ZeroSuppress>({{"lz", ZeroSuppress::LZ}, {"tz", ZeroSuppress::TZ}}, g.suppress);
    else if (name == "--coords") r.choice<CoordType>({{"abs", CoordType::Absolute}, {"inc", CoordType::Incremental}}, g.type);
    else if (name == "--arcs") r.choice<ArcMode>({{"full", ArcMode::FullCircle}, {"quarter", ArcMode::QuarterCircle}}, g.arc);
    else if (name == "--digits") r.digits('4', '6', g.integerDigits, g.decimalDigits);
    else if (name == "--hatch") g.hatch = true;
    else if (name == "--no") g.answerYes = false;
    else if (name == "--yes") g.answerYes = true;
    else return false;
    // Reached for every name above, including the flags --hatch, --no and --yes, which take no
    // value.
    return true;
}

// Each of -o, --png and --printer sets both the kind and the target, so the last one typed
// decides. Copies must lie in 1–999 and dpi in 72–2400. An invalid value records a message and
// leaves the previous setting.
bool outputOption(OptionReader& r, OutputSpec& output)
{
    const std::string& name = r.name();
    std::string v;
    if (name == "-o" || name == "--output") {
        output.kind = OutputSpec::Kind::Pdf;
        r.value(output.target);
    } else if (name == "--png") {
        output.kind = OutputSpec::Kind::Png;
        r.value(output.target);
    } else if (name == "--printer") {
        output.kind = OutputSpec::Kind::Printer;
        r.value(output.target);
    } else if (name == "--quiet" || name == "-q") {
        output.quiet = true;
    } else if (name == "--copies") {
        if (!r.value(v)) return true;
        int copies = 0;
        if (!tryStrToInt(v, copies) || copies < 1 || copies > 999) r.fail("--copies は 1〜999 の整数です: " + v);
        else output.job.copies = copies;
    } else if (name == "--sides") {
        if (!r.value(v)) return true;
        const std::optional<Sides> sides = parseSides(v);
        if (!sides) r.fail("--sides は one, long, short のいずれかです: " + v);
        else output.job.sides = *sides;
    } else if (name == "--pages") {
        if (!r.value(v)) return true;
        std::string why;
        const std::optional<PageRanges> pages = PageRanges::parse(v, &why);
        if (!pages) r.fail("--pages: " + why);
        else output.job.pages = *pages;
    } else if (name == "--calibration") {
        r.value(output.calibrationQueue);
    } else if (name == "--paper") {
        if (!r.value(v)) return true;
        // The stored name is the found entry's own name rather than the text typed.
        const PaperSize* paper = findPaper(v);
        if (!paper) r.fail("--paper は A4, A3, Letter のいずれかです: " + v);
        else output.paper = paper->name;
    } else if (name == "--dpi") {
        if (!r.value(v)) return true;
        int dpi = 0;
        if (!tryStrToInt(v, dpi) || dpi < 72 || dpi > 2400) r.fail("--dpi は 72〜2400 の整数です: " + v);
        else output.dpi = dpi;
    } else {
        return false;
    }
    return true;
}

// Returns the first input the output would overwrite. Inputs that are empty or that stat cannot
// find are skipped. A PDF clashes when sameFile matches. A PNG input clashes only when the target
// folder exists, the input's folder is that same directory and its name has the page-NNN.png form.
std::optional<std::string> outputOverInput(const OutputSpec& output, const std::vector<std::string>& inputs)
{
    if (output.kind == OutputSpec::Kind::Printer) return std::nullopt;
    struct stat target;
    // The target is looked up once. A PNG folder that does not exist yet cannot hold any input.
    const bool targetExists = ::stat(output.target.c_str(), &target) == 0;
    for (const std::string& input : inputs) {
        struct stat in;
        if (input.empty() || ::stat(input.c_str(), &in) != 0) continue;
        if (output.kind == OutputSpec::Kind::Pdf) {
            if (sameFile(output.target, input)) return input;
            continue;
        }
        // PNG: the page files of the folder are replaced or removed.
        const std::size_t slash = input.rfind('/');
        // "a.png" gives ".", "/a.png" gives "/", and "out/page-001.png" gives "out".
        const std::string folder = slash == std::string::npos ? "." : input.substr(0, slash == 0 ? 1 : slash);
        const std::string name = input.substr(slash == std::string::npos ? 0 : slash + 1);
        struct stat inFolder;
        if (!targetExists || ::stat(folder.c_str(), &inFolder) != 0) continue;
        // The name needs "page-" (5 characters), at least three digits and ".png" (4), hence at
        // least 12 characters. The first non-digit after position 5 must be exactly where ".png"
        // begins, so "page-001.png" and "page-1234.png" match, but "page-01a.png" and
        // "page-12.png" do not.
        const bool pageName = name.size() >= 12 && name.compare(0, 5, "page-") == 0 &&
                              name.compare(name.size() - 4, 4, ".png") == 0 &&
                              name.find_first_not_of("0123456789", 5) == name.size() - 4;
        // Comparing device and inode recognises the same folder under different spellings, such as
        // "out" and "./out".
        if (pageName && inFolder.st_dev == target.st_dev && inFolder.st_ino == target.st_ino) return input;
    }
    return std::nullopt;
}

// Shows the first clash as an error through ui. The true result lets the caller stop before
// anything is written.
bool refuseOutputOverInput(const OutputSpec& output, const std::vector<std::string>& inputs, Ui& ui)
{
    const std::optional<std::string> same = outputOverInput(output, inputs);
    if (same) ui.messageDlg(outputOverInputMessage(*same), MsgType::Error, MsgButtons::Ok);
    return same.has_value();
}

// Always holds the apt and gap names, even when empty, which outputOverInput skips. The macro
// library name is added only when a table is given.
std::vector<std::string> tableInputs(const GerberInputOptions& o)
{
    std::vector<std::string> files{o.apt, o.gap};
    if (!o.apt.empty()) files.push_back(macroLibraryName(o.apt));
    return files;
}

// Only the fields given on the command line replace the settings' value. Hatch, answers and table
// files are not part of the format.
GerberInFormat applyGerberInputOptions(const GerberInputOptions& o, GerberInFormat f)
{
    if (o.format) f.format = *o.format;
    if (o.unit) f.unit = *o.unit;
    if (o.suppress) f.suppress = *o.suppress;
    if (o.type) f.type = *o.type;
    if (o.arc) f.arc = *o.arc;
    if (o.integerDigits) f.integerDigits = *o.integerDigits;
    if (o.decimalDigits) f.decimalDigits = *o.decimalDigits;
    return f;
}

// A forced format gives AsChosen; no format, or --format auto, gives Auto.
FormatChoice formatChoiceOf(const GerberInputOptions& options)
{
    return options.format ? FormatChoice::AsChosen : FormatChoice::Auto;
}

}  // namespace perlido
