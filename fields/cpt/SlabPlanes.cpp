#include "fields/cpt/SlabPlanes.h"

#include "fields/cpt/ElementReach.h"

#include <algorithm>
#include <cmath>

namespace cpt
{

namespace
{

// The work of each block plane: the layers the elements' spans cover, summed over the planes' layers.
std::vector<double> PlaneWork(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                              float maximumDistance, int planes, int layersPerPlane)
{
    const int layers = lattice.getExtents()[2];
    const float lower = lattice.getLower()[2], spacing = lattice.getSpacing()[2];
    // Starts and ends of the elements' layer ranges; their running sum is each layer's count.
    std::vector<double> change(static_cast<std::size_t>(layers) + 1, 0.0);
    const auto add = [&](const ZSpan& span)
    {
        const float from = std::ceil((span.low - lower) / spacing), to = std::floor((span.high - lower) / spacing);
        if (!(to >= 0) || !(from <= static_cast<float>(layers - 1)) || from > to)
            return;
        change[static_cast<std::size_t>(std::max(from, 0.0f))] += 1;
        change[static_cast<std::size_t>(std::min(to, static_cast<float>(layers - 1))) + 1] -= 1;
    };
    const ElementReach reach(brep, lattice, maximumDistance);
    for (int j = 0; j < brep.getFaceCount(); ++j)
        add(reach.face(j));
    for (int k = 0; k < brep.getEdgeCount(); ++k)
        add(reach.edge(k));
    for (int i = 0; i < brep.getVertexCount(); ++i)
        add(reach.vertex(i));
    std::vector<double> work(static_cast<std::size_t>(planes), 0.0);
    double count = 0;
    for (int z = 0; z < layers; ++z)
    {
        count += change[static_cast<std::size_t>(z)];
        work[static_cast<std::size_t>(std::min(z / layersPerPlane, planes - 1))] += count;
    }
    return work;
}

} // namespace

std::vector<int> BalancedSlabPlanes(const BRep& brep, const geom::RegularGrid<3, float>& lattice,
                                    float maximumDistance, int planes, int layersPerPlane, int slabCount)
{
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
