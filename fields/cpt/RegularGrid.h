#pragma once

#include "fields/cpt/FixedArray.h"

#include <algorithm>
#include <limits>

namespace geom
{

// Maps the indices of a regular lattice of N axes to Cartesian locations and back. Node i of an axis lies
// at lower + i * spacing, spacing = length / (extent - 1). A lattice with fewer than two points on an axis
// gets the spacing 1 on every axis, so that locations stay finite.
template <int N, typename T> class RegularGrid
{
public:
    using Point = ads::FixedArray<N, T>;
    using Index = ads::FixedArray<N, int>;

    RegularGrid() = default;
    RegularGrid(const Index& extents, const Point& lower, const Point& upper)
        : m_extents(extents), m_lower(lower), m_upper(upper)
    {
        bool degenerate = false;
        T largestLength = 0;
        int largestExtent = 0;
        for (int k = 0; k < N; ++k)
        {
            m_lengths[k] = upper[k] - lower[k];
            degenerate = degenerate || extents[k] < 2;
            largestLength = std::max(largestLength, m_lengths[k]);
            largestExtent = std::max(largestExtent, extents[k]);
        }
        for (int k = 0; k < N; ++k)
            m_spacing[k] = degenerate ? T(1) : m_lengths[k] / static_cast<T>(extents[k] - 1);
        m_indexEpsilon = std::numeric_limits<T>::epsilon() * static_cast<T>(largestExtent);
        m_lengthEpsilon = degenerate ? std::numeric_limits<T>::epsilon()
                                     : std::numeric_limits<T>::epsilon() * largestLength;
    }

    const Index& getExtents() const { return m_extents; }
    const Point& getLower() const { return m_lower; }
    const Point& getUpper() const { return m_upper; }
    const Point& getLengths() const { return m_lengths; }
    const Point& getSpacing() const { return m_spacing; }
    T getIndexEpsilon() const { return m_indexEpsilon; }
    T getLengthEpsilon() const { return m_lengthEpsilon; }

    // The Cartesian location of an index.
    Point location(const Index& index) const
    {
        Point p;
        for (int k = 0; k < N; ++k)
            p[k] = m_lower[k] + static_cast<T>(index[k]) * m_spacing[k];
        return p;
    }

    // The (real-valued) index coordinates of a location.
    Point toIndex(const Point& p) const
    {
        Point q;
        for (int k = 0; k < N; ++k)
            q[k] = (p[k] - m_lower[k]) / m_spacing[k];
        return q;
    }

private:
    Index m_extents{};
    Point m_lower{};
    Point m_upper{};
    Point m_lengths{};
    Point m_spacing{};
    T m_indexEpsilon = 0;
    T m_lengthEpsilon = 0;
};

} // namespace geom
