// Number formats and coordinate decoding: FS, MO, zero filling, inch, incremental, pixels.
#include "gerber/Coordinates.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

using namespace perlido;

namespace {

struct DecodeCase {
    const char* name;
    ZeroSuppress suppress;
    const char* integerDigits;
    const char* decimalDigits;
    Unit unit;
    CoordType type;
    std::vector<std::string> xs;  // X words in order
    double lastMm;                // millimetres of the last one
};

double lastXMm(const DecodeCase& c)
{
    GerberInFormat f;
    f.suppress = c.suppress;
    f.integerDigits = c.integerDigits;
    f.decimalDigits = c.decimalDigits;
    f.unit = c.unit;
    f.type = c.type;
    NumberFormat n;
    deriveNumberFormat(f, n);
    DeviceMapping m;
    m.mmPerPixelX = m.mmPerPixelY = 0.000001;  // a nanometre grid, to read millimetres back
    CoordinateDecoder d(f, n, m);
    CoordinateState s;
    int arcIRaw = 0;
    for (const std::string& x : c.xs) d.decode('X', x, s, arcIRaw, false, false);
    return s.currentPoint.x * 0.000001;
}

}  // namespace

TEST(Coordinates, DecodesValuesInEveryNumberForm)
{
    const DecodeCase cases[] = {
        {"lz 3.3", ZeroSuppress::LZ, "3", "3", Unit::Mm, CoordType::Absolute, {"1500"}, 1.5},
        {"lz negative", ZeroSuppress::LZ, "3", "3", Unit::Mm, CoordType::Absolute, {"-0012"}, -0.012},
        {"lz plus dropped", ZeroSuppress::LZ, "3", "3", Unit::Mm, CoordType::Absolute, {"5"}, 0.005},
        {"tz filled", ZeroSuppress::TZ, "3", "3", Unit::Mm, CoordType::Absolute, {"15"}, 150},
        {"tz negative filled", ZeroSuppress::TZ, "3", "3", Unit::Mm, CoordType::Absolute, {"-15"}, -150},
        {"decimal point", ZeroSuppress::TZ, "2", "4", Unit::Mm, CoordType::Absolute, {"1.5"}, 1.5},
        {"decimal inch", ZeroSuppress::LZ, "3", "3", Unit::Inch, CoordType::Absolute, {"1.5"}, 38.1},
        {"empty is zero", ZeroSuppress::LZ, "3", "3", Unit::Mm, CoordType::Absolute, {""}, 0},
        {"incremental", ZeroSuppress::LZ, "2", "4", Unit::Mm, CoordType::Incremental, {"10000", "10000"}, 2},
        {"inch 2.4", ZeroSuppress::LZ, "2", "4", Unit::Inch, CoordType::Absolute, {"10000"}, 25.4},
    };
    for (const DecodeCase& c : cases) EXPECT_NEAR(lastXMm(c), c.lastMm, 2e-6) << c.name;
}

TEST(Coordinates, DevicePositionScalesOffsetsAndFlips)
{
    GerberInFormat f;
    NumberFormat n;
    deriveNumberFormat(f, n);
    DeviceMapping m;
    m.scale = 2.0f;
    m.mmPerPixelX = m.mmPerPixelY = 0.125;
    m.flipBase = 1000;
    CoordinateState s;
    int arcIRaw = 0;
    CoordinateDecoder d(f, n, m);
    d.decode('X', "10000", s, arcIRaw, false, false);  // 10 mm
    EXPECT_EQ(s.currentPoint.x, 160);
    m.offsetX = -40;
    d.decode('X', "10000", s, arcIRaw, false, false);
    EXPECT_EQ(s.currentPoint.x, 200);
    d.decode('Y', "10000", s, arcIRaw, false, false);
    EXPECT_EQ(s.currentPoint.y, 1000 - 160);  // unmirrored: flipped
    m.mirrored = true;
    d.decode('Y', "10000", s, arcIRaw, false, false);
    EXPECT_EQ(s.currentPoint.y, 160);
    EXPECT_DOUBLE_EQ(s.previousYMm, 10.0);
    // I and J are rounded sizes, never offset or flipped.
    d.decode('I', "-1", s, arcIRaw, false, true);
    EXPECT_EQ(s.arcOffsetI, 0);  // -0.016 px rounds to 0
    d.decode('J', "5000", s, arcIRaw, false, true);
    EXPECT_EQ(s.arcOffsetJ, 80);
    d.decode('I', "70", s, arcIRaw, false, true);
    EXPECT_EQ(arcIRaw, 70);
}

TEST(Coordinates, FormatStatements)
{
    GerberInFormat f;
    NumberFormat n;
    applyFS("LAX34Y34*", f, n);
    EXPECT_EQ(f.suppress, ZeroSuppress::LZ);
    EXPECT_EQ(f.type, CoordType::Absolute);
    EXPECT_EQ(f.integerDigits, "3");
    EXPECT_EQ(f.decimalDigits, "4");
    EXPECT_EQ(n.decimalDivisor, 10000);
    applyFS("TIX25Y25*", f, n);
    EXPECT_EQ(f.suppress, ZeroSuppress::TZ);
    EXPECT_EQ(f.type, CoordType::Incremental);
    EXPECT_EQ(n.decimalDivisor, 100000);
    EXPECT_EQ(n.totalDigits, 7);
    applyMO("IN*", f, n);
    EXPECT_EQ(f.unit, Unit::Inch);
    EXPECT_EQ(n.unitCode, 2);
    applyMO("XX*", f, n);
    EXPECT_EQ(f.unit, Unit::Inch);
    // An X among the last characters: the digit fields take what is there, and the
    // empty one does not convert.
    EXPECT_THROW(applyFS("LAX3*", f, n), PerlidoError);
    EXPECT_EQ(f.integerDigits, "3");
    EXPECT_EQ(f.decimalDigits, "");
}

TEST(Coordinates, FailuresEndTheCommand)
{
    GerberInFormat f;
    f.suppress = ZeroSuppress::TZ;
    f.integerDigits = "4";
    f.decimalDigits = "6";
    NumberFormat n;
    deriveNumberFormat(f, n);
    DeviceMapping m;
    m.mmPerPixelX = m.mmPerPixelY = 0.1;
    CoordinateDecoder d(f, n, m);
    CoordinateState s;
    int arcIRaw = 0;
    // 10 total digits after filling no longer fit 32 bits.
    EXPECT_THROW(d.decode('X', "9", s, arcIRaw, false, false), PerlidoError);
    EXPECT_THROW(d.decode('X', "--5", s, arcIRaw, false, false), PerlidoError);
    // No FS in an RS-274X job: no divisor, a clear message instead of a division by zero.
    NumberFormat none;
    none.unitCode = 1;
    CoordinateDecoder noFs(f, none, m);
    EXPECT_THROW(noFs.decode('X', "100", s, arcIRaw, false, false), PerlidoError);
    // No MO: the word places nothing.
    NumberFormat noUnit;
    noUnit.decimalDivisor = 1000;
    CoordinateDecoder noMo(f, noUnit, m);
    CoordinateState before;
    noMo.decode('X', "100", before, arcIRaw, false, false);
    EXPECT_EQ(before.currentPoint.x, 0);
}

// Digit counts come unchecked from the settings file: a count of a billion (or one that
// would overflow the sum) fills no more than 20 digits, and the value then fails with the
// conversion message, quoted short.
TEST(Coordinates, HugeDigitCountsFillTwentyDigitsAndFailShort)
{
    const struct { const char* integer; const char* decimal; } counts[] = {
        {"3", "999999999"}, {"2147483647", "3"}, {"2147483647", "2147483647"}, {"-2147483648", "1"},
    };
    for (const auto& c : counts) {
        GerberInFormat f;
        f.suppress = ZeroSuppress::TZ;
        f.integerDigits = c.integer;
        f.decimalDigits = c.decimal;
        NumberFormat n;
        deriveNumberFormat(f, n);
        EXPECT_GE(n.totalDigits, 0) << c.integer << "." << c.decimal;
        EXPECT_LE(n.totalDigits, kMaxFilledDigits) << c.integer << "." << c.decimal;
    }
    EXPECT_EQ(normaliseCoordinate("12", ZeroSuppress::TZ, 999999999), "12" + std::string(18, '0'));
    EXPECT_EQ(normaliseCoordinate("-12", ZeroSuppress::TZ, 999999999), "-12" + std::string(18, '0'));

    GerberInFormat f;
    f.suppress = ZeroSuppress::TZ;
    f.integerDigits = "3";
    f.decimalDigits = "999999999";
    NumberFormat n;
    deriveNumberFormat(f, n);
    DeviceMapping m;
    m.mmPerPixelX = m.mmPerPixelY = 0.1;
    CoordinateDecoder d(f, n, m);
    CoordinateState s;
    int arcIRaw = 0;
    try {
        d.decode('X', "12", s, arcIRaw, false, false);
        ADD_FAILURE() << "a 20-digit value converted";
    } catch (const PerlidoError& e) {
        EXPECT_EQ(std::string(e.what()), "'12" + std::string(18, '0') + "' は整数ではありません");
    }
}

namespace {

// The value run by the plain character rules, one byte at a time.
ValueRun valueRunByCharacters(const unsigned char* p, std::size_t size)
{
    ValueRun r;
    std::size_t i = 0;
    if (i < size && p[i] == '-') {
        r.negative = true;
        ++i;
    }
    std::uint64_t magnitude = 0;
    bool inFirstDigits = true, other = false;
    for (; i < size; ++i) {
        const unsigned char c = p[i];
        if (c >= '0' && c <= '9') {
            ++r.digits;
            if (inFirstDigits) magnitude = magnitude * 10 + (c - '0');
            continue;
        }
        inFirstDigits = false;
        if (c == '-') other = true;
        else if (c == '.') other = r.point = true;
        else if (c == '+') other = r.plus = true;
        else break;
    }
    r.length = i;
    r.magnitude = std::int64_t(magnitude);
    r.plainInteger = !other && r.digits >= 1 && r.digits <= 10;
    return r;
}

}  // namespace

// Runs of digits are taken eight bytes at a time where the buffer holds eight more: every
// run length, every byte that may end a run (those just beside the digits, line breaks,
// bytes with the top bit set, NUL) and every room left in the buffer give what the
// character rules give; a value taken in one step (plainValue) is taken as the general way
// takes it.
TEST(Coordinates, ValueRunsTakenWordwiseFollowTheCharacterRules)
{
    const unsigned char enders[] = {'/', ':', '*', 'X', 'D', '\n', '\r', 0x00, 0x80, 0x8A, 0xB9, 0xFF, '-', '.', '+'};
    std::uint32_t seed = 12345;
    auto random = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::vector<unsigned char> text;
    long takenInOneStep = 0;
    for (int round = 0; round < 20000; ++round) {
        text.clear();
        if (random() % 3 == 0) text.push_back('-');
        const std::size_t digits = random() % 24;
        for (std::size_t i = 0; i < digits; ++i) text.push_back(static_cast<unsigned char>('0' + random() % 10));
        const std::size_t tail = random() % 12;
        for (std::size_t i = 0; i < tail; ++i) {
            const std::uint32_t pick = random() % 25;
            text.push_back(pick < 10 ? static_cast<unsigned char>('0' + pick) : enders[pick - 10]);
        }
        for (std::size_t size = 0; size <= text.size(); ++size) {
            const ValueRun want = valueRunByCharacters(text.data(), size);
            const ValueRun got = scanValueRun(text.data(), size);
            const std::string shown(text.begin(), text.begin() + std::ptrdiff_t(size));
            ASSERT_EQ(got.length, want.length) << shown;
            ASSERT_EQ(got.digits, want.digits) << shown;
            ASSERT_EQ(got.negative, want.negative) << shown;
            ASSERT_EQ(got.plus, want.plus) << shown;
            ASSERT_EQ(got.point, want.point) << shown;
            ASSERT_EQ(got.plainInteger, want.plainInteger) << shown;
            if (want.digits <= 19) {
                ASSERT_EQ(got.magnitude, want.magnitude) << shown;
            }
            // A value taken in one step is one the general way takes as a plain integer,
            // with the same length and the same zero-filled integer.
            for (const ZeroSuppress suppress : {ZeroSuppress::LZ, ZeroSuppress::TZ}) {
                int quick = 0, general = 0;
                const std::size_t taken = plainValue(text.data(), size, suppress, 6, quick);
                if (taken == 0) continue;
                ++takenInOneStep;
                const bool generalPlain = want.length < size && !want.plus && want.plainInteger &&
                                          text[want.length] != '\r' && text[want.length] != '\n' &&
                                          filledInteger(want.magnitude, want.digits, want.negative, suppress, 6, general);
                ASSERT_TRUE(generalPlain) << shown;
                ASSERT_EQ(taken, want.length) << shown;
                ASSERT_EQ(quick, general) << shown;
            }
        }
    }
    EXPECT_GT(takenInOneStep, 10000);  // the usual values do take the short way
}
