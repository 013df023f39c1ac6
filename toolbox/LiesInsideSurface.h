#pragma once

#include "toolbox/TriangleLineSearch.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Whether point q lies inside the closed surface formed by the search's triangles for which belongs
// answers true: an odd count of them met ahead on a line from q. A line that meets the surface an odd
// number of times in all (through one of its edges) is cast again in another direction; when every line
// does, the answer is false. hits: scratch space, replaced.
// Cost: one line query per direction tried (three at most).
bool LiesInsideSurface(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                       const std::function<bool(int)>& belongs, std::vector<CTriangleLineSearch::Hit>& hits);

// Whether q lies inside a surface that may be open or hold folds and stray triangles (a scan with holes,
// split at non-manifold edges): most of six half-lines from q (both ways along three directions) meet an
// odd count of the triangles for which belongs answers true, so that a hole or a fold met by one of them
// does not decide. hits: scratch space, replaced.
// Cost: three line queries.
bool LiesMostlyInsideSurface(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                             const std::function<bool(int)>& belongs,
                             std::vector<CTriangleLineSearch::Hit>& hits);

// How many of the six half-lines of LiesMostlyInsideSurface meet an odd count of the triangles: 6 where q
// lies inside by every line, 0 where it lies outside by every line.
int OddHalfLines(const CTriangleLineSearch& search, const Toolbox::CPoint<float>& q,
                 const std::function<bool(int)>& belongs, std::vector<CTriangleLineSearch::Hit>& hits);

// The directions of the lines LiesInsideSurface, OddHalfLines and LiesMostlyInsideSurface cast: a search
// made with their shadows (CTriangleLineSearch) answers them at a few triangles a line.
const std::vector<Toolbox::CVector<float>>& InsideLineDirections();

// LiesMostlyInsideSurface over every triangle of a surface held as plain arrays, its line search made on the
// first question. vertices, triangles: as CTriangleLineSearch takes them; they must outlive this. Any number
// of threads may ask at once (the first question makes the search once; the others wait for it).
class CMostlyInside
{
public:
    CMostlyInside(const std::vector<float>& vertices, const std::vector<int>& triangles);
    ~CMostlyInside();
    bool operator()(const Toolbox::CPoint<float>& q) const;

private:
    const std::vector<float>& m_vertices;
    const std::vector<int>& m_triangles;
    mutable std::once_flag m_made;
    mutable std::vector<int32_t> m_all;
    mutable std::unique_ptr<CTriangleLineSearch> m_search;
};
