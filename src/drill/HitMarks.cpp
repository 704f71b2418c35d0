// HitMarks: the symbol table, one row per tool, stroke by stroke in drawing order.
#include "drill/HitMarks.h"

#include "drill/DrillReader.h"
#include "platform/Canvas.h"
#include "platform/Convert.h"

#include <cstdint>

namespace perlido {

namespace {

// Horizontal and vertical places of a symbol: left, centre, right of the box, and its top,
// centre and bottom (device Y grows down, so B is below the centre).
enum class H : std::uint8_t { L, X, R };
enum class V : std::uint8_t { T, Y, B };

enum class Op : std::uint8_t {
    Circle,       // ellipse in the box (L, B)-(R, T)
    Square,       // rectangle in the same box
    InnerCircle,  // the same shapes in the box half as wide
    InnerSquare,
    Move,
    Line,
    Fill,         // brush solid black
    Unfill,       // brush clear again
};

struct Step {
    Op op;
    H h;
    V v;
};

constexpr Step mv(H h, V v) { return {Op::Move, h, v}; }
constexpr Step ln(H h, V v) { return {Op::Line, h, v}; }
constexpr Step kCircle{Op::Circle, H::X, V::Y};
constexpr Step kSquare{Op::Square, H::X, V::Y};
constexpr Step kInnerCircle{Op::InnerCircle, H::X, V::Y};
constexpr Step kInnerSquare{Op::InnerSquare, H::X, V::Y};
constexpr Step kFill{Op::Fill, H::X, V::Y};
constexpr Step kUnfill{Op::Unfill, H::X, V::Y};

constexpr H L = H::L, X = H::X, R = H::R;
constexpr V T = V::T, Y = V::Y, B = V::B;

struct Symbol {
    std::uint8_t count;
    Step steps[9];
};

// Symbol n of tool n, at index n - 1.
constexpr Symbol kSymbols[kDrillTools] = {
    /*  1 diagonal cross */ {4, {mv(L, B), ln(R, T), mv(R, B), ln(L, T)}},
    /*  2 circle */ {1, {kCircle}},
    /*  3 square */ {1, {kSquare}},
    /*  4 triangle, apex down */ {4, {mv(X, B), ln(L, T), ln(R, T), ln(X, B)}},
    /*  5 hourglass */ {5, {mv(L, B), ln(R, T), ln(L, T), ln(R, B), ln(L, B)}},
    /*  6 bow tie */ {5, {mv(L, B), ln(R, T), ln(R, B), ln(L, T), ln(L, B)}},
    /*  7 circle in circle */ {2, {kCircle, kInnerCircle}},
    /*  8 square in square */ {2, {kSquare, kInnerSquare}},
    /*  9 triangle apex down, vertical line */ {5, {mv(X, B), ln(L, T), ln(R, T), ln(X, B), ln(X, T)}},
    /* 10 circle, vertical line */ {3, {kCircle, mv(X, B), ln(X, T)}},
    /* 11 square, vertical line */ {3, {kSquare, mv(X, B), ln(X, T)}},
    /* 12 circle, horizontal line */ {3, {kCircle, mv(L, Y), ln(R, Y)}},
    /* 13 square, horizontal line */ {3, {kSquare, mv(L, Y), ln(R, Y)}},
    /* 14 circle with plus */ {5, {kCircle, mv(L, Y), ln(R, Y), mv(X, B), ln(X, T)}},
    /* 15 square with plus */ {5, {kSquare, mv(L, Y), ln(R, Y), mv(X, B), ln(X, T)}},
    /* 16 circle, diagonal top left to bottom right */ {3, {kCircle, mv(R, B), ln(L, T)}},
    /* 17 square, the same diagonal */ {3, {kSquare, mv(R, B), ln(L, T)}},
    /* 18 circle, diagonal bottom left to top right */ {3, {kCircle, mv(L, B), ln(R, T)}},
    /* 19 square, the same diagonal */ {3, {kSquare, mv(L, B), ln(R, T)}},
    /* 20 circle with diagonal cross */ {5, {kCircle, mv(L, B), ln(R, T), mv(R, B), ln(L, T)}},
    /* 21 square with diagonal cross */ {5, {kSquare, mv(L, B), ln(R, T), mv(R, B), ln(L, T)}},
    /* 22 six-ray star */ {6, {mv(X, B), ln(X, T), mv(L, B), ln(R, T), mv(R, B), ln(L, T)}},
    /* 23 square with triangle apex down */ {5, {kSquare, mv(X, B), ln(L, T), ln(R, T), ln(X, B)}},
    /* 24 diagonal cross, horizontal line */ {6, {mv(L, B), ln(R, T), mv(R, B), ln(L, T), mv(L, Y), ln(R, Y)}},
    /* 25 square with inner circle */ {2, {kSquare, kInnerCircle}},
    /* 26 square with inverted V */ {4, {kSquare, mv(L, B), ln(X, T), ln(R, B)}},
    /* 27 eight-ray star */
    {8, {mv(X, B), ln(X, T), mv(L, B), ln(R, T), mv(R, B), ln(L, T), mv(L, Y), ln(R, Y)}},
    /* 28 square with six-ray star */
    {7, {kSquare, mv(X, B), ln(X, T), mv(L, B), ln(R, T), mv(R, B), ln(L, T)}},
    /* 29 plus */ {4, {mv(L, Y), ln(R, Y), mv(X, B), ln(X, T)}},
    /* 30 square, diagonal cross, horizontal line */
    {7, {kSquare, mv(L, B), ln(R, T), mv(R, B), ln(L, T), mv(L, Y), ln(R, Y)}},
    /* 31 triangle, apex up */ {4, {mv(L, B), ln(X, T), ln(R, B), ln(L, B)}},
    /* 32 square in square with plus */ {6, {kSquare, kInnerSquare, mv(L, Y), ln(R, Y), mv(X, B), ln(X, T)}},
    /* 33 triangle apex up, vertical line */ {5, {mv(X, T), ln(R, B), ln(L, B), ln(X, T), ln(X, B)}},
    /* 34 square with eight-ray star */
    {9, {kSquare, mv(X, B), ln(X, T), mv(L, B), ln(R, T), mv(R, B), ln(L, T), mv(L, Y), ln(R, Y)}},
    /* 35 filled black circle */ {3, {kFill, kCircle, kUnfill}},
    /* 36 filled black square */ {3, {kFill, kSquare, kUnfill}},
};

}  // namespace

void drawHitMark(Canvas& canvas, const Paint& ink, int tool, int x, int y, int markSize)
{
    Paint paint = ink;
    if (tool < 1 || tool > kDrillTools) return;
    const std::int64_t size = markSize < 0 ? 0 : markSize;
    const std::int64_t h = size / 2, q = size / 4;
    auto at = [](std::int64_t centre, std::int64_t d) { return clampDevice(centre + d); };
    const int left = at(x, -h), right = at(x, h), top = at(y, -h), bottom = at(y, h);
    const int innerLeft = at(x, -q), innerRight = at(x, q), innerTop = at(y, -q), innerBottom = at(y, q);
    auto px = [&](H place) { return place == H::L ? left : place == H::R ? right : x; };
    auto py = [&](V place) { return place == V::T ? top : place == V::B ? bottom : y; };

    const Symbol& symbol = kSymbols[tool - 1];
    for (int i = 0; i < symbol.count; ++i) {
        const Step& s = symbol.steps[i];
        switch (s.op) {
        case Op::Circle: canvas.ellipse(paint, left, bottom, right, top); break;
        case Op::Square: canvas.rectangle(paint, left, bottom, right, top); break;
        case Op::InnerCircle: canvas.ellipse(paint, innerLeft, innerBottom, innerRight, innerTop); break;
        case Op::InnerSquare: canvas.rectangle(paint, innerLeft, innerBottom, innerRight, innerTop); break;
        case Op::Move: canvas.moveTo(px(s.h), py(s.v)); break;
        case Op::Line: canvas.lineTo(paint.pen, px(s.h), py(s.v)); break;
        case Op::Fill: paint.brush = Brush{kBlack, BrushStyle::Solid}; break;
        case Op::Unfill: paint.brush.style = BrushStyle::Clear; break;
        }
    }
}

}  // namespace perlido
