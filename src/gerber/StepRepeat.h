// StepRepeat: the step and repeat of an RS-274X file (%SR). The blocks between one SR and
// the next (or the end of the file) are drawn once as they come and recorded; when the
// repeat closes they are drawn again at every other position of the X by Y grid, I and J
// apart. Every call to the sink carries its own points, so a copy is the same calls moved.
#pragma once

#include "gerber/BlockSink.h"

#include <array>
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
    explicit StepRepeat(BlockSink& target) : m_target(target) {}

    // An SR piece (its text after "SR", as written): closes the repeat in force and opens
    // the new one. I and J are in the file's unit; ctx gives the scale, the pixel sizes, the
    // unit and whether the row is mirrored.
    void parameter(const std::string& text, const GerberContext& ctx);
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
    int m_countX = 1, m_countY = 1;
    long long m_stepX = 0, m_stepY = 0;  // device pixels between copies
};

}  // namespace perlido
