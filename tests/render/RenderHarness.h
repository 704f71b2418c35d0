// RenderHarness: the Gerber harness with layer polarity (%LPC / %LPD), the page colours of a
// positive or negative row, an unmirrored page on request, and the apertures of every
// standard shape. One device pixel per file unit of the 3.3 format.
#pragma once

#include "GerberHarness.h"

#include <cstdio>
#include <string>
#include <vector>

namespace perlido::test {

constexpr Colour kRed = 0x0000FF;    // $00BBGGRR
constexpr Colour kGreen = 0x00FF00;

// Gives %LPC and %LPD their meaning; every other piece is ignored.
struct LayerPolarity : ParameterHandler {
    void piece(const std::string& p, InterpreterState& state) override
    {
        if (p.find("LPC") != std::string::npos) state.polarity = Polarity::Clear;
        if (p.find("LPD") != std::string::npos) state.polarity = Polarity::Dark;
    }
    void macroLine(const std::string&, int, InterpreterState&) override {}
};

enum class Page {
    Positive,        // red row: the pass draws in red
    Negative,        // red row, negative: the canvas is white after the background
    NegativeMember,  // a "＋" member in green on a red negative page
};

struct RenderHarness : GerberHarness {
    LayerPolarity polarity;
    CancelPoll poll{ui};
    Renderer renderer{ctx, canvas, Paint{}};
    GerberInterpreter interp{ctx, renderer, poll, polarity};

    explicit RenderHarness(Page page = Page::Positive)
    {
        setPage(page);
        // D10 ... D13 come with the Gerber harness: 丸 0.1, 正方形 0.2, 長方形 0.3-0.1, 楕円形 0.4-0.2.
        const struct { int dCode; const char* shape; const char* size; } rows[] = {
            {14, "キリ穴", "0.8-0.4"},
            {15, "トンボ", "0"},
            {16, "ザグリ", "0"},
            {17, "サーマル×", "2.0-1.0-0.2"},
            {18, "サーマル＋", "2.0-1.0"},
            {19, "丸ドーナツ", "1.0-0.4"},
            {20, "丸ドーナツ", "1.0-0.4-0.2"},
            {21, "角ドーナツ", "1.2-0.8-0.4"},
            {22, "楕円ドーナツ", "1.2-0.6-0.3"},
            {23, "サーマル×", "10-9.8-0.2"},
            {24, "正方形", "0"},
            {25, "丸", "0.02"},
        };
        for (const auto& r : rows) {
            table.setShape(r.dCode - 9, r.shape);
            table.setSize(r.dCode - 9, r.size);
        }
    }

    void setPage(Page page)
    {
        ctx.colours.rowColour = kRed;
        ctx.colours.negativeImage = page != Page::Positive;
        const Colour pass = page == Page::Positive ? kRed : page == Page::Negative ? kWhite : kGreen;
        renderer.setPassPaint(Paint{Pen{pass}, Brush{pass}});
        ctx.colours.rowBrushColour = page == Page::NegativeMember ? kGreen : kRed;
    }

    // Device Y = flipBase - file Y, as on an unmirrored row.
    void unmirrored(int flipBase = 10000)
    {
        ctx.mapping.mirrored = false;
        ctx.mapping.flipBase = flipBase;
    }

    PassResult run(const std::string& text)
    {
        ByteReader in(text.data(), text.size());
        return interp.run(in);
    }

    std::vector<std::string> records() const
    {
        std::vector<std::string> out;
        for (const TDrawRec& r : renderer.drawList().regionList()) out.push_back("R " + describe(r));
        for (const TDrawRec& r : renderer.drawList().shapeList()) out.push_back(describe(r));
        return out;
    }

    // Records other than moves, for the arc tables.
    std::vector<std::string> drawn() const
    {
        std::vector<std::string> out;
        for (const std::string& r : records())
            if (r.rfind("Move ", 0) != 0) out.push_back(r);
        return out;
    }

    void flush() { renderer.flush(); }
};

inline std::string hex6(Colour c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

}  // namespace perlido::test
