// StepRepeat: the step and repeat of an RS-274X file (%SR). The blocks between one SR and
// the next (or the end of the file) are drawn once as they come and recorded; when the
// repeat closes they are drawn again at every other position of the X by Y grid, I and J
// apart. Every call to the sink carries its own points, so a copy is the same calls moved.
// The copies of a file together draw at most a budget of calls, the larger of
// kCopyBudget and kCopyCallsPerByte per byte of the file, as other runaway work is held;
// a repeat beyond it is refused with a warning naming the file and the SR's line, and
// only the blocks as they came are drawn.
#pragma once

#include "gerber/BlockSink.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace perlido {

// The X, Y, I and J words of an SR parameter ("X3Y2I5.0J4.0"), as written; a word left
// out keeps 1 copy or a step of 0.
std::array<double, 4> stepRepeatWords(const std::string& text);

class StepRepeat : public BlockSink {
public:
    static constexpr long long kCopyBudget = 2000000;
    static constexpr long long kCopyCallsPerByte = 4;

    // The line of the SR being read, asked only for a warning; the file's size in bytes.
    using LineOf = std::function<long long()>;

    explicit StepRepeat(BlockSink& target) : m_target(target) {}

    // An SR piece (its text after "SR", as written): closes the repeat in force and opens
    // the new one. I and J are in the file's unit; ctx gives the scale, the pixel sizes, the
    // unit, whether the row is mirrored, and the Ui and file for a warning. line tells the
    // SR's line; fileBytes is the file's size, for the budget.
    void parameter(const std::string& text, const GerberContext& ctx, LineOf line = {},
                   std::uint64_t fileBytes = 0);
    // Draws the copies of the repeat in force and ends it.
    void close();

    void startFile() override;
    void flash(const Stroke& s, const SelectedAperture& a) override;
    void move(const Stroke& s) override;
    void line(const Stroke& s, const SelectedAperture& a) override;
    ArcResult arc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionBegin() override;
    void contourStart(const Stroke& s) override;
    void contourLine(const Stroke& s) override;
    void contourArc(const Stroke& s, const SelectedAperture& a, const ArcWords& w) override;
    void regionEnd(Polarity polarity) override;
    void movePen(Point at) override;
    void returnPen(Point from) override;
    void endFile() override;

private:
    using Call = std::function<void(BlockSink&, Point)>;
    // Keeps a call for the copies while a repeat is being recorded; outside one the call
    // is not even formed, since it is most of a file's blocks.
    template <typename F>
    void keep(F&& call)
    {
        if (m_recording) m_calls.emplace_back(std::forward<F>(call));
    }

    BlockSink& m_target;
    std::vector<Call> m_calls;
    bool m_recording = false;
    std::string m_words;                  // of the repeat in force, for a warning
    LineOf m_line;                        // of the repeat in force
    const GerberContext* m_ctx = nullptr;  // of the repeat in force
    long long m_limit = kCopyBudget;      // calls the copies of this file may draw
    long long m_spent = 0;                // calls the copies of this file have drawn
    int m_countX = 1, m_countY = 1;
    long long m_stepX = 0, m_stepY = 0;  // device pixels between copies
};

}  // namespace perlido
