// The definition of a table row: read from its texts whenever they change, and carried with
// the table when tables are exchanged.
#include "aperture/ApertureTable.h"

#include <gtest/gtest.h>

#include <utility>

using namespace perlido;

TEST(ApertureDefinition, SizeTextsReadIntoNumbers)
{
    struct Case {
        const char* text;
        int pieces;
        unsigned readable;  // bits 0-3: the pieces, bit 4: the whole text
        double whole, first, second;
    } cases[] = {
        {"1.6", 1, 0b10001, 1.6, 1.6, 0},
        {"1.8-0.9", 2, 0b00011, 0, 1.8, 0.9},
        {" 2 - 1.5 ", 2, 0b00011, 0, 2, 1.5},       // blanks around a number are no fault
        {"2-1-0.3-0.2-7", 4, 0b01111, 0, 2, 1},      // only four pieces are ever read
        {"-1", 2, 0b10010, -1, 0, 1},                // a sign, or an empty first piece
        {"0.3-x", 2, 0b00001, 0, 0.3, 0},
        {"1.2.3", 1, 0b00000, 0, 0, 0},
        {"", 1, 0b00000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ApertureSize s = ApertureSize::of(c.text);
        EXPECT_EQ(s.pieceCount, c.pieces) << c.text;
        EXPECT_EQ(s.readable, c.readable) << c.text;
        if (s.wholeReads()) EXPECT_DOUBLE_EQ(s.whole, c.whole) << c.text;
        if (s.pieceReads(0)) EXPECT_DOUBLE_EQ(s.piece[0], c.first) << c.text;
        if (s.pieceReads(1)) EXPECT_DOUBLE_EQ(s.piece[1], c.second) << c.text;
    }
}

TEST(ApertureDefinition, FollowsTheRowsTexts)
{
    ApertureTable table;
    EXPECT_TRUE(table.definition(1).shapeEmpty);
    EXPECT_TRUE(table.definition(1).sizeEmpty);

    table.setShape(1, "長方形");
    table.setSize(1, "0.3-0.1");
    EXPECT_EQ(table.definition(1).shape, ApertureShapeId::Rectangle);
    EXPECT_DOUBLE_EQ(table.definition(1).size.piece[1], 0.1);
    table.setSize(1, "0.5-0.2");
    EXPECT_DOUBLE_EQ(table.definition(1).size.piece[1], 0.2);
    EXPECT_EQ(table.size(1), "0.5-0.2") << "the text stays for files, the grid and the printout";

    table.setShape(2, "Macro 12");
    EXPECT_EQ(table.definition(2).shape, ApertureShapeId::Macro);
    table.setShape(3, kUnknownShapeText);
    EXPECT_TRUE(table.definition(3).unknownShape);
    table.setShape(4, "ROUND");  // a text of another tool
    EXPECT_EQ(table.definition(4).shape, ApertureShapeId::None);
    EXPECT_FALSE(table.definition(4).shapeEmpty);

    // A job exchanges the loaded table with one of its own: each keeps its definitions.
    ApertureTable own;
    std::swap(table, own);
    EXPECT_TRUE(table.definition(1).shapeEmpty);
    EXPECT_EQ(own.definition(1).shape, ApertureShapeId::Rectangle);

    own.clearAll();
    EXPECT_TRUE(own.definition(1).shapeEmpty);
    EXPECT_TRUE(own.definition(1).sizeEmpty);
}
