// Flashes of every standard aperture shape: what is drawn at once and what is recorded, with
// the colours each part takes on positive and negative pages under both layer polarities.
#include "RenderHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace perlido;
using namespace perlido::test;
using Lines = std::vector<std::string>;

namespace {

// Colours of one page and polarity, by the part of a shape they paint:
// P the paint colour of recorded shapes and oblongs, D the row's drawing (the canvas colours
// between shapes), R a thermal's ring, G its gaps, B a donut's body, HB / HP a donut hole's
// brush and pen.
struct PageCase {
    const char* name;
    Page page;
    bool clear;
    std::map<std::string, Colour> colour;
};

const PageCase kPages[] = {
    {"positive %LPD", Page::Positive, false,
     {{"P", kRed}, {"D", kRed}, {"R", kRed}, {"G", kWhite}, {"B", kRed}, {"HB", kWhite}, {"HP", kWhite}}},
    {"positive %LPC", Page::Positive, true,
     {{"P", kWhite}, {"D", kRed}, {"R", kRed}, {"G", kWhite}, {"B", kRed}, {"HB", kWhite}, {"HP", kWhite}}},
    {"negative %LPD", Page::Negative, false,
     {{"P", kWhite}, {"D", kWhite}, {"R", kWhite}, {"G", kRed}, {"B", kWhite}, {"HB", kRed}, {"HP", kRed}}},
    {"negative %LPC", Page::Negative, true,
     {{"P", kRed}, {"D", kWhite}, {"R", kWhite}, {"G", kRed}, {"B", kWhite}, {"HB", kRed}, {"HP", kRed}}},
    {"green member on a negative page %LPD", Page::NegativeMember, false,
     {{"P", kWhite}, {"D", kGreen}, {"R", kWhite}, {"G", kRed}, {"B", kWhite}, {"HB", kGreen}, {"HP", kRed}}},
    {"green member on a negative page %LPC", Page::NegativeMember, true,
     {{"P", kRed}, {"D", kGreen}, {"R", kWhite}, {"G", kRed}, {"B", kWhite}, {"HB", kGreen}, {"HP", kRed}}},
};

// Replaces {X} by the colour of part X.
std::string withColours(const std::string& text, const PageCase& page)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        out += hex6(page.colour.at(text.substr(i + 1, close - i - 1)));
        i = close;
    }
    return out;
}

Lines withColours(const Lines& lines, const PageCase& page)
{
    Lines out;
    for (const std::string& l : lines) out.push_back(withColours(l, page));
    return out;
}

struct FlashCase {
    const char* name;
    const char* select;  // the aperture selection before the flash at (5000, 5000)
    Lines atOnce;        // canvas operations while the file is read, before the flash's end
    Lines recorded;      // records before the flash's end
};

// At the harness's scale one pixel is one micrometre: 1 mm is 1000 pixels.
const FlashCase kFlashes[] = {
    {"no aperture selected yet", "", {}, {}},
    {"丸 0.1: an ellipse recorded", "D10*", {}, {"Ellipse 4950 4950 5050 5050 c={P} w=1"}},
    {"正方形 0.2: painted at once and recorded", "D11*",
     {"Rectangle 4900 4900 5100 5100 pen={D}/1 brush={D}/solid"}, {"Rectangle 4900 4900 5100 5100 c={P} w=1"}},
    {"長方形 0.3-0.1", "D12*",
     {"Rectangle 4850 4950 5150 5050 pen={D}/1 brush={D}/solid"}, {"Rectangle 4850 4950 5150 5050 c={P} w=1"}},
    {"楕円形 0.4-0.2: a lying wide line as wide as the height", "D13*",
     {"MoveTo 4900 5000", "LineTo 5100 5000 pen={P}/200"}, {}},
    {"キリ穴 0.8-0.4: two rings, pen 0.2 mm", "D14*",
     {"Ellipse 4600 4600 5400 5400 pen={D}/200 brush={D}/clear",
      "Ellipse 4800 4800 5200 5200 pen={D}/200 brush={D}/clear"}, {}},
    {"トンボ: rings of 3.5 and 1.0 mm, arms of 7.0 mm, pen 0.25 mm", "D15*",
     {"Ellipse 3250 3250 6750 6750 pen={D}/250 brush={D}/clear",
      "Ellipse 4500 4500 5500 5500 pen={D}/250 brush={D}/clear", "MoveTo 1500 5000", "LineTo 8500 5000 pen={D}/250",
      "MoveTo 5000 1500", "LineTo 5000 8500 pen={D}/250"}, {}},
    {"ザグリ: rings of 8, 6, 3 and 1 mm, arms of 8 mm, pen 0.3 mm", "D16*",
     {"Ellipse 1000 1000 9000 9000 pen={D}/300 brush={D}/clear",
      "Ellipse 2000 2000 8000 8000 pen={D}/300 brush={D}/clear",
      "Ellipse 3500 3500 6500 6500 pen={D}/300 brush={D}/clear",
      "Ellipse 4500 4500 5500 5500 pen={D}/300 brush={D}/clear", "MoveTo 1000 5000", "LineTo 9000 5000 pen={D}/300",
      "MoveTo 5000 1000", "LineTo 5000 9000 pen={D}/300"}, {}},
    {"サーマル× 2.0-1.0-0.2: a ring from d to D (pen on the circle of (D + d) / 2), diagonal gaps", "D17*",
     {"Ellipse 4250 4250 5750 5750 pen={R}/500 brush={D}/clear", "MoveTo 3750 3750", "LineTo 6250 6250 pen={G}/200",
      "MoveTo 3750 6250", "LineTo 6250 3750 pen={G}/200"}, {}},
    {"サーマル× 10-9.8-0.2: a thin ring lengthens the gaps to 17 pixels inside its box", "D23*",
     {"Ellipse 50 50 9950 9950 pen={R}/100 brush={D}/clear", "MoveTo 17 17", "LineTo 9983 9983 pen={G}/200",
      "MoveTo 17 9983", "LineTo 9983 17 pen={G}/200"}, {}},
    {"サーマル＋ 2.0-1.0: gaps on the axes, the default gap of 0.5 mm", "D18*",
     {"Ellipse 4250 4250 5750 5750 pen={R}/500 brush={D}/clear", "MoveTo 3250 5000", "LineTo 6750 5000 pen={G}/500",
      "MoveTo 5000 3250", "LineTo 5000 6750 pen={G}/500"}, {}},
    {"丸ドーナツ 1.0-0.4: round hole", "D19*",
     {"Ellipse 4500 4500 5500 5500 pen={B}/1 brush={B}/solid",
      "Ellipse 4800 4800 5200 5200 pen={HP}/1 brush={HB}/solid"}, {}},
    {"丸ドーナツ 1.0-0.4-0.2: a hole height makes the hole rectangular", "D20*",
     {"Ellipse 4500 4500 5500 5500 pen={B}/1 brush={B}/solid",
      "Rectangle 4800 4900 5200 5100 pen={HP}/1 brush={HB}/solid"}, {}},
    {"角ドーナツ 1.2-0.8-0.4", "D21*",
     {"Rectangle 4400 4600 5600 5400 pen={B}/1 brush={B}/solid",
      "Ellipse 4800 4800 5200 5200 pen={HP}/1 brush={HB}/solid"}, {}},
    {"楕円ドーナツ 1.2-0.6-0.3: the oblong in the body colour", "D22*",
     {"MoveTo 4700 5000", "LineTo 5300 5000 pen={B}/600",
      "Ellipse 4850 4850 5150 5150 pen={HP}/1 brush={HB}/solid"}, {}},
};

}  // namespace

TEST(Flash, EveryShapeOnEveryPageAndPolarity)
{
    for (const PageCase& page : kPages) {
        for (const FlashCase& f : kFlashes) {
            // Thermals under clear polarity are ring pieces of their own (below).
            if (page.clear && std::string(f.name).rfind("サーマル", 0) == 0) continue;
            SCOPED_TRACE(std::string(f.name) + ", " + page.name);
            RenderHarness h(page.page);
            const std::string input =
                std::string(page.clear ? "%LPC*%\n" : "") + f.select + "X5000Y5000D03*";
            ASSERT_EQ(h.run(input), PassResult::Completed);
            EXPECT_TRUE(h.ui.messages.empty());

            // Every flash ends at its point, on the canvas and in the list.
            Lines atOnce = withColours(f.atOnce, page);
            atOnce.push_back("MoveTo 5000 5000");
            Lines recorded = withColours(f.recorded, page);
            recorded.push_back("Move 5000 5000");
            EXPECT_EQ(h.canvasOps(), atOnce);
            EXPECT_EQ(h.records(), recorded);

            // The pass's paint stays in the row's colours, with a solid brush.
            const Paint& pass = h.renderer.passPaint();
            EXPECT_EQ(hex6(pass.pen.color), hex6(page.colour.at("D")));
            EXPECT_EQ(hex6(pass.brush.color), hex6(page.colour.at("D")));
            EXPECT_EQ(pass.brush.style, BrushStyle::Solid);
            EXPECT_EQ(h.ctx.previousPoint, (Point{5000, 5000}));
        }
    }
}

TEST(Flash, EdgeSizes)
{
    struct Case {
        const char* name;
        int row;           // table row of the aperture flashed (D code - 9)
        const char* size;  // its size text
        Lines atOnce;
        Lines recorded;
    } cases[] = {
        {"an oblong of equal sides is a line of length 0: a disc", 4, "0.2-0.2",
         {"MoveTo 5000 5000", "LineTo 5000 5000 pen=0000FF/200", "MoveTo 5000 5000"}, {"Move 5000 5000"}},
        {"an oblong higher than wide stands", 4, "0.2-0.6",
         {"MoveTo 5000 4800", "LineTo 5000 5200 pen=0000FF/200", "MoveTo 5000 5000"}, {"Move 5000 5000"}},
        {"a circle of diameter 0 records a box of one point", 1, "0",
         {"MoveTo 5000 5000"}, {"Ellipse 5000 5000 5000 5000 c=0000FF w=1", "Move 5000 5000"}},
        // Thermals of outer diameter 1000 pixels: the arm end computed for D lies 16 pixels
        // inside the ring's box when d = 688 or 687 (kept), 18 when d = 689 (lengthened from
        // 482 to 484). The ring's pen of 311 / 2 and 313 / 2 rounds to the even 156; the
        // pen runs on the circle of diameter (D + d) / 2.
        {"thermal arm end 16 pixels inside: kept", 8, "1.0-0.688-0.2",
         {"Ellipse 4578 4578 5422 5422 pen=0000FF/156 brush=0000FF/clear", "MoveTo 4516 4516",
          "LineTo 5484 5484 pen=FFFFFF/200", "MoveTo 4516 5484", "LineTo 5484 4516 pen=FFFFFF/200",
          "MoveTo 5000 5000"}, {"Move 5000 5000"}},
        {"thermal arm end 18 pixels inside: lengthened", 8, "1.0-0.689-0.2",
         {"Ellipse 4578 4578 5422 5422 pen=0000FF/156 brush=0000FF/clear", "MoveTo 4516 4516",
          "LineTo 5484 5484 pen=FFFFFF/200", "MoveTo 4516 5484", "LineTo 5484 4516 pen=FFFFFF/200",
          "MoveTo 5000 5000"}, {"Move 5000 5000"}},
        {"thermal ring pen rounds half to even", 8, "1.0-0.687-0.2",
         {"Ellipse 4579 4579 5421 5421 pen=0000FF/156 brush=0000FF/clear", "MoveTo 4516 4516",
          "LineTo 5484 5484 pen=FFFFFF/200", "MoveTo 4516 5484", "LineTo 5484 4516 pen=FFFFFF/200",
          "MoveTo 5000 5000"}, {"Move 5000 5000"}},
    };
    for (const Case& c : cases) {
        RenderHarness h;
        h.table.setSize(c.row, c.size);
        h.run("D" + std::to_string(c.row + 9) + "*X5000Y5000D03*");
        EXPECT_EQ(h.canvasOps(), c.atOnce) << c.name;
        EXPECT_EQ(h.records(), c.recorded) << c.name;
    }
}

TEST(Flash, RecordedCopyCoversTheCopyDrawnAtOnce)
{
    // A clear square on a positive page shows red while the file is read and ends white.
    RenderHarness h;
    h.run("%LPC*%\nD11*X5000Y5000D03*");
    h.canvas.clear();
    h.flush();
    EXPECT_EQ(h.canvasOps(), Lines({"Rectangle 4900 4900 5100 5100 pen=FFFFFF/1 brush=FFFFFF/solid",
                                    "MoveTo 5000 5000"}));
}

TEST(Flash, FixedSizesFollowTheScaleAndEachAxis)
{
    // Scale 2 on a device of 1/64 mm across and 1/32 mm down: the register mark's 3.5 mm
    // ring is 448 pixels across (half 224) and 224 down (half 112), its pen 32 pixels.
    RenderHarness h;
    h.ctx.mapping.scale = 2.0f;
    h.ctx.mapping.mmPerPixelX = 1.0 / 64;
    h.ctx.mapping.mmPerPixelY = 1.0 / 32;
    h.run("D15*X50000Y100000D03*");  // (6400, 6400) on the device
    const Lines ops = h.canvasOps();
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[0], "Ellipse 6176 6288 6624 6512 pen=0000FF/32 brush=0000FF/clear");
    EXPECT_EQ(ops[1], "Ellipse 6336 6368 6464 6432 pen=0000FF/32 brush=0000FF/clear");
    EXPECT_EQ(ops[2], "MoveTo 5952 6400");  // 7 mm arms: 896 across, 448 down
    EXPECT_EQ(ops[4], "MoveTo 6400 6176");
}

TEST(Flash, ThermalsFollowTheLayerPolarity)
{
    // Under clear polarity a thermal is four ring pieces in the background colour, between
    // the gaps, which are left as they were.
    for (const char* select : {"D17*", "D18*"}) {
        RenderHarness h;
        ASSERT_EQ(h.run(std::string("%LPC*%\n") + select + "X5000Y5000D03*"), PassResult::Completed);
        const Lines ops = h.canvasOps();
        ASSERT_EQ(ops.size(), 5u) << select;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(ops[std::size_t(k)].rfind("Polygon ", 0), 0u) << select;
            EXPECT_NE(ops[std::size_t(k)].find("pen=FFFFFF/1 brush=FFFFFF/solid"), std::string::npos) << select;
        }
        EXPECT_EQ(ops[4], "MoveTo 5000 5000");
    }
}
