// SnapPoints: the exact points of a page.
#include "gerber/SnapPoints.h"

namespace perlido {

void SnapPoints::add(const SnapPoint& p)
{
    if (m_full) return;
    if (!m_points.empty()) {
        const SnapPoint& last = m_points.back();
        if (last.kind == p.kind && last.xMm == p.xMm && last.yMm == p.yMm && last.tool == p.tool) return;
    }
    if (m_points.size() >= kMaxPoints) {
        m_full = true;
        return;
    }
    m_points.push_back(p);
}

}  // namespace perlido
