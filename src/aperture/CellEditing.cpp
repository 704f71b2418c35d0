// CellEditing: cell selection, the shape list and the size input's outcomes.
#include "aperture/CellEditing.h"

#include <utility>

namespace perlido {

// Built once on first call and shared after that; the order here is the order the picker lists,
// and cellSel turns the leading single blank into an empty shape.
const std::vector<std::string>& shapePickerEntries()
{
    static const std::vector<std::string> kEntries = {
        " ",          "丸",         "正方形",     "長方形",     "楕円形",     "キリ穴",      "トンボ",
        "ザグリ",     "サーマル×", "サーマル＋", "丸ドーナツ", "角ドーナツ", "楕円ドーナツ",
    };
    return kEntries;
}

// Exact-text lookup, first match wins; a shape not listed here (blank, トンボ, ザグリ, a macro or custom
// shape) gets the empty string, so the size input shows no form.
std::string sizeFormHint(const std::string& shape)
{
    // Values are joined by "-"; [ ] marks a value that may be left out.
    static const std::pair<const char*, const char*> kForms[] = {
        {"丸", "直径　例 0.8"},
        {"正方形", "一辺　例 1.5"},
        {"長方形", "幅-高さ　例 1.2-0.8"},
        {"楕円形", "幅-高さ　例 1.2-0.8"},
        {"キリ穴", "外径-内径　例 1.6-0.8"},
        {"サーマル×", "外径-内径[-隙間]　例 2-1.2-0.3"},
        {"サーマル＋", "外径-内径[-隙間]　例 2-1.2-0.3"},
        {"丸ドーナツ", "直径-穴X[-穴Y]　例 2-0.8"},
        {"角ドーナツ", "幅-高さ-穴X[-穴Y]　例 2-1.5-0.8"},
        {"楕円ドーナツ", "幅-高さ-穴X[-穴Y]　例 2-1.5-0.8"},
    };
    for (const auto& [name, form] : kForms)
        if (shape == name) return form;
    return {};
}

namespace {

// The number of values a shape's size takes, least and most; {0, 0} for shapes whose size
// is not read.
std::pair<int, int> sizeValueCount(const std::string& shape)
{
    // Must agree with the forms in sizeFormHint: a value in [ ] raises only the most, so
    // "外径-内径[-隙間]" gives {2, 3}; a shape missing here is treated as one whose size is not read.
    static const std::pair<const char*, std::pair<int, int>> kCounts[] = {
        {"丸", {1, 1}},          {"正方形", {1, 1}},      {"長方形", {2, 2}},     {"楕円形", {2, 2}},
        {"キリ穴", {2, 2}},      {"サーマル×", {2, 3}},  {"サーマル＋", {2, 3}}, {"丸ドーナツ", {2, 3}},
        {"角ドーナツ", {3, 4}},  {"楕円ドーナツ", {3, 4}},
    };
    for (const auto& [name, count] : kCounts)
        if (shape == name) return count;
    return {0, 0};
}

// Digits with at most one ".", and at least one digit.
bool isSizeNumber(const std::string& value)
{
    // "1.20.8" fails on its second point, "." alone fails for want of a digit, and a sign fails as
    // a foreign character; "08" and "5." pass.
    int digits = 0, points = 0;
    for (char c : value) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    return digits > 0 && points <= 1;
}

}  // namespace

std::string sizeTextProblem(const std::string& shape, const std::string& text)
{
    // most == 0 means the shape is not in the count table, so every text, even a malformed one,
    // passes for it.
    const auto [least, most] = sizeValueCount(shape);
    if (text.empty() || most == 0) return {};
    // Starting with one empty value and opening a new one at each "-" makes a leading, trailing or
    // doubled "-" show up as an empty value: "2-" splits to {"2", ""}.
    std::vector<std::string> values{std::string()};
    for (char c : text) {
        if (c == '-') values.emplace_back();
        else values.back() += c;
    }
    const std::string form = "「" + text + "」は" + shape + "のサイズになりません。\n形式: " + sizeFormHint(shape);
    // Values are checked before they are counted, so a count message is only given for numbers
    // that read.
    for (const std::string& value : values) {
        if (value.empty()) return form + "\n「-」の前後に数値がありません。";
        if (!isSizeNumber(value)) return form + "\n「" + value + "」は数値として読めません。";
    }
    const int n = int(values.size());
    // For サーマル× "2-1.2-0.3-1" gives n = 4 above most 3, and wanted reads "2～3 個"; for 長方形 "1.2"
    // gives n = 1 below 2, and wanted reads "2 個".
    if (n < least || n > most) {
        const std::string wanted = least == most ? std::to_string(least) + " 個" : std::to_string(least) + "～" +
                                                                                  std::to_string(most) + " 個";
        return form + "\n数値が " + std::to_string(n) + " 個あります（" + wanted + "を「-」でつなぎます）。";
    }
    return {};
}

void SizeInput::open(std::string label, std::string size, std::string shape)
{
    m_label = std::move(label);
    m_shape = std::move(shape);
    // m_opened keeps this text so that Cancel can put it back.
    m_box = std::move(size);
    m_opened = m_box;
}

std::optional<std::string> SizeInput::close(Closed how)
{
    switch (how) {
    // OK hands back the box even when it is empty; sizeEdit takes an empty result as no result.
    case Closed::Ok: return m_box;
    case Closed::Cancel: m_box = m_opened; return std::nullopt;
    case Closed::Escape: return std::nullopt;
    }
    // Reached only for a value outside the three enumerators.
    return std::nullopt;
}

bool SizeInput::acceptsKey(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'-' || c == U'.' || c == U'\b';
}

bool isMacroShape(const std::string& shape) { return shape.find("Macro") != std::string::npos; }
bool isCustomShape(const std::string& shape) { return shape.find("カスタム") != std::string::npos; }

CellAction cellAction(const ApertureTable& table, int column, int row)
{
    // An invalid row is turned away before table.shape would index with it; column 0, the row
    // number, never leads to an action.
    if (!ApertureTable::validRow(row)) return CellAction::None;
    const std::string& shape = table.shape(row);
    if (column == 1 && isMacroShape(shape)) return CellAction::MacroPreview;
    if (column == 2 && !isCustomShape(shape)) return CellAction::ShapeAndSize;
    if (column == 3 && !isCustomShape(shape)) return CellAction::Size;
    return CellAction::None;
}

void sizeEdit(ApertureTable& table, CellWindows& windows, int row)
{
    SizeInput input;
    input.open(table.label(row), table.size(row), table.shape(row));
    // Taken before the window opens, because the decision below depends on whether the row had a
    // size on entry.
    const bool hadSize = !table.size(row).empty();
    const std::optional<std::string> result = input.close(windows.editSize(input));
    // A row that had no size is written only by a non-empty OK result; setSize also rereads the
    // row's definition.
    if (result && !result->empty())
        table.setSize(row, *result);
    else if (hadSize)
        // No result: the size is what the box holds now, which is the opening text after
        // "キャンセル", what was typed after Escape, and empty after OK on an empty box.
        table.setSize(row, input.box());
}

void cellSel(ApertureTable& table, CellWindows& windows, int column, int row)
{
    switch (cellAction(table, column, row)) {
    case CellAction::None: return;
    case CellAction::MacroPreview: windows.showMacroPreview(row); return;
    case CellAction::Size: sizeEdit(table, windows, row); return;
    case CellAction::ShapeAndSize: break;
    }
    // Escape in the picker keeps the old shape, yet the size input still opens below; the size
    // input reads the shape after it was set, so its form matches the new shape.
    const std::optional<std::string> shape = windows.pickShape();
    if (shape) table.setShape(row, *shape == " " ? std::string() : *shape);
    if (shape && (*shape == "トンボ" || *shape == "ザグリ")) {
        // Fixed geometry: the size is not read, so no size is asked for.
        table.setSize(row, kFixedGeometrySize);
        return;
    }
    sizeEdit(table, windows, row);
}

}  // namespace perlido
