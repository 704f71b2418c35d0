// StepRepeat: recording the blocks of a step and repeat and drawing their copies.
#include "gerber/StepRepeat.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace perlido {

namespace {

// The sum is formed in 64 bits and only then handed to clampDevice, so a point near the edge of
// the device range plus a large step cannot overflow in the addition itself.
Point moved(Point p, Point by) { return {clampDevice(std::int64_t(p.x) + by.x), clampDevice(std::int64_t(p.y) + by.y)}; }

// Only the two end points are shifted; every other field of the stroke is copied as it is.
Stroke moved(const Stroke& s, Point by)
{
    Stroke out = s;
    out.from = moved(s.from, by);
    out.to = moved(s.to, by);
    return out;
}

}  // namespace

// Each character is taken as a word letter and the run of digits, '.', '-' and '+' after it as its
// number; a letter outside XYIJ, or a number tryStrToFloat rejects, leaves the default. For
// example, "X3Y2I5.0J4.0" gives {3, 2, 5.0, 4.0}, and "Y2" gives {1, 2, 0, 0}.
std::array<double, 4> stepRepeatWords(const std::string& text)
{
    std::array<double, 4> value = {1, 1, 0, 0};
    static const char kLetters[] = "XYIJ";
    for (std::size_t i = 0; i < text.size();) {
        const char* letter = std::strchr(kLetters, text[i]);
        ++i;
        std::size_t end = i;
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                     text[end] == '-' || text[end] == '+'))
            ++end;
        double v;
        // The *letter test stops a NUL character in the text from matching the terminator of
        // kLetters.
        if (letter && *letter && tryStrToFloat(text.substr(i, end - i), v)) value[std::size_t(letter - kLetters)] = v;
        i = end;
    }
    return value;
}

void StepRepeat::parameter(const std::string& text, const GerberContext& ctx, LineOf line, std::uint64_t fileBytes)
{
    // The repeat in force is closed first, so its copies are drawn before any block of the new one
    // is recorded.
    close();
    // The byte count is capped at 2^40 so that the product with kCopyCallsPerByte stays within
    // long long. For example, a 1,000,000-byte file gives max(2,000,000, 4,000,000) = 4,000,000
    // calls.
    m_limit = std::max(kCopyBudget, (long long)std::min<std::uint64_t>(fileBytes, std::uint64_t(1) << 40) * kCopyCallsPerByte);
    const std::array<double, 4> value = stepRepeatWords(text);  // X, Y, I, J
    const long long nx = value[0] >= 1 && value[0] < 1e6 ? (long long)value[0] : 1;
    const long long ny = value[1] >= 1 && value[1] < 1e6 ? (long long)value[1] : 1;
    // Counts outside [1, 1e6) fall back to 1; a 1 by 1 grid (SRX1Y1) only ends the previous repeat
    // and records nothing.
    if (nx * ny <= 1) return;
    m_words = text.substr(0, text.find_first_of("*%"));
    m_line = std::move(line);
    m_ctx = &ctx;
    const double unit = ctx.format.unit == Unit::Inch ? 25.4 : 1.0;
    const DeviceMapping& m = ctx.mapping;
    m_countX = int(nx);
    m_countY = int(ny);
    // The file unit is converted to millimetres and then to device pixels. For example, I5.0 in
    // inches at scale 1 and 0.0254 mm per pixel gives 5 × 25.4 / 0.0254 = 5000 pixels.
    m_stepX = std::llround(value[2] * unit * m.scale / m.mmPerPixelX);
    const long long j = std::llround(value[3] * unit * m.scale / m.mmPerPixelY);
    m_stepY = m.mirrored ? j : -j;  // the file's Y points up on an unmirrored page
    m_recording = true;
}

void StepRepeat::close()
{
    const long long copies = (long long)m_countX * m_countY - 1;  // beyond the one drawn as it came
    const long long calls = (long long)m_calls.size();
    // The budget is tested by division so that copies × calls cannot overflow. With no recorded
    // calls the division is skipped and there is nothing to copy.
    if (m_recording && calls > 0 && copies > (m_limit - m_spent) / calls) {
        m_recording = false;
        if (m_ctx) {
            const std::string file = m_ctx->filePath.empty() ? std::string("(メモリ)") : m_ctx->ui.shownPath(m_ctx->filePath);
            const long long line = m_line ? m_line() : 0;
            m_ctx->ui.messageDlg(file + (line > 0 ? ", line " + std::to_string(line) : std::string()) +
                                     ": ステップ＆リピート（SR" + m_words + "、" + std::to_string(copies + 1) +
                                     " 面）は描画が多すぎるため、最初の 1 面だけを印刷します",
                                 MsgType::Warning, MsgButtons::Ok);
        }
    }
    if (m_recording) {
        m_recording = false;
        // For example, a 3 by 2 grid with 1000 recorded calls makes 5 copies and spends 5000
        // calls.
        m_spent += copies * calls;
        for (int y = 0; y < m_countY; ++y)
            for (int x = 0; x < m_countX; ++x) {
                if (x == 0 && y == 0) continue;  // drawn as it came
                const Point by{clampDevice(x * m_stepX), clampDevice(y * m_stepY)};
                // The recorded calls are replayed in the order they came, so each copy draws its
                // regions and pen moves in the same sequence as the original.
                for (const Call& call : m_calls) call(m_target, by);
            }
    }
    // The state is reset whether or not copies were drawn, so a second close draws nothing.
    m_calls.clear();
    m_countX = m_countY = 1;
    m_ctx = nullptr;
    m_line = {};
}

void StepRepeat::startFile()
{
    // A repeat left open by the previous file is dropped undrawn, and m_spent restarts so that the
    // budget counts per file.
    m_recording = false;
    m_calls.clear();
    m_spent = 0;
    m_target.startFile();
}

void StepRepeat::flash(const Stroke& s, const SelectedAperture& a)
{
    m_target.flash(s, a);
    // The target draws the block at once; the lambda captures the stroke and aperture by value, so
    // the copy does not depend on the caller's objects later.
    keep([s, a](BlockSink& t, Point by) { t.flash(moved(s, by), a); });
}

void StepRepeat::move(const Stroke& s)
{
    m_target.move(s);
    keep([s](BlockSink& t, Point by) { t.move(moved(s, by)); });
}

void StepRepeat::line(const Stroke& s, const SelectedAperture& a)
{
    m_target.line(s, a);
    keep([s, a](BlockSink& t, Point by) { t.line(moved(s, by), a); });
}

ArcResult StepRepeat::arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    const ArcResult r = m_target.arc(s, a, w);
    // Only the result of the original arc is returned; the copies' results are ignored.
    keep([s, a, w](BlockSink& t, Point by) { t.arc(moved(s, by), a, w); });
    return r;
}

void StepRepeat::regionBegin()
{
    m_target.regionBegin();
    // A region boundary carries no point, so the offset is not used here.
    keep([](BlockSink& t, Point) { t.regionBegin(); });
}

void StepRepeat::contourStart(const Stroke& s)
{
    m_target.contourStart(s);
    keep([s](BlockSink& t, Point by) { t.contourStart(moved(s, by)); });
}

void StepRepeat::contourLine(const Stroke& s)
{
    m_target.contourLine(s);
    keep([s](BlockSink& t, Point by) { t.contourLine(moved(s, by)); });
}

void StepRepeat::contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w)
{
    m_target.contourArc(s, a, w);
    keep([s, a, w](BlockSink& t, Point by) { t.contourArc(moved(s, by), a, w); });
}

void StepRepeat::regionEnd(Polarity polarity)
{
    m_target.regionEnd(polarity);
    keep([polarity](BlockSink& t, Point) { t.regionEnd(polarity); });
}

void StepRepeat::movePen(Point at)
{
    m_target.movePen(at);
    keep([at](BlockSink& t, Point by) { t.movePen(moved(at, by)); });
}

void StepRepeat::returnPen(Point from)
{
    m_target.returnPen(from);
    keep([from](BlockSink& t, Point by) { t.returnPen(moved(from, by)); });
}

void StepRepeat::endFile()
{
    // The last repeat's copies are drawn before the target ends the file.
    close();
    m_target.endFile();
}

}  // namespace perlido
