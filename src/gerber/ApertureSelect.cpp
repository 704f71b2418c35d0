// ApertureSelect: table look-up, size conversion and the aperture questions.
#include "gerber/ApertureSelect.h"

#include "platform/Convert.h"
#include "platform/Strings.h"

#include <climits>
#include <vector>

namespace perlido {

namespace {

struct ShapeName {
    const char* text;
    ApertureShapeId id;
};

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

const char* const kUnknownShape = "？？？？？";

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
        m_asked = true;
        const std::string text = "アパーチャ(D" + m_written + ending;
        return m_ctx.ui.messageDlg(text, MsgType::Warning, MsgButtons::YesNo) == MsgResult::Yes;
    }

    // An aperture size that is not 0 is at least one device pixel, so that features finer
    // than a pixel (a logo made of tiny pads) still print.
    int x(const std::string& mm) const { return atLeastOnePixel(strToFloat(mm), m_ctx.mapping.mmPerPixelX); }
    int y(const std::string& mm) const { return atLeastOnePixel(strToFloat(mm), m_ctx.mapping.mmPerPixelY); }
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

    bool asked() const { return m_asked; }

private:
    GerberContext& m_ctx;
    const std::string& m_written;
    bool m_asked = false;
};

}  // namespace

int apertureShapeOf(const std::string& shapeText)
{
    if (shapeText.find("Macro") != std::string::npos) return int(ApertureShapeId::Macro);
    for (const ShapeName& s : kShapes)
        if (shapeText == s.text) return int(s.id);
    return 0;
}

namespace {

SelectOutcome select(Selector& sel, int dCode, GerberContext& ctx)
{
    SelectedAperture& ap = ctx.aperture;
    const int row = ApertureTable::rowOfDCode(dCode);
    const std::string empty;
    const std::string& shapeText = row ? ctx.table.shape(row) : empty;
    const std::string& sizeText = row ? ctx.table.size(row) : empty;

    if (shapeText.empty() || sizeText.empty()) {
        if (!sel.ask(kNotSet)) return SelectOutcome::PageAbandoned;
        ap.shape = ApertureShapeId::Circle;
        ap.sizeX = 0;
        ap.sizeY = 0;
        return SelectOutcome::Selected;
    }

    if (shapeText == kUnknownShape) {
        ap.sizeX = 0;
        ap.sizeY = 0;
        return SelectOutcome::Selected;
    }

    const int shape = apertureShapeOf(shapeText);
    if (shape == 0) return SelectOutcome::Selected;  // a text of another tool: nothing changes

    if (shape == int(ApertureShapeId::Macro)) {
        if (ctx.table.libraryLoaded() || ctx.table.macroCount() > 0) {
            ap.shape = ApertureShapeId(shape);
            ap.shapeText = shapeText;
            return SelectOutcome::Selected;
        }
        return sel.zeroSizesOrAbandon(kNoMacro);
    }

    ap.shape = ApertureShapeId(shape);
    const std::vector<std::string> v = splitAt(sizeText, '-');
    const bool hasDash = v.size() > 1;
    switch (ApertureShapeId(shape)) {
    case ApertureShapeId::Circle:
    case ApertureShapeId::Square:
        ap.sizeX = sel.x(sizeText);  // the whole text is one number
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
        ap.thermalGap = sel.x(v.size() > 2 ? v[2] : std::string("0.5"));
        break;
    case ApertureShapeId::CircleDonut:
        ap.inner1 = 0;
        ap.inner2 = 0;
        if (!hasDash) return sel.zeroSizesOrAbandon(kWrongSetting);
        ap.sizeX = sel.x(v[0]);
        ap.inner1 = sel.x(v[1]);
        if (v.size() > 2) ap.inner2 = sel.y(v[2]);
        break;
    case ApertureShapeId::RectangleDonut:
    case ApertureShapeId::OblongDonut:
        ap.inner1 = 0;
        ap.inner2 = 0;
        if (!hasDash) return sel.zeroSizesOrAbandon(kWrongSetting);
        ap.sizeX = sel.x(v[0]);
        if (v.size() > 2) {
            // With only width-height, the height and the holes are not read.
            ap.sizeY = sel.y(v[1]);
            ap.inner1 = sel.x(v[2]);
            if (v.size() > 3) ap.inner2 = sel.y(v[3]);
        }
        break;
    default:
        break;
    }
    return SelectOutcome::Selected;
}

// Marks every field a selection may write, so that afterwards it shows which it wrote.
constexpr int kUnwritten = INT_MIN;  // never a size: sizes stay within the device limit
constexpr ApertureShapeId kUnwrittenShape = ApertureShapeId(-1);

int* sizeFields(SelectedAperture& ap, int i)
{
    int* const fields[5] = {&ap.sizeX, &ap.sizeY, &ap.inner1, &ap.inner2, &ap.thermalGap};
    return fields[i];
}

bool madeAlike(const RememberedSelection& m, const std::string& shapeText, const std::string& sizeText,
               const DeviceMapping& mapping)
{
    return m.valid && m.scale == mapping.scale && m.mmPerPixelX == mapping.mmPerPixelX &&
           m.mmPerPixelY == mapping.mmPerPixelY && m.sizeText == sizeText && m.shapeText == shapeText;
}

}  // namespace

// A file selects the same few apertures thousands of times: a selection that asked
// nothing is remembered by its row and written again as it was, without reading the
// row's texts again.
SelectOutcome selectAperture(int dCode, const std::string& written, GerberContext& ctx)
{
    Selector sel(ctx, written);
    const int row = ApertureTable::rowOfDCode(dCode);
    if (row <= 0) return select(sel, dCode, ctx);
    const std::string& shapeText = ctx.table.shape(row);
    const std::string& sizeText = ctx.table.size(row);
    auto& memory = ctx.rememberedSelections;
    SelectedAperture& ap = ctx.aperture;
    if (std::size_t(row) < memory.size() && madeAlike(memory[std::size_t(row)], shapeText, sizeText, ctx.mapping)) {
        const RememberedSelection& m = memory[std::size_t(row)];
        for (int i = 0; i < 5; ++i)
            if (m.written & (1u << i)) *sizeFields(ap, i) = m.values[i];
        if (m.written & (1u << 5)) ap.shape = m.shape;
        return SelectOutcome::Selected;
    }

    int before[5];
    for (int i = 0; i < 5; ++i) {
        before[i] = *sizeFields(ap, i);
        *sizeFields(ap, i) = kUnwritten;
    }
    const ApertureShapeId shapeBefore = ap.shape;
    ap.shape = kUnwrittenShape;
    RememberedSelection made;
    auto settle = [&] {
        for (int i = 0; i < 5; ++i) {
            int& field = *sizeFields(ap, i);
            if (field == kUnwritten) {
                field = before[i];
            } else {
                made.written |= 1u << i;
                made.values[i] = field;
            }
        }
        if (ap.shape == kUnwrittenShape) {
            ap.shape = shapeBefore;
        } else {
            made.written |= 1u << 5;
            made.shape = ap.shape;
        }
    };
    SelectOutcome outcome;
    try {
        outcome = select(sel, dCode, ctx);
    } catch (...) {
        settle();
        throw;
    }
    settle();
    // A macro also names itself in the shape text; a question is asked every time.
    if (outcome == SelectOutcome::Selected && !sel.asked() && ap.shape != ApertureShapeId::Macro) {
        made.valid = true;
        made.shapeText = shapeText;
        made.sizeText = sizeText;
        made.scale = ctx.mapping.scale;
        made.mmPerPixelX = ctx.mapping.mmPerPixelX;
        made.mmPerPixelY = ctx.mapping.mmPerPixelY;
        if (memory.size() <= std::size_t(row)) memory.resize(std::size_t(row) + 1);
        memory[std::size_t(row)] = std::move(made);
    }
    return outcome;
}

}  // namespace perlido
