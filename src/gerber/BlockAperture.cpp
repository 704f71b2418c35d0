// BlockAperture: recording block apertures and flashing them, and the placement of the
// objects under the image and object parameters.
#include "gerber/BlockAperture.h"

#include "gerber/Coordinates.h"
#include "platform/Convert.h"

#include <cctype>

namespace perlido {

namespace {

// Stands between the interpreter and a TransformSink, recording block-aperture definitions,
// replaying them when flashed and keeping the image and object parameters applied to what is drawn
// live. parameter() drives the definitions: an ABD piece pushes an open definition onto m_open,
// and any other AB piece closes the innermost one into m_blocks under its D code. While any
// definition is open, each sink call is stored as a Call instead of being drawn. select() picks a
// block for the next flash, which replays it, nested blocks recursing with composed maps.
// startFile resets all of this per file; endFile drops unclosed definitions.
Polarity inverted(Polarity p) { return p == Polarity::Dark ? Polarity::Clear : Polarity::Dark; }

// The text of a piece without its "%", "*" and blanks.
std::string bare(const std::string& piece)
{
    std::string out;
    for (char c : piece)
        if (c != '%' && c != '*' && c != ' ' && c != '\t') out += c;
    return out;
}

// The D code after the letters at the start of text ("ABD12" with 3 letters gives 12); 0
// when there is none.
int dCodeAfter(const std::string& text, std::size_t letters)
{
    // Digits are counted from position `letters` on: "ABD12" with 3 letters stops end at 5 and
    // converts "12"; a run too long for an int fails tryStrToInt and also gives 0.
    std::size_t end = letters;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    int d = 0;
    if (end == letters || !tryStrToInt(text.substr(letters, end - letters), d)) return 0;
    return d;
}

}  // namespace

BlockApertures::BlockApertures(BlockSink& target, GerberContext& ctx) : m_transform(target, ctx), m_ctx(ctx) {}

void BlockApertures::livePlacement()
{
    // The factor handed to the image parameters is 25.4 in inch files and 1 otherwise, the same
    // one replay uses, so live and replayed objects share one image map.
    const BoardAffine image = m_params.image(m_ctx.format.unit == Unit::Inch ? 25.4 : 1.0);
    m_transform.setPlacement({image, image.linear() * m_params.object()});
}

void BlockApertures::parameter(const std::string& piece)
{
    const std::string text = bare(piece);
    if (text.compare(0, 2, "AB") == 0) {
        if (text.size() > 2 && text[2] == 'D') {
            // The definition opens even when no D code reads (0); it then records as usual but is
            // discarded when it closes.
            m_open.push_back({dCodeAfter(text, 3), {}});
        } else if (!m_open.empty()) {
            std::pair<int, std::vector<Call>> done = std::move(m_open.back());
            m_open.pop_back();
            if (done.first > 0) m_blocks[done.first] = std::move(done.second);
        }
        return;
    }
    if (text.compare(0, 3, "ADD") == 0) {
        // A table aperture of the same D code replaces the block.
        m_blocks.erase(dCodeAfter(text, 3));
        return;
    }
    const ImageParameters::Kind kind = m_params.read(text);
    if (kind == ImageParameters::Kind::Image || kind == ImageParameters::Kind::Object) livePlacement();
}

bool BlockApertures::select(int dCode)
{
    // A code not among the blocks resets the selection to 0, so the table aperture the interpreter
    // selects draws normally.
    m_selected = m_blocks.count(dCode) ? dCode : 0;
    return m_selected != 0;
}

void BlockApertures::record(Call call)
{
    // The frame is stamped when the object is recorded, so a replay places it under the object
    // parameters of that moment, not those of the flash.
    call.frame = m_params.object();
    m_open.back().second.push_back(std::move(call));
}

void BlockApertures::warnOnce(const std::string& text)
{
    if (m_warned) return;
    m_warned = true;
    m_ctx.ui.messageDlg(text + ": " + (m_ctx.filePath.empty() ? std::string("(メモリ)") : m_ctx.filePath),
                        MsgType::Warning, MsgButtons::Ok);
}

void BlockApertures::replay(int dCode, double atX, double atY, const ApertureFrame& frame, const BoardAffine& outer,
                            bool invert, int depth)
{
    const auto found = m_blocks.find(dCode);
    // A nested Block call looks its code up only now, so the block drawn is whatever m_blocks
    // holds under that code at the time of the outer flash; an erased code draws nothing.
    if (found == m_blocks.end()) return;
    if (depth > kMaxDepth) {
        warnOnce("ブロックアパーチャの入れ子が深すぎるため、一部を省略します");
        return;
    }
    // A point of the block goes to the flash point along the frame, then where the blocks
    // around it and the image put it.
    const BoardAffine toBoard = BoardAffine{frame.a, frame.b, frame.c, frame.d, atX, atY}.then(outer);
    const BoardAffine place = toBoard.then(m_params.image(m_ctx.format.unit == Unit::Inch ? 25.4 : 1.0));
    const ApertureFrame linear = place.linear();
    for (const Call& c : found->second) {
        // m_replayed counts every recorded call of every replay in the file, nested Block calls
        // included; once it is over the budget, each later replay returns at its first call.
        if (++m_replayed > kReplayBudget) {
            warnOnce("ブロックアパーチャの展開が多すぎるため、以降を省略します");
            return;
        }
        Stroke s = c.stroke;
        if (invert) s.polarity = inverted(s.polarity);
        if (c.op == Op::Block) {
            const BoardPoint at = boardPointOf(m_ctx.mapping, c.stroke.to.x, c.stroke.to.y);
            // s.polarity already carries this level's inversion, so a nested block is inverted
            // again only when the composed polarity is Clear: a clear flash inside a block flashed
            // under LPC ends dark, and its objects keep their recorded polarity.
            replay(c.block, at.xMm, at.yMm, c.frame, toBoard, s.polarity == Polarity::Clear, depth + 1);
            continue;
        }
        // Each recorded object carries its own frame, so the placement is set again for every
        // call.
        m_transform.setPlacement({place, linear * c.frame});
        switch (c.op) {
        case Op::Flash: m_transform.flash(s, c.aperture); break;
        case Op::Move: m_transform.move(s); break;
        case Op::Line: m_transform.line(s, c.aperture); break;
        case Op::Arc: m_transform.arc(s, c.aperture, c.words); break;
        case Op::RegionBegin: m_transform.regionBegin(); break;
        case Op::ContourStart: m_transform.contourStart(s); break;
        case Op::ContourLine: m_transform.contourLine(s); break;
        case Op::ContourArc: m_transform.contourArc(s, c.aperture, c.words); break;
        case Op::RegionEnd: m_transform.regionEnd(s.polarity); break;
        case Op::MovePen: m_transform.movePen(s.to); break;
        case Op::ReturnPen: m_transform.returnPen(s.from); break;
        case Op::Block: break;
        }
    }
    livePlacement();
}

void BlockApertures::startFile()
{
    m_params = ImageParameters();
    m_blocks.clear();
    m_open.clear();
    m_selected = 0;
    m_replayed = 0;
    m_warned = false;
    m_transform.setPlacement({});
    m_transform.startFile();
}

void BlockApertures::flash(const Stroke& s, const SelectedAperture& a)
{
    if (m_selected) {
        if (recording()) return record({Op::Block, s, {}, {}, {}, m_selected});
        const BoardPoint at = boardPointOf(m_ctx.mapping, s.to.x, s.to.y);
        replay(m_selected, at.xMm, at.yMm, m_params.object(), BoardAffine(), s.polarity == Polarity::Clear, 0);
        // The pen stands at the flash point, as after any flash.
        livePlacement();
        m_transform.move(s);
        return;
    }
    if (recording()) return record({Op::Flash, s, a, {}, {}, 0});
    m_transform.flash(s, a);
}

void BlockApertures::move(const Stroke& s)
{
    if (recording()) return record({Op::Move, s, {}, {}, {}, 0});
    m_transform.move(s);
}

// A block aperture is only flashed: a stroke with it moves the pen and draws nothing.
void BlockApertures::line(const Stroke& s, const SelectedAperture& a)
{
    if (m_selected) return move(s);
    if (recording()) return record({Op::Line, s, a, {}, {}, 0});
    m_transform.line(s, a);
}

ArcResult BlockApertures::arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    if (m_selected) {
        move(s);
        // Skipped or recorded arcs hand back the arc memory they were given, so the interpreter's
        // arc state does not change.
        return {w.memory, false};
    }
    if (recording()) {
        record({Op::Arc, s, a, w, {}, 0});
        return {w.memory, false};
    }
    return m_transform.arc(s, a, w);
}

void BlockApertures::regionBegin()
{
    if (recording()) return record({Op::RegionBegin, {}, {}, {}, {}, 0});
    m_transform.regionBegin();
}

void BlockApertures::contourStart(const Stroke& s)
{
    if (recording()) return record({Op::ContourStart, s, {}, {}, {}, 0});
    m_transform.contourStart(s);
}

void BlockApertures::contourLine(const Stroke& s)
{
    if (recording()) return record({Op::ContourLine, s, {}, {}, {}, 0});
    m_transform.contourLine(s);
}

void BlockApertures::contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    if (recording()) return record({Op::ContourArc, s, a, w, {}, 0});
    m_transform.contourArc(s, a, w);
}

void BlockApertures::regionEnd(Polarity polarity)
{
    if (recording()) {
        Stroke s;
        s.polarity = polarity;
        return record({Op::RegionEnd, s, {}, {}, {}, 0});
    }
    m_transform.regionEnd(polarity);
}

void BlockApertures::movePen(Point at)
{
    if (recording()) {
        Stroke s;
        s.to = at;
        return record({Op::MovePen, s, {}, {}, {}, 0});
    }
    m_transform.movePen(at);
}

void BlockApertures::returnPen(Point from)
{
    if (recording()) {
        Stroke s;
        s.from = from;
        return record({Op::ReturnPen, s, {}, {}, {}, 0});
    }
    m_transform.returnPen(from);
}

void BlockApertures::endFile()
{
    // Blocks already closed stay in m_blocks until the next startFile.
    m_open.clear();  // a definition never closed draws nothing
    m_transform.endFile();
}

}  // namespace perlido
