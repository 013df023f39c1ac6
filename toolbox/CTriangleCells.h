#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

// Triangles of a mesh held as plain arrays, bucketed by their boxes in cubic cells of one size, for the
// distance from a point to the nearest of them within a reach (the check of one surface against another,
// a few voxels apart). Built once, then only read (any number of threads may query at once).
class CTriangleCells
{
public:
    // vertices: x, y, z per vertex; triangles: three corners each, all in range; both must outlive the
    // cells and stay put. cell: the cells' size (> 0), about the reach of the usual query.
    CTriangleCells(const std::vector<float>& vertices, const std::vector<int>& triangles, float cell);

    // Buckets triangle t in every cell its box meets.
    void Add(int t);
    // Buckets every triangle.
    void AddAll();

    // The distance from p to the nearest bucketed triangle when one lies within reach, else infinity.
    // Cost: the cells within reach of p, nearest first, and their triangles; a query that finds a triangle
    // near p stops early.
    float Distance(const Toolbox::CPoint<float>& p, float reach) const;

private:
    std::int64_t Cell(float x) const;
    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z);
    Toolbox::CPoint<float> Corner(int t, int k) const;
    // Whether the box low..high may hold a point within best of p (best infinite: yes).
    bool Within(const Toolbox::CPoint<float>& p, const float* low, const float* high, float best) const;
    // Whether cell (x, y, z) may hold a point within best of p.
    bool CellWithin(const Toolbox::CPoint<float>& p, std::int64_t x, std::int64_t y, std::int64_t z,
                    float best) const;
    // The least distance from p to the triangles of cell (x, y, z), at most best; triangles whose boxes lie
    // farther than best are passed over.
    float CellDistance(const Toolbox::CPoint<float>& p, std::int64_t x, std::int64_t y, std::int64_t z,
                       float best) const;

    const std::vector<float>& m_vertices;
    const std::vector<int>& m_triangles;
    float m_cell;
    std::vector<std::array<float, 6>> m_boxes; // per triangle added, its box: lowest corner, then highest
    std::unordered_map<std::uint64_t, std::vector<int>> m_cells;
};
