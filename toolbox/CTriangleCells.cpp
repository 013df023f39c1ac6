#include "toolbox/CTriangleCells.h"

#include "toolbox/ClosestPointOnTriangle.h"

#include <algorithm>
#include <cmath>
#include <limits>

CTriangleCells::CTriangleCells(const std::vector<float>& vertices, const std::vector<int>& triangles,
                               float cell)
    : m_vertices(vertices), m_triangles(triangles), m_cell(cell), m_boxes(triangles.size() / 3)
{
}

std::int64_t CTriangleCells::Cell(float x) const
{
    return static_cast<std::int64_t>(std::floor(x / m_cell));
}

std::uint64_t CTriangleCells::Key(std::int64_t x, std::int64_t y, std::int64_t z)
{
    // Cells 2^21 apart share a key: their triangles are measured as well, which costs time, never a
    // wrong distance.
    const auto part = [](std::int64_t a) { return static_cast<std::uint64_t>(a) & 0x1fffffu; };
    return part(x) | part(y) << 21 | part(z) << 42;
}

Toolbox::CPoint<float> CTriangleCells::Corner(int t, int k) const
{
    const auto v = static_cast<std::size_t>(m_triangles[3 * static_cast<std::size_t>(t) + k]);
    return {m_vertices[3 * v], m_vertices[3 * v + 1], m_vertices[3 * v + 2]};
}

void CTriangleCells::Add(int t)
{
    std::int64_t low[3], high[3];
    for (int axis = 0; axis < 3; ++axis)
        low[axis] = INT64_MAX, high[axis] = INT64_MIN;
    for (int k = 0; k < 3; ++k)
    {
        const auto c = Corner(t, k);
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            return; // no point lies near it
        for (int axis = 0; axis < 3; ++axis)
            low[axis] = std::min(low[axis], Cell(c[axis])), high[axis] = std::max(high[axis], Cell(c[axis]));
    }
    auto& box = m_boxes[static_cast<std::size_t>(t)];
    for (int axis = 0; axis < 3; ++axis)
    {
        box[axis] = std::min({Corner(t, 0)[axis], Corner(t, 1)[axis], Corner(t, 2)[axis]});
        box[3 + axis] = std::max({Corner(t, 0)[axis], Corner(t, 1)[axis], Corner(t, 2)[axis]});
    }
    // A triangle far larger than the cells (a scan's long sliver) is listed in every cell of its box.
    for (std::int64_t x = low[0]; x <= high[0]; ++x)
        for (std::int64_t y = low[1]; y <= high[1]; ++y)
            for (std::int64_t z = low[2]; z <= high[2]; ++z)
                m_cells[Key(x, y, z)].push_back(t);
}

void CTriangleCells::AddAll()
{
    for (std::size_t t = 0; t < m_triangles.size() / 3; ++t)
        Add(static_cast<int>(t));
}

bool CTriangleCells::Within(const Toolbox::CPoint<float>& p, const float* low, const float* high,
                            float best) const
{
    if (!std::isfinite(best))
        return true;
    // A hair beyond best still counts: the distances are rounded, the bound must never drop the nearest.
    const float bound = best + 1e-4f * m_cell;
    float squared = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float gap = std::max({low[axis] - p[axis], p[axis] - high[axis], 0.0f});
        squared += gap * gap;
    }
    return squared <= bound * bound;
}

bool CTriangleCells::CellWithin(const Toolbox::CPoint<float>& p, std::int64_t x, std::int64_t y,
                                std::int64_t z, float best) const
{
    const float low[3] = {static_cast<float>(x) * m_cell, static_cast<float>(y) * m_cell,
                          static_cast<float>(z) * m_cell};
    const float high[3] = {low[0] + m_cell, low[1] + m_cell, low[2] + m_cell};
    return Within(p, low, high, best);
}

float CTriangleCells::CellDistance(const Toolbox::CPoint<float>& p, std::int64_t x, std::int64_t y,
                                   std::int64_t z, float best) const
{
    const auto found = m_cells.find(Key(x, y, z));
    if (found == m_cells.end())
        return best;
    for (const int t : found->second)
    {
        const auto& box = m_boxes[static_cast<std::size_t>(t)];
        if (!Within(p, box.data(), box.data() + 3, best))
            continue; // its box lies farther than the nearest found: so does the triangle
        best = std::min(best,
                        (ClosestPointOnTriangle(p, Corner(t, 0), Corner(t, 1), Corner(t, 2)) - p).Length());
    }
    return best;
}

float CTriangleCells::Distance(const Toolbox::CPoint<float>& p, float reach) const
{
    constexpr float kNone = std::numeric_limits<float>::infinity();
    if (!(reach >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return kNone;
    const std::int64_t x = Cell(p.x), y = Cell(p.y), z = Cell(p.z);
    const auto rings = static_cast<std::int64_t>(std::ceil(reach / m_cell));
    float best = kNone;
    // Ring r holds the cells r away from p's cell: every point outside rings 0..r lies more than r cells
    // from p, so a triangle found within that distance ends the search.
    for (std::int64_t r = 0; r <= rings; ++r)
    {
        for (std::int64_t i = x - r; i <= x + r; ++i)
            for (std::int64_t j = y - r; j <= y + r; ++j)
            {
                // Inside the ring's faces of constant i or j, only its two faces of constant k are on it.
                const bool onTheSide = std::abs(i - x) == r || std::abs(j - y) == r;
                const std::int64_t step = onTheSide || r == 0 ? 1 : 2 * r;
                for (std::int64_t k = z - r; k <= z + r; k += step)
                    if (CellWithin(p, i, j, k, best))
                        best = CellDistance(p, i, j, k, best);
            }
        if (best <= static_cast<float>(r) * m_cell)
            break;
    }
    return best <= reach ? best : kNone;
}
