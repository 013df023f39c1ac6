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
        const float stored = m_distance->Get(i, j, k);
        if (std::fabs(stored) > magnitude)
        {
            if (m_hasClosestPoint)
            {
                const Point& old = m_closestPoint->Get(i, j, k);
                if (old != m_closestPoint->GetDefault())
                    m_separation->GetRef(i, j, k) = ads::magnitude(old + p - c);
                m_closestPoint->GetRef(i, j, k) = c - p;
            }
            m_second->GetRef(i, j, k) = stored;
            m_distance->GetRef(i, j, k) = mode == 0 ? d : magnitude;
            if (m_hasClosestFace)
                m_closestFace->GetRef(i, j, k) = element.faceIndex();
            return;
        }
        if (std::fabs(m_second->Get(i, j, k)) > magnitude)
            m_second->GetRef(i, j, k) = d;
        if (m_hasClosestPoint)
        {
            const Point& old = m_closestPoint->Get(i, j, k);
            if (old != m_closestPoint->GetDefault())
                m_separation->GetRef(i, j, k) = ads::magnitude(old + p - c);
        }
    }

    // The grid report: extents and which optional grids are computed.
    void printInformation(std::ostream& out) const;

private:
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
