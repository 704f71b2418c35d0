// SnapPoints: the points of a page that a measurement can take exactly, in board
// millimetres as the file gives them (line ends, flash centres, region vertices, arc
// centres, drill hits), kept beside a recorded page so that a distance measured between
// two of them is the file's distance, not that of the pixels they were drawn on.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace perlido {

enum class SnapKind : unsigned char { LineEnd, Flash, Vertex, ArcCentre, Hole };

struct SnapPoint {
    double xMm = 0;
    double yMm = 0;
    SnapKind kind = SnapKind::LineEnd;
    int tool = 0;  // a drill hit's tool
};

class SnapPoints {
public:
    // More points than this on one page are not kept (the page's measuring then falls back
    // to the drawn pixels): a huge file must not double its memory for a convenience.
    static constexpr std::size_t kMaxPoints = 1000000;

    // Adds a point; the same point of the same kind just added is not added again (a track
    // of many segments gives each joint once).
    void add(const SnapPoint& p);
    void add(SnapKind kind, double xMm, double yMm) { add(SnapPoint{xMm, yMm, kind, 0}); }
    const std::vector<SnapPoint>& points() const { return m_points; }
    // Whether points were dropped because the page had too many.
    bool full() const { return m_full; }
    // A drill page's tool sizes as the file wrote them (as its tool table prints them).
    std::map<int, std::string> toolSizes;

private:
    std::vector<SnapPoint> m_points;
    bool m_full = false;
};

}  // namespace perlido
