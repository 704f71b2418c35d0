// DrillReader: the two passes over an NC drill file. The extents pass measures the drawing
// for scale and placement; the hit pass hands every hit (tool and point in millimetres) to
// the drill job and keeps the per-tool size texts and hit counts that the tool table prints.
// T (with its C size), G, X and Y words make holes; R repeats the last hole, M15/M16/M17
// and the G codes of routing make routed paths and G85 slots, and ";" starts a comment.
// The number format comes from DrillInFormat; readDrillHeader finds what the file's own
// header says about it.
#pragma once

#include "drill/DrillInFormat.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace perlido {

class ByteReader;
class CancelPoll;

// There are 36 marks, and the first tool table page has a row for each of tools 1 ... 36.
// Tools above 36 are drawn with the marks again from the first (see drillMarkOf) and listed
// on further tool table pages. Tool 0 (and no tool yet) has no mark: its holes are neither
// drawn nor counted.
inline constexpr int kDrillTools = 36;

// DecimalDivisor and TotalDigits of DrillInFormat, fixed when a drill file's printing
// starts.
struct DrillNumberFormat {
    int decimalDivisor = 100;
    int totalDigits = 5;
};

// Throws PerlidoError for digit counts other than the format window offers (integer part
// 1 ... 4, decimal part 1 ... 5), e.g. from a hand-edited settings file.
DrillNumberFormat deriveDrillNumbers(const DrillInFormat& format);

// The number of a coordinate word's text ("+" already dropped, "-" and "." kept), after
// trailing-zero padding: `raw` is the integer written for a text without ".", the decimal
// value for one with "."; `mm` is the value in millimetres. Throws the run-time's
// conversion message for a text that is no number (a lone "-", "1-2", "1.2.3").
struct DrillNumber {
    double raw = 0;
    double mm = 0;
    bool point = false;
};
DrillNumber decodeDrillNumber(const std::string& text, const DrillInFormat& format,
                              const DrillNumberFormat& number);

// The size texts and the counts of a drill file, by tool number (1 and above). The size
// texts last for a print command, the counts for one file. A hit is a drilled hole; a slot
// (G85) and a route (a routed path from its G00 block to its end) are counted apart.
struct DrillToolTables {
    std::map<int, std::string> toolSizeText;
    std::map<int, std::int32_t> hitCount;
    std::map<int, std::int32_t> slotCount;
    std::map<int, std::int32_t> routeCount;

    void clearSizeTexts() { toolSizeText.clear(); }
    void clearCounts()
    {
        hitCount.clear();
        slotCount.clear();
        routeCount.clear();
    }
    const std::string& sizeText(int tool) const;
    std::int32_t hitsOf(int tool) const { return countOf(hitCount, tool); }
    std::int32_t slotsOf(int tool) const { return countOf(slotCount, tool); }
    std::int32_t routesOf(int tool) const { return countOf(routeCount, tool); }
    // A tool with hits, slots or routes in this file.
    bool used(int tool) const { return hitsOf(tool) > 0 || slotsOf(tool) > 0 || routesOf(tool) > 0; }
    // The used tools above 36, in increasing order.
    std::vector<int> usedToolsAbove36() const;

private:
    static std::int32_t countOf(const std::map<int, std::int32_t>& counts, int tool)
    {
        const auto it = counts.find(tool);
        return it == counts.end() ? 0 : it->second;
    }
};

// The mark of a tool: tools 1 ... 36 have their own; tool n above 36 takes mark
// ((n - 1) mod 36) + 1, so T37 looks like T01 and T100 like T28.
int drillMarkOf(int tool);

// What the reader carries from one drill file of a print command to the next.
struct DrillCommandState {
    int currentTool = 0;
    // The G code in force when the last hit pass ended; the next file's extents pass starts
    // from it.
    std::string gCode;
};

// The smallest and largest X and Y of a drill file, in millimetres.
struct DrillExtents {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

enum class DrillPassResult { Completed, Cancelled };

// The extents pass over a whole file. startGCode is DrillCommandState::gCode.
DrillPassResult runDrillExtentsPass(ByteReader& in, const DrillInFormat& format,
                                    const DrillNumberFormat& number, const std::string& startGCode,
                                    CancelPoll& poll, DrillExtents& out);

// Receives the hits of the hit pass.
class DrillHitSink {
public:
    virtual ~DrillHitSink() = default;
    // tool is 1 or above; the point is in millimetres on the board.
    virtual void hit(int tool, double xMm, double yMm) = 0;
    // A straight piece of a slot or a routed path (arcs come as a run of short pieces),
    // from (x1, y1) to (x2, y2) in millimetres.
    virtual void cut(int tool, double x1, double y1, double x2, double y2)
    {
        (void)tool, (void)x1, (void)y1, (void)x2, (void)y2;
    }
};

// The hit pass over one file. It updates the tool tables and the command state and hands
// every hit to the sink; the current point starts at the origin for every file.
class DrillHitPass {
public:
    DrillHitPass(const DrillInFormat& format, const DrillNumberFormat& number, DrillToolTables& tables,
                 DrillCommandState& command)
        : m_format(format), m_number(number), m_tables(tables), m_command(command) {}

    DrillPassResult run(ByteReader& in, CancelPoll& poll, DrillHitSink& sink);
    // Whether the file named a tool (T and a number): a file without one, and without a
    // hit, holds no drill data (an empty file, a Gerber file, binary bytes).
    bool sawTool() const { return m_sawTool; }

private:
    void readTool(ByteReader& in);
    void readG(ByteReader& in);
    void readM(ByteReader& in);
    void readRepeat(ByteReader& in);
    void readArcWord(char letter, ByteReader& in);
    void readCoordinate(char letter, ByteReader& in);
    void endBlock(DrillHitSink& sink);
    bool endRouteBlock(DrillHitSink& sink);
    void repeatHits(DrillHitSink& sink);
    void cutArc(DrillHitSink& sink, int tool, bool clockwise);
    void count(std::map<int, std::int32_t>& counts, int tool);

    const DrillInFormat& m_format;
    const DrillNumberFormat& m_number;
    DrillToolTables& m_tables;
    DrillCommandState& m_command;

    char m_lastLetter = 0;       // the letter of the last word of the block, 0 for none
    bool m_sawTool = false;
    std::string m_gCode;         // "G" and the digits of the latest G word, until a hit block ends
    std::string m_pendingSize;   // a C size waiting for its tool or its first hit
    std::string m_text;          // the word being read; kept to reuse its buffer
    double m_x = 0, m_y = 0;     // the current point, mm
    double m_sumX = 0, m_sumY = 0;
    bool m_zeroX = false, m_zeroY = false;
    double m_blockX = 0, m_blockY = 0;  // the point when the block began

    // R: the repeat count of the block (-1 for none), and its steps (mm) given by its X and
    // Y words.
    long m_repeat = -1;
    double m_stepX = 0, m_stepY = 0;
    double m_stepRawX = 0, m_stepRawY = 0;  // the same as written, for incremental sums
    // G85 in the block: the slot runs from the point where G85 stood to the block's end.
    bool m_slot = false;
    double m_slotX = 0, m_slotY = 0;
    // A G85 slot shorter than this (millimetres) is a hole.
    static constexpr double kShortestSlotMm = 0.01;
    bool slotIsHole() const;
    // Routing, from a G00 block until M16, M17 or G05: the motion in force (0 moves the
    // tool up, 1 cuts straight, 2 and 3 cut arcs clockwise and counterclockwise) and
    // whether the route has been counted.
    bool m_routing = false;
    int m_motion = 0;
    bool m_routeCounted = false;
    // The arc words of the block: A the radius, I and J the centre from the start (mm).
    std::optional<double> m_arcA, m_arcI, m_arcJ;
};

// What the header of a drill file says about its number format: a unit (METRIC, INCH, M71,
// M72), a zero rule (LZ/TZ after the unit; Excellon's LZ, leading zeros written, is the
// reader's TZ and the other way round) and digits (";FILE_FORMAT=2:4", "; FORMAT={3:3/",
// or a pattern such as "000.000" after the unit). Only digit counts that the format
// window offers (integer part 1 ... 4, decimal part 1 ... 5) are taken.
struct DrillHeaderFormat {
    std::optional<Unit> unit;
    std::optional<ZeroSuppress> suppress;
    std::optional<int> integerDigits;
    std::optional<int> decimalDigits;
    // The statement each part was read from, as written in the file.
    std::string unitText, suppressText, digitsText;
};

// Reads the header lines: from the start of the file to the first line with a coordinate.
DrillHeaderFormat readDrillHeader(ByteReader& in);

// The format to read the file with: format, with the header's unit, zero rule and digits
// where it states them.
DrillInFormat withHeaderFormat(const DrillInFormat& format, const DrillHeaderFormat& header);

// The warning for a header that disagrees with format, naming both; empty when it agrees
// (or says nothing). It says how to read by the header: the box "ヘッダの書式を使う", and
// with commandLine the option too.
std::string drillHeaderWarning(const std::string& fileName, const DrillInFormat& format,
                               const DrillHeaderFormat& header, bool commandLine = false);

}  // namespace perlido
