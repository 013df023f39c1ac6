/*
 * Turns the nine landmark points of a patch into a biquadratic control grid, and keeps the patch's
 * settings, cached results and stream record consistent. Corners of the control grid are the
 * landmark rays themselves; edge and centre controls are derived from them, and the finished grid
 * is then oriented. Setters drop only the caches their value affects, and loading goes through the
 * same setters, so stored values meet the same limits.
 */
#include "landmarks/CPatch.h"

#include "landmarks/CurveControlPoint.h"
#include "landmarks/OrientControlGrid.h"
#include "landmarks/OrientPatchGrid.h"
#include "landmarks/SetPatchCenterControlPoint.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/GeometryUtilities.h"

namespace
{
constexpr unsigned kVersionPatchHeader = 515;
constexpr unsigned kVersionMode = 516;

// Edge control cell and the three rays (of the row or column) it is the middle control of.
struct CEdge
{
    int cell, a, m, b;
};
// Cells count row by row from 0 to 8. The first entry is the middle of column 0, derived from rays
// 0, 3 and 6; the third is the middle of row 0, from rays 0, 1 and 2.
constexpr CEdge kEdges[4] = {{3, 0, 3, 6}, {5, 2, 5, 8}, {1, 0, 1, 2}, {7, 6, 7, 8}};
} // namespace

CPatch::CIndexGrid CPatch::GetOrientedPointIndices(bool flip, int quarterTurns) const
{
    return OrientPatchGrid(m_points, flip, quarterTurns);
}

void CPatch::SetDensity(int u, int v)
{
    if (u == m_densityU && v == m_densityV)
        return;
    m_densityU = Clamp(u, kMinDensity, kMaxDensity);
    m_densityV = Clamp(v, kMinDensity, kMaxDensity);
    m_semiLandmarks.clear();
    // The qualified call bypasses CPatch::MarkChanged, so needs-projection keeps its value when
    // only the densities change.
    CLandmarkElement::MarkChanged();
}

void CPatch::GetOrientedDensity(bool flip, int quarterTurns, int& u, int& v) const
{
    const int sum = (flip ? 1 : 0) + quarterTurns;
    // One quarter turn exchanges densities 5 and 9 to 9 and 5; a flip with one turn sums to 2 and
    // leaves them in place.
    const bool exchange = sum >= 0 && sum % 2 == 1;
    u = exchange ? m_densityV : m_densityU;
    v = exchange ? m_densityU : m_densityV;
}

void CPatch::SetMode(int m)
{
    if (m == m_mode)
        return;
    m_mode = m;
    CLandmarkElement::MarkChanged();
}

void CPatch::MarkChanged()
{
    CLandmarkElement::MarkChanged();
    m_semiLandmarks.clear();
    m_needsProjection = true;
}

CPatchControlGrid CPatch::ControlGridThrough(const std::array<Toolbox::CRay<float>, 9>& rays)
{
    CPatchControlGrid grid;
    for (int corner : {0, 2, 6, 8})
        grid[corner] = rays[corner];
    for (const CEdge& e : kEdges)
    {
        grid[e.cell].origin = CurveControlPoint(rays[e.a].origin, rays[e.m].origin, rays[e.b].origin);
        grid[e.cell].direction = CurveControlPoint(rays[e.a].direction, rays[e.m].direction, rays[e.b].direction);
    }
    // This comes last because the function receives the grid with its eight outer cells already
    // filled.
    SetPatchCenterControlPoint(grid, rays[4]);
    return grid;
}

bool CPatch::BuildControlGrid(const std::vector<CLandmarkPoint>& points, bool flip, int rotation,
                              CPatchControlGrid& grid) const
{
    std::array<Toolbox::CRay<float>, 9> rays;
    for (int k = 0; k < 9; ++k)
    {
        const int index = m_points[k];
        // An unset index of -1 also ends here, before grid is written.
        if (index < 0 || index >= static_cast<int>(points.size()))
            return false;
        rays[k] = Toolbox::CRay<float>(points[index].position, -points[index].normal);
    }
    CPatchControlGrid result = ControlGridThrough(rays);
    OrientControlGrid(result, flip, rotation);
    grid = result;
    return true;
}

unsigned CPatch::MinimumRecordSize(unsigned version)
{
    if (version < kVersionPatchHeader)
        return 36;
    // Nine indices take 36 bytes, the two densities 8 and the mode 4, so version 516 needs the
    // header plus 48.
    return MinimumHeaderSize(version) + 36 + 8 + (version >= kVersionMode ? 4 : 0);
}

bool CPatch::Write(Toolbox::CGenericFile& file) const
{
    return WriteHeader(file) && file.WriteIntArray(m_points.data(), 9) && file.WriteInt(&m_densityU) &&
           file.WriteInt(&m_densityV) && file.WriteInt(&m_mode);
}

bool CPatch::Read(Toolbox::CGenericFile& file)
{
    const unsigned version = file.GetVersion();
    if (version >= kVersionPatchHeader && !ReadHeader(file))
        return false;
    CIndexGrid points;
    if (!file.ReadIntArray(points.data(), 9))
        return false;
    SetPointIndices(points);
    // Older records end after the indices; densities and mode keep their current values.
    if (version < kVersionPatchHeader)
        return true;
    int u = 0, v = 0;
    if (!file.ReadInt(&u) || !file.ReadInt(&v))
        return false;
    // SetDensity clamps what was stored, so a density of 40 in the file becomes 33.
    SetDensity(u, v);
    if (version < kVersionMode)
        return true;
    int mode = 0;
    if (!file.ReadInt(&mode))
        return false;
    SetMode(mode);
    return true;
}
