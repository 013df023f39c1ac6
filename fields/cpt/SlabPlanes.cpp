#include "fields/cpt/SlabPlanes.h"

#include <algorithm>
#include <cmath>

namespace cpt
{

namespace
{

// The work of each block plane. Most of the transform's time goes to the grid points its regions hold,
// and the regions of a face's edges and corners lie about its own: a face's work is the points of its prism
// (its area times twice the maximum distance), spread evenly over the layers its prism spans (the face's
// span along z grown by the maximum distance times the normal's z), with a little for slicing each layer.
std::vector<double> PlaneWork(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                              float maximumDistance, int planes, int layersPerPlane)
{
    const int layers = lattice.getExtents()[2];
    const Point& spacing = lattice.getSpacing();
    const float lower = lattice.getLower()[2];
    const double pointsPerVolume = 1.0 / (static_cast<double>(spacing[0]) * spacing[1] * spacing[2]);
    // Changes of the work per layer from one layer to the next; their running sum is each layer's work.
    std::vector<double> change(static_cast<std::size_t>(layers) + 1, 0.0);
    for (int j = 0; j < brep.getFaceCount(); ++j)
    {
        const Point& a = brep.getVertex(brep.getFaceCorner(j, 0));
        const Point& b = brep.getVertex(brep.getFaceCorner(j, 1));
        const Point& c = brep.getVertex(brep.getFaceCorner(j, 2));
        const Point normal = ads::cross(b - a, c - a);
        const float twiceArea = ads::magnitude(normal);
        const float grow =
            twiceArea > 0 ? maximumDistance * std::fabs(normal[2]) / twiceArea : maximumDistance;
        const float low = (std::min({a[2], b[2], c[2]}) - grow - lower) / spacing[2];
        const float high = (std::max({a[2], b[2], c[2]}) + grow - lower) / spacing[2];
        if (!(low <= high) || !(high >= -0.5f) || !(low <= static_cast<float>(layers) - 0.5f))
            continue;
        // A prism between two layers is counted on the nearer one.
        int from = static_cast<int>(std::ceil(low)), to = static_cast<int>(std::floor(high));
        if (from > to)
            from = to = static_cast<int>(std::lround(0.5f * (low + high)));
        from = std::clamp(from, 0, layers - 1), to = std::clamp(to, 0, layers - 1);
        const double points = 0.5 * twiceArea * 2.0 * maximumDistance * pointsPerVolume;
        const double perLayer = points / (to - from + 1) + 0.5;
        change[static_cast<std::size_t>(from)] += perLayer;
        change[static_cast<std::size_t>(to) + 1] -= perLayer;
    }
    std::vector<double> work(static_cast<std::size_t>(planes), 0.0);
    double perLayer = 0;
    for (int z = 0; z < layers; ++z)
    {
        perLayer += change[static_cast<std::size_t>(z)];
        work[static_cast<std::size_t>(std::min(z / layersPerPlane, planes - 1))] += perLayer;
    }
    return work;
}

} // namespace

std::vector<int> BalancedSlabPlanes(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                                    float maximumDistance, int planes, int layersPerPlane, int slabCount)
{
    planes = std::max(planes, 1);
    slabCount = std::clamp(slabCount, 1, planes);
    const std::vector<double> work = PlaneWork(brep, lattice, maximumDistance, planes, layersPerPlane);
    double total = 0;
    for (double w : work)
        total += w;
    std::vector<int> bounds{0};
    double done = 0;
    int plane = 0;
    for (int s = 1; s < slabCount; ++s)
    {
        // At least one plane for this slab and for each slab after it.
        const double aim = total * s / slabCount;
        const int last = planes - (slabCount - s);
        do
            done += work[static_cast<std::size_t>(plane++)];
        while (plane < last && done + 0.5 * work[static_cast<std::size_t>(plane)] < aim);
        bounds.push_back(plane);
    }
    bounds.push_back(planes);
    return bounds;
}

} // namespace cpt
