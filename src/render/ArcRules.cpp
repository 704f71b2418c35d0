// ArcRules: the decision for collapsed arcs, with the two rule tables of counterclockwise
// arcs kept as data.
#include "render/ArcRules.h"

#include "platform/Convert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace perlido {

double ArcFacts::dx() const { return std::fabs(xe - xs); }
double ArcFacts::dy() const { return std::fabs(ye - ys); }

bool ArcFacts::collapsed() const
{
    return (end.x == start.x && xe != xs) || (end.y == start.y && ye != ys);
}

bool ArcFacts::onVerticalDiameter() const
{
    return (end.y == top && start.y == bottom) || (end.y == bottom && start.y == top);
}

namespace {

// One condition on a distance in file units.
struct Limit {
    enum Kind : unsigned char { Any, Below, Zero } kind = Any;
    double value = 0;
    bool holds(double v) const { return kind == Any || (kind == Below ? v < value : v == 0); }
};
constexpr Limit any{};
constexpr Limit below(double v) { return Limit{Limit::Below, v}; }
constexpr Limit zero{Limit::Zero, 0};

enum class Sign : unsigned char { Any, Positive, Negative, Zero, NonZero };

bool signHolds(Sign s, double v)
{
    switch (s) {
    case Sign::Any: return true;
    case Sign::Positive: return v > 0;
    case Sign::Negative: return v < 0;
    case Sign::Zero: return v == 0;
    case Sign::NonZero: return v != 0;
    }
    return false;
}

// Relation of two values: end against start.
enum class Rel : unsigned char { Any, Same, Different, PlusOne };

bool relHolds(Rel r, double end, double start)
{
    switch (r) {
    case Rel::Any: return true;
    case Rel::Same: return end == start;
    case Rel::Different: return end != start;
    case Rel::PlusOne: return end == start + 1;
    }
    return false;
}

// A row of the rule tables: every column that is not Any must hold.
struct ArcRule {
    const char* name;
    Limit dx, dy, ri;     // file-unit sizes; ri = |rawI| / 10^d
    bool samePoint;       // the arc ends where it starts on the device
    Rel column, row;      // device X and Y of the end against the start
    Rel fileX;            // file X of the end against the start
    Sign rawI, rawJ, i, j;
    bool jOrRawJ;         // J != 0 or rawJ > 0
};

constexpr bool Same = true;
constexpr bool AnyPoint = false;
constexpr Rel AnyRel = Rel::Any;
constexpr Sign AnySign = Sign::Any;
constexpr Sign Pos = Sign::Positive;
constexpr Sign Neg = Sign::Negative;
constexpr Sign Nil = Sign::Zero;
constexpr Sign NonNil = Sign::NonZero;

// Table A: tiny collapsed counterclockwise arcs that are still left out.
const ArcRule kTableA[] = {
    // name   dx             dy           ri   same      column        row            fileX          rawI     rawJ     I        J        J|rawJ
    {"A1",  below(0.0061), below(0.02), any, Same,     AnyRel,       AnyRel,        Rel::Different, AnySign, AnySign, AnySign, AnySign, false},
    {"A2",  below(0.03),   below(0.01), any, Same,     AnyRel,       AnyRel,        AnyRel,         Pos,     Pos,     Pos,     Pos,     false},
    {"A3",  below(0.03),   below(0.01), any, AnyPoint, AnyRel,       AnyRel,        AnyRel,         Nil,     Pos,     Nil,     Pos,     false},
    {"A4",  below(0.03),   below(0.02), any, AnyPoint, Rel::Same,    Rel::Different, AnyRel,        AnySign, Pos,     NonNil,  AnySign, false},
    {"A5",  any,           any,         any, Same,     AnyRel,       AnyRel,        Rel::Same,      Neg,     NonNil,  Neg,     AnySign, true},
    {"A6",  any,           any,         any, Same,     AnyRel,       AnyRel,        Rel::Different, Neg,     Pos,     Neg,     Pos,     false},
    {"A7",  below(0.006),  below(0.02), any, AnyPoint, Rel::PlusOne, Rel::Same,     Rel::Different, Pos,     Pos,     Pos,     Pos,     false},
    {"A8",  zero,          below(0.02), any, Same,     AnyRel,       AnyRel,        AnyRel,         Pos,     Pos,     Pos,     Pos,     false},
    {"A9",  below(0.018),  below(0.02), any, Same,     AnyRel,       AnyRel,        Rel::Different, Pos,     Pos,     Pos,     Pos,     false},
    {"A10", zero,          below(0.02), any, Same,     AnyRel,       AnyRel,        AnyRel,         Pos,     Pos,     Pos,     Nil,     false},
};

// Table B: the other collapsed counterclockwise arcs that are left out (rawI taken as its
// magnitude).
const ArcRule kTableB[] = {
    // name  dx            dy    ri             same      column  row     fileX   rawI     rawJ     I        J        J|rawJ
    {"B1", below(0.03), zero, below(0.03),  AnyPoint, AnyRel, AnyRel, AnyRel, AnySign, AnySign, AnySign, AnySign, false},
    {"B2", below(0.01), zero, below(0.056), AnyPoint, AnyRel, AnyRel, AnyRel, AnySign, AnySign, Pos,     AnySign, false},
    {"B3", below(0.03), zero, any,          Same,     AnyRel, AnyRel, AnyRel, Pos,     Pos,     Pos,     Pos,     false},
    {"B4", below(0.01), zero, below(0.056), Same,     AnyRel, AnyRel, AnyRel, Pos,     AnySign, Neg,     AnySign, false},
    {"B5", below(0.01), zero, below(0.158), Same,     AnyRel, AnyRel, AnyRel, Pos,     Neg,     Neg,     Neg,     false},
};

bool ruleHolds(const ArcRule& r, const ArcFacts& a)
{
    return r.dx.holds(a.dx()) && r.dy.holds(a.dy()) && r.ri.holds(std::fabs(a.rawIUnits)) &&
           (!r.samePoint || a.samePoint()) && relHolds(r.column, a.end.x, a.start.x) &&
           relHolds(r.row, a.end.y, a.start.y) && relHolds(r.fileX, a.xe, a.xs) &&
           signHolds(r.rawI, a.rawI) && signHolds(r.rawJ, a.rawJ) && signHolds(r.i, a.i) &&
           signHolds(r.j, a.j) && (!r.jOrRawJ || a.j != 0 || a.rawJ > 0);
}

template <std::size_t N>
const char* firstHolding(const ArcRule (&table)[N], const ArcFacts& a)
{
    for (const ArcRule& r : table)
        if (ruleHolds(r, a)) return r.name;
    return nullptr;
}

ArcDecision decide(ArcOutcome outcome, const char* rule) { return ArcDecision{outcome, false, rule}; }

}  // namespace

ArcDecision decideCollapsedArc(const ArcFacts& a)
{
    const double dx = a.dx(), dy = a.dy();
    const bool tiny = dx < 0.04 && dy < 0.04 && dy != 0;
    const bool gate = a.memory == ArcMemory::Skipped && a.previousMode != Interpolation::Linear;
    const double ri = std::fabs(a.rawIUnits);

    if (a.onVerticalDiameter()) {
        if (tiny) return decide(ArcOutcome::Skip, "diameter tiny");
        if (gate) return decide(ArcOutcome::Pass, "diameter gate");
        if (dy == 0 && a.rawI == 0) return decide(ArcOutcome::Skip, "diameter level without I");
        return decide(ArcOutcome::Draw, "diameter");
    }

    if (a.clockwise) {
        if (tiny) return decide(ArcOutcome::Skip, "G02 tiny");
        if (gate) return decide(ArcOutcome::Pass, "G02 gate");
        if (dy == 0 && a.rawI == 0) return decide(ArcOutcome::Skip, "G02 level without I");
        if (dy == 0 && dx < 0.01 && a.rawIUnits < 0.01) return decide(ArcOutcome::Skip, "G02 level small I");
        if (dy == 0 && dx < 0.03 && ri < 0.03 && (ri == dx || a.i != 0 || a.rawI == 0))
            return decide(ArcOutcome::Skip, "G02 level short");
        return decide(ArcOutcome::Draw, "G02");
    }

    if (tiny) {
        const bool kept = (dx == 0 && a.i < 0 && dy > 0.005 && a.rawJ != 0) || (dx == 0 && a.rawJ > 0) ||
                          (dx != 0 && a.j != 0 && a.rawJ > 0);
        if (!kept) return decide(ArcOutcome::Skip, "G03 tiny");
        if (const char* rule = firstHolding(kTableA, a)) return decide(ArcOutcome::Skip, rule);
        return decide(ArcOutcome::Draw, "G03 tiny kept");
    }
    if (gate) return decide(ArcOutcome::Pass, "G03 gate");
    if (dy == 0 && a.rawI == 0 && a.i != 0) return decide(ArcOutcome::Draw, "G03 level without I written");
    if (dy == 0 && dx < 0.01 && 0 < a.rawIUnits && a.rawIUnits < 0.04) {
        const bool drawn = a.samePoint() && a.end.y == a.top && dx > 0.005 && a.i == 0;
        return decide(drawn ? ArcOutcome::Draw : ArcOutcome::Skip, "G03 level small I");
    }
    // Table B sees the stored I as its magnitude, and so does every later arc of the file.
    ArcFacts b = a;
    b.rawI = std::fabs(a.rawI);
    b.rawIUnits = std::fabs(a.rawIUnits);
    const char* rule = firstHolding(kTableB, b);
    ArcDecision d = decide(rule ? ArcOutcome::Skip : ArcOutcome::Draw, rule ? rule : "G03");
    d.rawIMadePositive = true;
    return d;
}

QuarterArc quarterArcOf(Point start, Point end, int i, int j, bool clockwiseOnPage)
{
    constexpr double kPi = 3.14159265358979323846;
    const long long I = std::llabs((long long)i), J = std::llabs((long long)j);
    QuarterArc best;
    best.r = clampDevice(roundHalfEven(std::sqrt((long double)I * I + (long double)J * J)));
    double bestMismatch = 0;
    bool any = false;
    for (const int sx : {1, -1})
        for (const int sy : {1, -1}) {
            if ((I == 0 && sx < 0) || (J == 0 && sy < 0)) continue;  // the same centre again
            const long long mx = start.x + sx * I, my = start.y + sy * J;
            const long long ax = start.x - mx, ay = start.y - my;
            const long long bx = end.x - mx, by = end.y - my;
            const double rs = std::hypot(double(ax), double(ay)), re = std::hypot(double(bx), double(by));
            double sweep = 0;
            const long double cross = (long double)ax * by - (long double)ay * bx;
            const long double dot = (long double)ax * bx + (long double)ay * by;
            if (!(cross == 0 && dot >= 0) && rs > 0 && re > 0) {
                // With device Y down a growing angle runs clockwise on the page.
                const double turn = std::atan2(double(cross), double(dot));  // -pi ... pi
                sweep = clockwiseOnPage ? turn : -turn;
                if (sweep < 0) sweep += 2 * kPi;
            }
            // Whole pixels bend the ends a little: allow some two pixels along the arc, and
            // take an end just behind the start as no turn at all.
            const double slack = 2.0 / std::max(1.0, std::max(rs, re));
            if (sweep > 2 * kPi - slack) sweep = 0;
            const bool within = sweep <= kPi / 2 + slack;
            const double mismatch = std::fabs(rs - re);
            const bool better = !any || (within && !best.withinQuarter) ||
                                (within == best.withinQuarter &&
                                 (mismatch < bestMismatch - 1e-9 ||
                                  (mismatch <= bestMismatch + 1e-9 && sweep < best.sweep)));
            if (better) {
                any = true;
                best.centre = {clampDevice(std::int64_t(mx)), clampDevice(std::int64_t(my))};
                best.sweep = sweep;
                best.withinQuarter = within;
                bestMismatch = mismatch;
            }
        }
    return best;
}

}  // namespace perlido
