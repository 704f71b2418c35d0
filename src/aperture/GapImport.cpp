// GapImport: GAP data lines into table rows.
#include "aperture/GapImport.h"

#include "aperture/ApertureDefinition.h"
#include "platform/BusyCursor.h"
#include "platform/Convert.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace perlido {

namespace {

// The text before the first blank; empty when there is none, so that a token that ends
// the line is read as empty.
std::string beforeBlank(const std::string& text)
{
    const auto at = text.find(' ');
    return at == std::string::npos ? std::string() : text.substr(0, at);
}

// The text after the first blank; the whole text when there is none.
std::string afterBlank(const std::string& text)
{
    const auto at = text.find(' ');
    return at == std::string::npos ? text : text.substr(at + 1);
}

// Blanks and control characters cut from both ends.
std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

// The text without its first character (a whole UTF-8 sequence).
std::string withoutFirstChar(const std::string& text)
{
    if (text.empty()) return text;
    std::size_t at = 1;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return text.substr(at);
}

struct ShapeWord {
    const char* word;
    const char* shape;
};

constexpr ShapeWord kShapeWords[] = {
    {"ROUND", "丸"},       {"SQUARE", "正方形"}, {"RECTANGLE", "長方形"}, {"OBLONG", "楕円形"},
    {"TARGET", "トンボ"},  {"DONUT", "キリ穴"},  {"THERMAL", "サーマル×"},
};

}  // namespace

bool isGapHeaderLine(const std::string& line)
{
    return line.find("GAPFile") != std::string::npos && line.find('!') == std::string::npos;
}

GapLine parseGapDataLine(const std::string& line)
{
    GapLine result;
    result.label = beforeBlank(line);
    const std::string rest = afterBlank(line);
    const std::string word = beforeBlank(rest);
    result.row = strToInt(withoutFirstChar(result.label)) - 9;

    result.shape = kUnknownShapeText;
    for (const auto& w : kShapeWords)
        if (word == w.word) result.shape = w.shape;

    // Token 3 is skipped, token 4 is the first size; two-value shapes skip token 5 and
    // take token 6.
    const std::string sizes = afterBlank(trimmed(afterBlank(rest)));
    const std::string first = beforeBlank(sizes);
    const bool twoValues = result.shape == "長方形" || result.shape == "楕円形" || result.shape == "サーマル×";
    if (result.shape == "トンボ") {
        result.size = "**********";
    } else if (twoValues) {
        const std::string second = beforeBlank(afterBlank(afterBlank(sizes)));
        result.size = first + "-" + second;
        if (result.shape == "サーマル×") result.size += "-0.5";
    } else {
        result.size = first;
    }
    return result;
}

GapImportReport importGapFile(ApertureTable& table, const std::string& path)
{
    const std::string gapPath = fullPath(path);
    table.setFileField(gapPath);
    table.setCaption(gapPath);
    table.clearAll();

    GapImportReport report;
    TextFileReader reader(gapPath);
    std::string line;
    while (reader.readLine(line)) {
        if (!report.headerFound) {
            report.headerFound = isGapHeaderLine(line);
            continue;
        }
        GapLine gap = parseGapDataLine(line);
        // The table has no row for such a code: the line is noted and changes nothing.
        if (!ApertureTable::validRow(gap.row)) {
            report.skippedLabels.push_back(gap.label);
            continue;
        }
        table.setLabel(gap.row, std::move(gap.label));
        table.setShape(gap.row, std::move(gap.shape));
        table.setSize(gap.row, std::move(gap.size));
        ++report.linesImported;
    }
    return report;
}

std::string gapSkippedText(const GapImportReport& report)
{
    if (report.skippedLabels.empty()) return {};
    std::string text = kGapSkippedMessage;
    for (std::size_t i = 0; i < report.skippedLabels.size(); ++i) {
        if (i == kGapSkippedShown) {
            text += " …";
            break;
        }
        text += " " + report.skippedLabels[i];
    }
    return text;
}

GapImportReport importGapReporting(ApertureTable& table, Ui& ui, const std::string& path)
{
    GapImportReport report;
    {
        BusyCursor busy(ui);
        report = importGapFile(table, path);
    }
    const std::string skipped = gapSkippedText(report);
    if (!skipped.empty()) ui.messageDlg(skipped, MsgType::Warning, MsgButtons::Ok);
    return report;
}

std::optional<GapImportReport> importGapWithDialogs(ApertureTable& table, Ui& ui)
{
    FileDialogRequest request;
    request.title = kGapTitle;
    request.filter = kGapFilter;
    request.kind = FileKind::Table;
    const auto chosen = ui.openFileDialog(request);
    if (!chosen) return std::nullopt;
    return importGapReporting(table, ui, *chosen);
}

}  // namespace perlido
