#pragma once

#include "fields/cpt/BRep.h"
#include "fields/cpt/RegularGrid.h"

namespace cpt
{

// A span of Cartesian z.
struct ZSpan
{
    float low = 0;
    float high = 0;

    bool misses(float from, float to) const { return high < from || low > to; }
};

// How far along z the scan of each element of a b-rep can give grid points a value: the span of the
// element's points grown by the maximum distance and a slack for rounding. A grid point takes a vertex's
// or an edge's value only within the maximum distance of it (its wedge lies between the planes through the
// edge's ends across it), and a face's only within the maximum distance of its plane inside its prism,
// whose sides stand a length tolerance out (its corners as far as that over the sine of half their angle):
// a face too thin for that to stay under a quarter of the spacing along z reaches every layer. A grid point
// whose z (as the lattice places it) lies outside an element's span takes nothing from the element.
class ElementReach
{
public:
    // The b-rep and the lattice must outlive the object.
    ElementReach(const BRep& brep, const geom::RegularGrid<3, float>& lattice, float maximumDistance);

    ZSpan face(int j) const;
    ZSpan edge(int k) const;
    ZSpan vertex(int i) const;

private:
    ZSpan grown(float low, float high, float reach) const;

    const BRep& m_brep;
    float m_reach; // the maximum distance and a spacing along z
    float m_spacingZ;
    float m_tolerance; // the lattice's length tolerance
    float m_slack;     // the rounding of the lattice's locations and index coordinates
};

} // namespace cpt
