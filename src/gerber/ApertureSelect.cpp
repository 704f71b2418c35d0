// ApertureSelect: the table row's definition turned into device sizes, and the aperture
// questions.
#include "gerber/ApertureSelect.h"

#include "platform/Convert.h"
#include "platform/Strings.h"

namespace perlido {

namespace {

const char* const kNotSet = ")がセットされていません。処理を続行しますか？";
const char* const kWrongSetting = ")のセットが誤っています。処理を続行しますか？";
const char* const kThermalWrong =
    ")のセットが誤っています。処理を続行しますか？ このアパーチャを使用したデータは何も表示されません。";
const char* const kNoMacro = ")のマクロ定義情報がありません。処理を続行しますか？";

class Selector {
public:
    Selector(GerberContext& ctx, const std::string& written) : m_ctx(ctx), m_written(written) {}

    // Asks the question with the given ending; true when the user goes on.
    bool ask(const char* ending)
    {
        const std::string text = "アパーチャ(D" + m_written + ending;
        return m_ctx.ui.messageDlg(text, MsgType::Warning, MsgButtons::YesNo) == MsgResult::Yes;
    }

    // An aperture size that is not 0 is at least one device pixel, so that features finer
    // than a pixel (a logo made of tiny pads) still print.
    int x(double mm) const { return atLeastOnePixel(mm, m_ctx.mapping.mmPerPixelX); }
    int y(double mm) const { return atLeastOnePixel(mm, m_ctx.mapping.mmPerPixelY); }
    int atLeastOnePixel(double mm, double mmPerPixel) const
    {
        const int px = lengthToPixels(mm, m_ctx.mapping.scale, mmPerPixel);
        if (px == 0 && mm * m_ctx.mapping.scale > 0) return 1;
        return px;
    }

    // After a question answered Yes the shape stays and the two main sizes are 0.
    SelectOutcome zeroSizesOrAbandon(const char* ending)
    {
        if (!ask(ending)) return SelectOutcome::PageAbandoned;
        m_ctx.aperture.sizeX = 0;
        m_ctx.aperture.sizeY = 0;
        return SelectOutcome::Selected;
    }

private:
    GerberContext& m_ctx;
    const std::string& m_written;
};

// The numbers of a row's size text. A number that did not read when the text was set is
// read from the text again, which stops the job with the conversion's message.
class SizeNumbers {
public:
    SizeNumbers(const ApertureSize& size, const std::string& text) : m_size(size), m_text(text) {}
    int count() const { return m_size.pieceCount; }
    double whole() const { return m_size.wholeReads() ? m_size.whole : strToFloat(m_text); }
    double operator[](int i) const
    {
        return m_size.pieceReads(i) ? m_size.piece[i] : strToFloat(splitAt(m_text, '-')[std::size_t(i)]);
    }

private:
    const ApertureSize& m_size;
    const std::string& m_text;
};

SelectOutcome selectSizes(Selector& sel, const SizeNumbers& v, GerberContext& ctx)
{
    SelectedAperture& ap = ctx.aperture;
    const bool hasDash = v.count() > 1;
    switch (ap.shape) {
    case ApertureShapeId::Circle:
    case ApertureShapeId::Square:
        ap.sizeX = sel.x(v.whole());  // the whole text is one number
        break;
    case ApertureShapeId::Rectangle:
    case ApertureShapeId::Oblong:
    case ApertureShapeId::DrillHole:
        // Under a drill print the question also says that nothing of it will show.
        if (!hasDash) return sel.zeroSizesOrAbandon(ctx.rules.sizeQuestionSaysNothingShows ? kThermalWrong : kWrongSetting);
        ap.sizeX = sel.x(v[0]);
        ap.sizeY = sel.y(v[1]);
        break;
    case ApertureShapeId::RegisterMark:
    case ApertureShapeId::Counterbore:
        break;
    case ApertureShapeId::ThermalX:
    case ApertureShapeId::ThermalPlus:
        if (!hasDash) return sel.zeroSizesOrAbandon(kThermalWrong);
        ap.sizeX = sel.x(v[0]);
        ap.sizeY = sel.y(v[1]);
        ap.thermalGap = sel.x(v.count() > 2 ? v[2] : 0.5);
        break;
    case ApertureShapeId::CircleDonut:
        ap.inner1 = 0;
        ap.inner2 = 0;
        if (!hasDash) return sel.zeroSizesOrAbandon(kWrongSetting);
        ap.sizeX = sel.x(v[0]);
        ap.inner1 = sel.x(v[1]);
        if (v.count() > 2) ap.inner2 = sel.y(v[2]);
        break;
    case ApertureShapeId::RectangleDonut:
    case ApertureShapeId::OblongDonut:
        ap.inner1 = 0;
        ap.inner2 = 0;
        if (!hasDash) return sel.zeroSizesOrAbandon(kWrongSetting);
        ap.sizeX = sel.x(v[0]);
        if (v.count() > 2) {
            // With only width-height, the height and the holes are not read.
            ap.sizeY = sel.y(v[1]);
            ap.inner1 = sel.x(v[2]);
            if (v.count() > 3) ap.inner2 = sel.y(v[3]);
        }
        break;
    default:
        break;
    }
    return SelectOutcome::Selected;
}

}  // namespace

SelectOutcome selectAperture(int dCode, const std::string& written, GerberContext& ctx)
{
    Selector sel(ctx, written);
    SelectedAperture& ap = ctx.aperture;
    const int row = ApertureTable::rowOfDCode(dCode);
    static const ApertureDefinition kNoRow;
    const ApertureDefinition& def = row ? ctx.table.definition(row) : kNoRow;

    if (def.shapeEmpty || def.sizeEmpty) {
        if (!sel.ask(kNotSet)) return SelectOutcome::PageAbandoned;
        ap.shape = ApertureShapeId::Circle;
        ap.sizeX = 0;
        ap.sizeY = 0;
        return SelectOutcome::Selected;
    }

    if (def.unknownShape) {
        ap.sizeX = 0;
        ap.sizeY = 0;
        return SelectOutcome::Selected;
    }

    if (def.shape == ApertureShapeId::None) return SelectOutcome::Selected;  // a text of another tool: nothing changes

    if (def.shape == ApertureShapeId::Macro) {
        if (ctx.table.libraryLoaded() || ctx.table.macroCount() > 0) {
            ap.shape = def.shape;
            ap.shapeText = ctx.table.shape(row);
            return SelectOutcome::Selected;
        }
        return sel.zeroSizesOrAbandon(kNoMacro);
    }

    ap.shape = def.shape;
    return selectSizes(sel, SizeNumbers(def.size, ctx.table.size(row)), ctx);
}

}  // namespace perlido
