/*
 * Boxes the mesh vertices and the fallback points separately, then picks which box to frame. A box
 * with some length is widened on its thin axes; otherwise a box of side 2 is built about the
 * single place found.
 */
#include "editor/ComputeFramingExtent.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using CExtent = std::array<float, 6>;

class CBox
{
public:
    void Add(const Toolbox::CPoint<float>& p)
    {
        // One non-finite coordinate drops the whole point, so the three axes are always updated
        // together.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        const float c[3] = {p.x, p.y, p.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            m_extent[2 * axis] = std::min(m_extent[2 * axis], c[axis]);
            m_extent[2 * axis + 1] = std::max(m_extent[2 * axis + 1], c[axis]);
        }
    }

    // An empty box has its minimum above its maximum; testing x is enough because Add changes all
    // axes at once.
    bool HasPoint() const { return m_extent[0] <= m_extent[1]; }
    float Longest() const
    {
        return HasPoint() ? std::max({m_extent[1] - m_extent[0], m_extent[3] - m_extent[2],
                                      m_extent[5] - m_extent[4]})
                          : 0.0f;
    }
    const CExtent& Get() const { return m_extent; }

private:
    static constexpr float kHuge = std::numeric_limits<float>::max();
    CExtent m_extent = {kHuge, -kHuge, kHuge, -kHuge, kHuge, -kHuge};
};

// Widens every axis to at least `least`, about its middle.
CExtent Widened(CExtent extent, float least)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = extent[2 * axis];
        const float hi = extent[2 * axis + 1];
        if (hi - lo >= least)
            continue;
        // For example, 4 to 4 with a least width of 1 becomes 3.5 to 4.5.
        const float middle = lo + (hi - lo) / 2;
        extent[2 * axis] = middle - least / 2;
        extent[2 * axis + 1] = middle + least / 2;
    }
    return extent;
}
} // namespace

std::array<float, 6> ComputeFramingExtent(const CMesh& mesh,
                                          const std::vector<Toolbox::CPoint<float>>& fallback)
{
    CBox vertices;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        vertices.Add(mesh.GetVertex(i));
    CBox points;
    for (const Toolbox::CPoint<float>& p : fallback)
        points.Add(p);
    // The points win only when they have length and the vertices have none.
    const CBox& box = vertices.Longest() > 0.0f || !(points.Longest() > 0.0f) ? vertices : points;
    if (!(box.Longest() > 0.0f))
    {
        // One place (or none): the unit box about it.
        const CBox& place = box.HasPoint() ? box : points;
        CExtent unit = {-1, 1, -1, 1, -1, 1};
        // The box has no length here, so k & ~1 can take each axis's minimum for both ends: x = 3
        // gives 2 to 4.
        if (place.HasPoint())
            for (int k = 0; k < 6; ++k)
                unit[k] += place.Get()[k & ~1];
        return unit;
    }
    // Sides of 10, 4 and 0 give a least width of 1, so only the last is widened.
    return Widened(box.Get(), kThinAxisShare * box.Longest());
}
