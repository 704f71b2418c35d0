// ApertureDefinition: a table row's texts read once, when they change: the shape the shape
// text names and the numbers of the size text. The row keeps its texts (files, the grid and
// the printout show them); a selection reads the numbers here. A piece of the size text that
// is not a number keeps no value: the selection that needs it reads its text again and
// stops with the same message as any number that does not convert.
#pragma once

#include <cstdint>
#include <string>

namespace perlido {

// The standard aperture shapes by their shape texts; Macro stands for every "Macro n".
enum class ApertureShapeId {
    None = 0, Circle = 1, Square = 2, Rectangle = 3, Oblong = 4, DrillHole = 5, RegisterMark = 6,
    Counterbore = 7, ThermalX = 8, ThermalPlus = 9, Macro = 10, CircleDonut = 11,
    RectangleDonut = 12, OblongDonut = 13,
};

// Shape number of a shape text: 1 ... 13, 10 for any text containing "Macro", 0 for
// every text the drawing code does not know.
int apertureShapeOf(const std::string& shapeText);

// The text a GAP import writes for a shape it does not know: selected, it has no size.
constexpr const char* kUnknownShapeText = "？？？？？";

// The numbers of a size text: the whole text as one number (round and square shapes), and
// the pieces between its dashes (the other shapes read up to four).
struct ApertureSize {
    static constexpr int kPieces = 4;
    double whole = 0;
    double piece[kPieces] = {};
    std::uint8_t pieceCount = 0;  // pieces of the text split at '-', at most kPieces counted
    std::uint8_t readable = 0;    // bit i: piece i is a number; bit kPieces: the whole text is

    static ApertureSize of(const std::string& sizeText);
    bool hasDash() const { return pieceCount > 1; }
    bool wholeReads() const { return readable & (1u << kPieces); }
    bool pieceReads(int i) const { return readable & (1u << i); }
};

struct ApertureDefinition {
    ApertureShapeId shape = ApertureShapeId::None;  // None: a text the drawing code does not know
    bool shapeEmpty = true;
    bool sizeEmpty = true;
    bool unknownShape = false;  // the shape text is kUnknownShapeText
    ApertureSize size;

    void readShape(const std::string& shapeText);
    void readSize(const std::string& sizeText);
};

}  // namespace perlido
