// Cell editing: the size input's outcome table, the shape list's paths, locked custom
// rows and clicks on D code labels, against scripted windows.
#include "aperture/CellEditing.h"

#include <gtest/gtest.h>

using namespace perlido;

namespace {

// Windows that answer from a script and note what was opened.
struct ScriptedWindows : CellWindows {
    // No value here stands for Escape in the shape list.
    std::optional<std::string> shapeAnswer;
    SizeInput::Closed sizeClose = SizeInput::Closed::Ok;
    std::optional<std::string> typed;  // the box's text before closing; none keeps it

    // These counters record which windows were opened and what they showed, so a test can tell
    // "not asked" from "asked and unchanged".
    int shapePickers = 0;
    int sizeInputs = 0;
    std::string sizeLabelShown;
    std::string sizeBoxShown;
    std::vector<int> previews;

    std::optional<std::string> pickShape() override
    {
        ++shapePickers;
        return shapeAnswer;
    }
    SizeInput::Closed editSize(SizeInput& input) override
    {
        // The label and box are recorded as the box opened, then optionally overwritten, then the
        // scripted way of closing is returned.
        ++sizeInputs;
        sizeLabelShown = input.label();
        sizeBoxShown = input.box();
        if (typed) input.setBox(*typed);
        return sizeClose;
    }
    void showMacroPreview(int row) override { previews.push_back(row); }
};

}  // namespace

TEST(CellEditing, SizeInputOutcomes)
{
    using C = SizeInput::Closed;
    struct Case { C how; const char* before; std::optional<std::string> typed; const char* after; } cases[] = {
        {C::Ok, "0.5", "1.2-0.8", "1.2-0.8"},
        {C::Ok, "", "1.2-0.8", "1.2-0.8"},
        {C::Ok, "0.5", "", ""},
        {C::Ok, "", "", ""},
        {C::Ok, "0.5", std::nullopt, "0.5"},       // OK on the text as it opened
        {C::Cancel, "0.5", "9", "0.5"},
        {C::Cancel, "", "9", ""},
        {C::Escape, "0.5", "9", "9"},               // what was typed stays
        {C::Escape, "0.5", "", ""},
        {C::Escape, "", "9", ""},                   // no size before: stays empty
    };
    // Each case uses a fresh table with a round shape on row 1. Column 3 opens only the size
    // input, so the shape must come out unchanged.
    for (const auto& c : cases) {
        ApertureTable table;
        table.setShape(1, "丸");
        table.setSize(1, c.before);
        ScriptedWindows w;
        w.sizeClose = c.how;
        w.typed = c.typed;
        cellSel(table, w, 3, 1);
        // Ok takes the box and Cancel restores the old size. Escape keeps what was typed, but only
        // when a size existed before.
        EXPECT_EQ(table.size(1), c.after) << int(c.how) << " " << c.before;
        EXPECT_EQ(w.sizeBoxShown, c.before);
        // Row 1 shows the label "D10" when no label is set.
        EXPECT_EQ(w.sizeLabelShown, "D10");
        EXPECT_EQ(table.shape(1), "丸");
    }
}

TEST(CellEditing, ShapeListPaths)
{
    struct Case {
        std::optional<std::string> picked;
        const char* shapeAfter;
        const char* sizeAfter;
        int sizeInputs;
    } cases[] = {
        {std::string("長方形"), "長方形", "1.2-0.8", 1},
        {std::string("トンボ"), "トンボ", "**********", 0},
        {std::string("ザグリ"), "ザグリ", "**********", 0},
        {std::string(" "), "", "1.2-0.8", 1},         // the blank entry empties the shape, size still asked
        {std::nullopt, "丸", "1.2-0.8", 1},             // Escape keeps the shape, size still asked
    };
    // Row 5 has its own label "X14", so the size input must show the row's label rather than a D
    // code.
    for (const auto& c : cases) {
        ApertureTable table;
        table.setShape(5, "丸");
        table.setSize(5, "0.5");
        table.setLabel(5, "X14");
        ScriptedWindows w;
        w.shapeAnswer = c.picked;
        w.typed = "1.2-0.8";
        // Column 2 always opens the shape list first; the size input follows only for shapes that
        // take a size.
        cellSel(table, w, 2, 5);
        EXPECT_EQ(w.shapePickers, 1);
        EXPECT_EQ(table.shape(5), c.shapeAfter) << c.shapeAfter;
        // トンボ and ザグリ get "**********" as their size and skip the size input, so the scripted
        // "1.2-0.8" is never applied.
        EXPECT_EQ(table.size(5), c.sizeAfter) << c.shapeAfter;
        EXPECT_EQ(w.sizeInputs, c.sizeInputs) << c.shapeAfter;
        if (c.sizeInputs) {
            EXPECT_EQ(w.sizeLabelShown, "X14");
        }
    }
    const auto& entries = shapePickerEntries();
    // There are 13 entries, the first being the blank entry " " that empties the shape.
    ASSERT_EQ(entries.size(), 13u);
    EXPECT_EQ(entries.front(), " ");
    EXPECT_EQ(entries[8], "サーマル×");
    EXPECT_EQ(entries.back(), "楕円ドーナツ");
}

TEST(CellEditing, CustomRowsLockedAndLabelClicksPreviewOnlyMacros)
{
    // A shape containing カスタム, such as xカスタム1, is locked in every column. Column 1 previews only
    // shapes that begin with "Macro " in exactly that case. Column 0 does nothing for any shape.
    struct Case { const char* shape; int column; CellAction action; } cases[] = {
        {"カスタム", 2, CellAction::None},
        {"カスタム", 3, CellAction::None},
        {"xカスタム1", 2, CellAction::None},
        {"カスタム", 1, CellAction::None},
        {"Macro 5", 1, CellAction::MacroPreview},
        {"Macro 5", 2, CellAction::ShapeAndSize},
        {"macro 5", 1, CellAction::None},               // case-sensitive
        {"丸", 1, CellAction::None},
        {"丸", 0, CellAction::None},
        {"Macro 5", 0, CellAction::None},
        {"", 2, CellAction::ShapeAndSize},
        {"", 3, CellAction::Size},
    };
    for (const auto& c : cases) {
        ApertureTable table;
        table.setShape(7, c.shape);
        table.setSize(7, "1");
        EXPECT_EQ(cellAction(table, c.column, 7), c.action) << c.shape << " " << c.column;
        ScriptedWindows w;
        w.shapeAnswer = std::string("丸");
        w.typed = "2";
        // The scripted answers would change the size to "2". Checking the size shows that the
        // action was carried out, not just reported by cellAction.
        cellSel(table, w, c.column, 7);
        const bool edits = c.action == CellAction::ShapeAndSize || c.action == CellAction::Size;
        EXPECT_EQ(table.size(7), edits ? "2" : "1") << c.shape << " " << c.column;
        EXPECT_EQ(w.previews, c.action == CellAction::MacroPreview ? std::vector<int>{7} : std::vector<int>{});
    }
}

TEST(CellEditing, SizeBoxKeys)
{
    // Only ASCII digits, '-', '.' and backspace pass; the full-width zero, letters, blanks, commas
    // and '+' are refused.
    for (char32_t c : {U'0', U'9', U'-', U'.', U'\b'}) EXPECT_TRUE(SizeInput::acceptsKey(c));
    for (char32_t c : {U'X', U' ', U',', U'+', U'e', U'０'}) EXPECT_FALSE(SizeInput::acceptsKey(c));
}

TEST(CellEditing, SizeTextsAreCheckedAgainstTheShapesForm)
{
    struct Case {
        const char* shape;
        const char* text;
        const char* said;  // part of the message; nullptr: the text will do
    } cases[] = {
        {"丸", "0.8", nullptr},
        {"丸", "", nullptr},                       // an empty box clears the size
        {"長方形", "1.2-0.8", nullptr},
        {"サーマル×", "2-1.2-0.3", nullptr},      // the gap may be given ...
        {"サーマル×", "2-1.2", nullptr},          // ... or left out
        {"角ドーナツ", "2-1.5-0.8-0.6", nullptr},
        {"カスタム", "1..2", nullptr},             // a shape whose size is not read
        {"長方形", "1.20.8", "「1.20.8」は数値として読めません"},  // "1.2x0.8" after the key filter
        {"長方形", "1.2", "数値が 1 個あります（2 個を"},
        {"丸", "1-2", "数値が 2 個あります（1 個を"},
        {"角ドーナツ", "2-1.5", "（3～4 個を"},
        {"楕円形", "1.2-", "「-」の前後に数値がありません"},
        {"キリ穴", ".-0.8", "「.」は数値として読めません"},
    };
    for (const Case& c : cases) {
        // An empty result means the text is accepted, and an empty box is always accepted.
        const std::string problem = sizeTextProblem(c.shape, c.text);
        if (!c.said) {
            EXPECT_EQ(problem, "") << c.shape << " " << c.text;
            continue;
        }
        // Messages are matched by a fragment, so wording around the fragment may change. Every
        // message must also include the shape's size form from sizeFormHint.
        EXPECT_NE(problem.find(c.said), std::string::npos) << c.shape << " " << c.text << ": " << problem;
        EXPECT_NE(problem.find(sizeFormHint(c.shape)), std::string::npos) << "the form is shown";
    }
}
