// CellEditing: what selecting a cell of the aperture table grid does. The grid never edits
// in place: a shape cell opens the shape picker, a size cell the size input, the D code
// label of a macro row the macro preview, and what comes back is written into the row.
// Rows holding a custom aperture are locked. The windows are reached through CellWindows,
// so the rules run in tests without a screen.
#pragma once

#include "aperture/ApertureTable.h"

#include <optional>
#include <string>
#include <vector>

namespace perlido {

inline constexpr const char* kShapePickerCaption = "形状の選択";
inline constexpr const char* kSizeInputCaption = "アパーチャサイズ入力";
inline constexpr const char* kFixedGeometrySize = "**********";

// The shape picker's entries, in order; the first, a single blank, empties the shape.
const std::vector<std::string>& shapePickerEntries();

// The form a shape's size text takes, with an example, for the size input to show beside
// its box ("幅-高さ　例 1.2-0.8" for "長方形"); empty for shapes whose size is not read or
// not known.
std::string sizeFormHint(const std::string& shape);

// What is wrong with a size text typed for a shape, for the size input to say on OK
// instead of storing it: a value that is not a number ("1.20.8", an empty value around a
// "-") or too few or too many values for the shape's form. Empty when the text will do
// (an empty text, which clears the size, and any text for a shape whose size is not read).
std::string sizeTextProblem(const std::string& shape, const std::string& text);

// The size input's state between opening and closing: the size box and the text it had
// when the window opened.
class SizeInput {
public:
    enum class Closed { Ok, Cancel, Escape };  // OK or Enter; "キャンセル"; Escape or the close box

    // label: the row's D code label; shape: the row's shape, for the size form shown.
    void open(std::string label, std::string size, std::string shape = {});
    const std::string& label() const { return m_label; }
    const std::string& shape() const { return m_shape; }
    const std::string& box() const { return m_box; }
    void setBox(std::string text) { m_box = std::move(text); }
    // The result handed back: the box's text for OK, none otherwise. Cancel puts back the
    // text the box had on opening; Escape keeps what was typed.
    std::optional<std::string> close(Closed how);

    // The characters the size box takes: digits, "-", "." and backspace.
    static bool acceptsKey(char32_t c);

private:
    std::string m_label;
    std::string m_shape;
    std::string m_box;
    std::string m_opened;  // the box's text when the window opened
};

// The windows that cell selection opens, each modal.
class CellWindows {
public:
    virtual ~CellWindows() = default;
    // The shape picker: the chosen entry's text, or none for Escape and the close box.
    virtual std::optional<std::string> pickShape() = 0;
    // The size input, opened on input (already holding the row's label and size) until the
    // user closes it; returns how it was closed, with the box as the user left it.
    virtual SizeInput::Closed editSize(SizeInput& input) = 0;
    virtual void showMacroPreview(int row) = 0;
};

bool isMacroShape(const std::string& shape);
bool isCustomShape(const std::string& shape);

enum class CellAction { None, MacroPreview, ShapeAndSize, Size };
// What selecting column (0 ... 3) of row does.
CellAction cellAction(const ApertureTable& table, int column, int row);

// Runs the selection of a cell: the windows it opens and the writes into the row.
void cellSel(ApertureTable& table, CellWindows& windows, int column, int row);
// The size edit alone: the size input opened on the row, then the size cell as it closed.
void sizeEdit(ApertureTable& table, CellWindows& windows, int row);

}  // namespace perlido
