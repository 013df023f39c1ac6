#pragma once

#include "fields/SparseGridHash.h"
#include "fields/cpt/Geometry.h"
#include "fields/cpt/RegularGrid.h"

#include <cmath>
#include <ostream>

namespace cpt
{

using FloatGrid = CPTSparseGrid<float>;
using BoolGrid = CPTSparseGrid<bool>;
using IntGrid = CPTSparseGrid<int>;
using PointGrid = CPTSparseGrid<ads::FixedArray<3, float>>;

// The far value of a grid point without a distance.
inline constexpr float kFarDistance = 1e8f;

// The lattice of the 3-D transform and the caller's seven sparse grids it writes. The gradient, closest
// point and closest face grids are optional (present when their size along x is not 0).
class Grid
{
public:
    Grid() = default;
    Grid(const geom::RegularGrid<3, float>& lattice, FloatGrid& distance, FloatGrid& secondDistance,
         FloatGrid& separation, BoolGrid& valid, PointGrid& gradient, PointGrid& closestPoint,
         IntGrid& closestFace)
        : m_lattice(lattice), m_distance(&distance), m_second(&secondDistance), m_separation(&separation),
          m_valid(&valid), m_gradient(&gradient), m_closestPoint(&closestPoint), m_closestFace(&closestFace),
          m_hasGradient(gradient.GetSizeX() != 0), m_hasClosestPoint(closestPoint.GetSizeX() != 0),
          m_hasClosestFace(closestFace.GetSizeX() != 0)
    {
    }

    bool isSet() const { return m_distance != nullptr; }
    const geom::RegularGrid<3, float>& lattice() const { return m_lattice; }

    // Drops every value: distances 1e8, valid flags true, gradient and closest point (1e8, 1e8, 1e8),
    // closest face -1; the separation keeps its default. False when a grid's table cannot be had.
    bool reset();

    // Offers grid point (i, j, k) the element's distance. The element becomes the nearest when within
    // maximumDistance and strictly nearer than what is stored (mode 0 stores the signed distance, mode 1 the
    // unsigned one); otherwise it may become the second distance. Ties keep the element stored first.
    template <typename Element>
    void update(int i, int j, int k, const Element& element, float maximumDistance, int mode)
    {
        const Point p = m_lattice.location({{i, j, k}});
        Point c;
        const float d = element.closestPoint(c, p);
        const float magnitude = std::fabs(d);
        if (!(magnitude <= maximumDistance))
            return;
        // The grids share the lattice: the node's block and cell are found once for all of them.
        const long long index = m_distance->BlockIndexOf(i, j, k);
        const int cell = FloatGrid::CellOf(i, j, k);
        const float stored = ValueAt(*m_distance, index, cell);
        if (std::fabs(stored) > magnitude)
        {
            if (m_hasClosestPoint)
            {
                const Point old = ValueAt(*m_closestPoint, index, cell);
                if (old != m_closestPoint->GetDefault())
                    m_separation->GetRefAt(index, cell) = ads::magnitude(old + p - c);
                m_closestPoint->GetRefAt(index, cell) = c - p;
            }
            m_second->GetRefAt(index, cell) = stored;
            m_distance->GetRefAt(index, cell) = mode == 0 ? d : magnitude;
            if (m_hasClosestFace)
                m_closestFace->GetRefAt(index, cell) = element.faceIndex();
            return;
        }
        if (std::fabs(ValueAt(*m_second, index, cell)) > magnitude)
            m_second->GetRefAt(index, cell) = d;
        if (m_hasClosestPoint)
        {
            const Point& old = ValueAt(*m_closestPoint, index, cell);
            if (old != m_closestPoint->GetDefault())
                m_separation->GetRefAt(index, cell) = ads::magnitude(old + p - c);
        }
    }
    // The grid report: extents and which optional grids are computed.
    void printInformation(std::ostream& out) const;

private:
    // The grid's value at a cell of the block of the given index: Get's.
    template <typename T> static const T& ValueAt(const CPTSparseGrid<T>& grid, long long index, int cell)
    {
        const auto* block = grid.FindBlockOfIndex(index);
        return block && (block->flags[cell] & CPTSparseGrid<T>::kSetFlag) ? block->values[cell] : grid.GetDefault();
    }

    geom::RegularGrid<3, float> m_lattice;
    FloatGrid* m_distance = nullptr;
    FloatGrid* m_second = nullptr;
    FloatGrid* m_separation = nullptr;
    BoolGrid* m_valid = nullptr;
    PointGrid* m_gradient = nullptr;
    PointGrid* m_closestPoint = nullptr;
    IntGrid* m_closestFace = nullptr;
    bool m_hasGradient = false;
    bool m_hasClosestPoint = false;
    bool m_hasClosestFace = false;
};

} // namespace cpt
