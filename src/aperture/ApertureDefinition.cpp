// ApertureDefinition: shape texts and size texts read into numbers.
#include "aperture/ApertureDefinition.h"

#include "platform/Convert.h"

namespace perlido {

namespace {

struct ShapeName {
    const char* text;
    ApertureShapeId id;
};

// Shape texts are matched whole and exactly, one entry per shape id other than None and Macro, so
// any text not equal to one of these entries maps to None.
const ShapeName kShapes[] = {
    {"丸", ApertureShapeId::Circle},
    {"正方形", ApertureShapeId::Square},
    {"長方形", ApertureShapeId::Rectangle},
    {"楕円形", ApertureShapeId::Oblong},
    {"キリ穴", ApertureShapeId::DrillHole},
    {"トンボ", ApertureShapeId::RegisterMark},
    {"ザグリ", ApertureShapeId::Counterbore},
    {"サーマル×", ApertureShapeId::ThermalX},
    {"サーマル＋", ApertureShapeId::ThermalPlus},
    {"丸ドーナツ", ApertureShapeId::CircleDonut},
    {"角ドーナツ", ApertureShapeId::RectangleDonut},
    {"楕円ドーナツ", ApertureShapeId::OblongDonut},
};

}  // namespace

int apertureShapeOf(const std::string& shapeText)
{
    // The Macro test runs first and matches anywhere in the text, so any text holding "Macro"
    // gives 10 even if it also equals nothing in kShapes.
    if (shapeText.find("Macro") != std::string::npos) return int(ApertureShapeId::Macro);
    for (const ShapeName& s : kShapes)
        if (shapeText == s.text) return int(s.id);
    return 0;
}

ApertureSize ApertureSize::of(const std::string& sizeText)
{
    ApertureSize s;
    // The whole-text result is kept in bit kPieces (bit 4), apart from piece bits 0 to 3, so a
    // text can read whole and by pieces at once.
    if (tryStrToFloat(sizeText, s.whole)) s.readable |= 1u << kPieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = sizeText.find('-', start);
        // Past four pieces the loop still walks to the end, but pieceCount stays at 4; for example
        // "1-2-3-4-5" keeps pieces 1 to 4. An unreadable piece still counts, with its bit clear,
        // and an empty text yields one empty piece.
        if (s.pieceCount < kPieces) {
            const std::string piece = sizeText.substr(start, at == std::string::npos ? std::string::npos : at - start);
            if (tryStrToFloat(piece, s.piece[s.pieceCount])) s.readable |= 1u << s.pieceCount;
            ++s.pieceCount;
        }
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return s;
}

void ApertureDefinition::readShape(const std::string& shapeText)
{
    shapeEmpty = shapeText.empty();
    // kUnknownShapeText is not in kShapes and holds no "Macro", so shape also becomes None; this
    // flag is what tells it apart from other unknown texts.
    unknownShape = shapeText == kUnknownShapeText;
    shape = ApertureShapeId(apertureShapeOf(shapeText));
}

void ApertureDefinition::readSize(const std::string& sizeText)
{
    sizeEmpty = sizeText.empty();
    // The whole ApertureSize is replaced, so pieces of an earlier, longer text do not carry over.
    size = ApertureSize::of(sizeText);
}

}  // namespace perlido
