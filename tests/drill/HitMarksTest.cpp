// The 36 hit marks against the recording canvas, one row per tool, stroke by stroke.
#include "drill/HitMarks.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace perlido;

namespace {

// Strokes in short form: "C" circle, "S" square, "c" and "s" the inner ones, "mLB" move to
// (L, B), "lRT" line to (R, T); places L X R across, T Y B down.
const char* const kStrokes[36] = {
    /*  1 */ "mLB lRT mRB lLT",
    /*  2 */ "C",
    /*  3 */ "S",
    /*  4 */ "mXB lLT lRT lXB",
    /*  5 */ "mLB lRT lLT lRB lLB",
    /*  6 */ "mLB lRT lRB lLT lLB",
    /*  7 */ "C c",
    /*  8 */ "S s",
    /*  9 */ "mXB lLT lRT lXB lXT",
    /* 10 */ "C mXB lXT",
    /* 11 */ "S mXB lXT",
    /* 12 */ "C mLY lRY",
    /* 13 */ "S mLY lRY",
    /* 14 */ "C mLY lRY mXB lXT",
    /* 15 */ "S mLY lRY mXB lXT",
    /* 16 */ "C mRB lLT",
    /* 17 */ "S mRB lLT",
    /* 18 */ "C mLB lRT",
    /* 19 */ "S mLB lRT",
    /* 20 */ "C mLB lRT mRB lLT",
    /* 21 */ "S mLB lRT mRB lLT",
    /* 22 */ "mXB lXT mLB lRT mRB lLT",
    /* 23 */ "S mXB lLT lRT lXB",
    /* 24 */ "mLB lRT mRB lLT mLY lRY",
    /* 25 */ "S c",
    /* 26 */ "S mLB lXT lRB",
    /* 27 */ "mXB lXT mLB lRT mRB lLT mLY lRY",
    /* 28 */ "S mXB lXT mLB lRT mRB lLT",
    /* 29 */ "mLY lRY mXB lXT",
    /* 30 */ "S mLB lRT mRB lLT mLY lRY",
    /* 31 */ "mLB lXT lRB lLB",
    /* 32 */ "S s mLY lRY mXB lXT",
    /* 33 */ "mXT lRB lLB lXT lXB",
    /* 34 */ "S mXB lXT mLB lRT mRB lLT mLY lRY",
    /* 35 */ "C",
    /* 36 */ "S",
};

// The expected operations of a mark at (x, y) with half size h and quarter q, without the
// pen and brush part of the dump.
std::vector<std::string> expected(const char* strokes, int x, int y, int h, int q)
{
    std::vector<std::string> out;
    std::istringstream words(strokes);
    std::string w;
    auto box = [](const char* op, int l, int b, int r, int t) {
        return std::string(op) + " " + std::to_string(l) + " " + std::to_string(b) + " " + std::to_string(r) +
               " " + std::to_string(t);
    };
    while (words >> w) {
        if (w == "C") out.push_back(box("Ellipse", x - h, y + h, x + h, y - h));
        else if (w == "S") out.push_back(box("Rectangle", x - h, y + h, x + h, y - h));
        else if (w == "c") out.push_back(box("Ellipse", x - q, y + q, x + q, y - q));
        else if (w == "s") out.push_back(box("Rectangle", x - q, y + q, x + q, y - q));
        else {
            const int px = w[1] == 'L' ? x - h : w[1] == 'R' ? x + h : x;
            const int py = w[2] == 'T' ? y - h : w[2] == 'B' ? y + h : y;
            out.push_back(std::string(w[0] == 'm' ? "MoveTo" : "LineTo") + " " + std::to_string(px) + " " +
                          std::to_string(py));
        }
    }
    return out;
}

// Dump lines without " pen=..." and " brush=...".
std::vector<std::string> shapes(const RecordingCanvas& canvas)
{
    std::vector<std::string> out;
    for (std::string line : canvas.dumpLines()) {
        const std::size_t pen = line.find(" pen=");
        if (pen != std::string::npos) line.erase(pen);
        out.push_back(line);
    }
    return out;
}

}  // namespace

TEST(HitMarks, EveryToolStrokeByStroke)
{
    for (int tool = 1; tool <= 36; ++tool) {
        RecordingCanvas c;
        drawHitMark(c, kDrillInk, tool, 100, 200, 8);
        EXPECT_EQ(shapes(c), expected(kStrokes[tool - 1], 100, 200, 4, 2)) << "tool " << tool;
        // Outlines only, except the two filled symbols.
        const std::string brush = tool >= 35 ? "brush=000000/solid" : "brush=000000/clear";
        for (const std::string& line : c.dumpLines()) {
            if (line.rfind("Ellipse", 0) == 0 || line.rfind("Rectangle", 0) == 0) {
                EXPECT_NE(line.find(brush), std::string::npos) << "tool " << tool << ": " << line;
            }
            if (line.rfind("MoveTo", 0) != 0) {
                EXPECT_NE(line.find("pen=000000/1"), std::string::npos) << line;
            }
        }
    }
}

TEST(HitMarks, SizesAndToolsWithoutASymbol)
{
    // MarkSize 7: h = 3, q = 1.
    RecordingCanvas seven;
    drawHitMark(seven, kDrillInk, 7, 50, 60, 7);
    EXPECT_EQ(shapes(seven), std::vector<std::string>({"Ellipse 47 63 53 57", "Ellipse 49 61 51 59"}));

    // MarkSize 1: every point is the centre.
    RecordingCanvas one;
    drawHitMark(one, kDrillInk, 34, 50, 60, 1);
    for (const std::string& line : shapes(one)) {
        const bool atCentre = line == "Rectangle 50 60 50 60" || line == "MoveTo 50 60" || line == "LineTo 50 60";
        EXPECT_TRUE(atCentre) << line;
    }

    // Tools outside 1 ... 36 have no mark.
    RecordingCanvas none;
    for (int tool : {0, 37, -1, 1000}) drawHitMark(none, kDrillInk, tool, 50, 60, 8);
    EXPECT_TRUE(none.empty());

    // A filled mark leaves the next one an outline.
    RecordingCanvas after;
    drawHitMark(after, kDrillInk, 36, 50, 60, 8);
    drawHitMark(after, kDrillInk, 3, 50, 60, 8);
    EXPECT_NE(after.dumpLines().back().find("brush=000000/clear"), std::string::npos);
}
