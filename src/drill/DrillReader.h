// DrillReader: the two passes over an NC drill file. The extents pass measures the drawing
// for scale and placement; the hit pass hands every hit (tool and point in millimetres) to
// the drill job and keeps the per-tool size texts and hit counts that the tool table prints.
// Only T (with its C size), G, X and Y words are recognised; the number format comes from
// DrillInFormat alone, never from the file's header.
#pragma once

#include "drill/DrillInFormat.h"

#include <array>
#include <cstdint>
#include <string>

namespace perlido {

class ByteReader;
class CancelPoll;

// Tools 1 ... 36 have a mark and a row in the tool table; hits of any other tool number
// are neither drawn nor counted, and their size texts are dropped.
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

// ToolSizeText and HitCount, indexed by tool number 1 ... 36 (index 0 is unused).
struct DrillToolTables {
    std::array<std::string, kDrillTools + 1> toolSizeText;
    std::array<std::int32_t, kDrillTools + 1> hitCount{};

    void clearSizeTexts() { toolSizeText.fill(std::string()); }
    void clearCounts() { hitCount.fill(0); }
};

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
    // tool is 1 ... 36; the point is in millimetres on the board.
    virtual void hit(int tool, double xMm, double yMm) = 0;
};

// The hit pass over one file. It updates the tool tables and the command state and hands
// every hit to the sink; the current point starts at the origin for every file.
class DrillHitPass {
public:
    DrillHitPass(const DrillInFormat& format, const DrillNumberFormat& number, DrillToolTables& tables,
                 DrillCommandState& command)
        : m_format(format), m_number(number), m_tables(tables), m_command(command) {}

    DrillPassResult run(ByteReader& in, CancelPoll& poll, DrillHitSink& sink);

private:
    void readTool(ByteReader& in);
    void readG(ByteReader& in);
    void readCoordinate(char letter, ByteReader& in);
    void endBlock(DrillHitSink& sink);

    const DrillInFormat& m_format;
    const DrillNumberFormat& m_number;
    DrillToolTables& m_tables;
    DrillCommandState& m_command;

    char m_lastLetter = 0;       // the letter of the last word of the block, 0 for none
    std::string m_gCode;         // "G" and the digits of the latest G word, until a hit block ends
    std::string m_pendingSize;   // a C size waiting for its tool or its first hit
    std::string m_text;          // the word being read; kept to reuse its buffer
    double m_x = 0, m_y = 0;     // the current point, mm
    double m_sumX = 0, m_sumY = 0;
    bool m_zeroX = false, m_zeroY = false;
};

}  // namespace perlido
