/*
 * Runs the closest point transform in slabs along z, as parts handed to RunInParts. The b-rep and
 * the slab bounds are made first and then only read by the parts. The first slab writes straight
 * into the caller's grids, while each later one fills a set of its own. Once all parts have
 * finished, blocks of the later sets are adopted into the caller's grids. A failed b-rep or a stop
 * returns before that merge.
 */
#include "fields/cpt/TransformInSlabs.h"

#include "fields/RunInParts.h"
#include "fields/cpt/ClosestPointTransform3D.h"
#include "fields/cpt/SlabPlanes.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace cpt
{

namespace
{

// The layers along z of a plane of the grids' blocks.
constexpr int kLayersPerPlane = 4;

// The grids of one slab past the first, empty at the lattice's size with the given grids' defaults.
struct SlabGrids
{
    FloatGrid distance, second, separation;
    BoolGrid valid;
    PointGrid gradient, closestPoint;
    IntGrid closestFace;

    // The defaults must match the caller's, because reads of unset cells yield the default. The
    // gradient grid is not sized here, since no gradient is asked for.
    SlabGrids(const FloatGrid& d, const FloatGrid& s, const FloatGrid& sep, const BoolGrid& v,
              const PointGrid& cp, const IntGrid& cf)
        : distance(d.GetDefault()), second(s.GetDefault()), separation(sep.GetDefault()), valid(v.GetDefault()),
          closestPoint(cp.GetDefault()), closestFace(cf.GetDefault())
    {
        Size(distance, d);
        Size(second, d);
        Size(separation, d);
        Size(valid, d);
        Size(closestPoint, d);
        Size(closestFace, d);
    }

    // Throws when the table cannot be allocated; the sets are made before any part starts, so the
    // exception leaves TransformInSlabs with no slab running.
    template <typename G> static void Size(G& grid, const FloatGrid& like)
    {
        if (!grid.Allocate(like.GetSizeX(), like.GetSizeY(), like.GetSizeZ()))
            throw std::bad_alloc();
        grid.SetCorners(like.GetLower(), like.GetUpper());
    }
};

} // namespace

SlabsOutcome TransformInSlabs(int slabCount, const float domain[6], float maximumDistance, const float* vertices,
                              int vertexCount, const int* triangles, int triangleCount, FloatGrid& distance,
                              FloatGrid& secondDistance, FloatGrid& separation, BoolGrid& valid,
                              PointGrid& closestPoint, IntGrid& closestFace, CProgressPoll* poll,
                              std::ostream* log, std::string& error)
{
    const int planes = distance.GetBlocks(2);
    // The inner maximum keeps the clamp's range valid when there are no planes.
    slabCount = std::clamp(slabCount, 1, std::max(1, planes));
    // Slab s uses grids[s - 1], as slab 0 needs no set.
    std::vector<std::unique_ptr<SlabGrids>> grids;
    for (int s = 1; s < slabCount; ++s)
        grids.push_back(std::make_unique<SlabGrids>(distance, secondDistance, separation, valid, closestPoint,
                                                    closestFace));
    // One b-rep read by every slab.
    BRep brep;
    if (!brep.make(vertices, vertexCount, triangles, triangleCount, {{domain[0], domain[1], domain[2]}},
                   {{domain[3], domain[4], domain[5]}}, maximumDistance))
    {
        error = brep.error();
        return SlabsOutcome::kFailed;
    }
    // Slabs of about equal work: the surface seldom spreads evenly along z.
    const geom::RegularGrid<3, float> lattice(
        {{distance.GetSizeX(), distance.GetSizeY(), distance.GetSizeZ()}},
        {{domain[0], domain[1], domain[2]}}, {{domain[3], domain[4], domain[5]}});
    // Holds slabCount + 1 entries, because the count was already clamped to the same range, so
    // reading bounds[s + 1] is valid for the last slab too.
    const std::vector<int> bounds =
        BalancedSlabPlanes(brep, lattice, maximumDistance, planes, kLayersPerPlane, slabCount);
    PointGrid noGradient;
    const auto run = [&](int s, const CPartsGoOn& goOn)
    {
        ClosestPointTransform3D transform;
        // One slab alone writes the log, so lines of different slabs do not mix.
        transform.setLog(s == 0 ? log : nullptr);
        transform.setStop(goOn.Stop());
        transform.setPoll(goOn.Poll());
        // Bounds 0, 3, 5 give slab 1 the layers 12 to 19. Cutting at whole planes of blocks keeps
        // two slabs from sharing a block, which the merge below depends on.
        transform.setLayers(kLayersPerPlane * bounds[static_cast<std::size_t>(s)],
                            kLayersPerPlane * bounds[static_cast<std::size_t>(s) + 1] - 1);
        transform.CptSetParameters3D(maximumDistance);
        if (s == 0)
            transform.CptSetGrid3D(domain, distance, secondDistance, separation, valid, noGradient, closestPoint,
                                   closestFace);
        else
        {
            SlabGrids& g = *grids[static_cast<std::size_t>(s - 1)];
            transform.CptSetGrid3D(domain, g.distance, g.second, g.separation, g.valid, g.gradient,
                                   g.closestPoint, g.closestFace);
        }
        transform.CptUseBRep3D(brep);
        std::vector<Edge> boundaryEdges;
        std::vector<int> boundaryVertices;
        // A slab ends early only at a stop answer, which RunInParts then reports.
        if (transform.CptCompute3D(1, boundaryEdges, boundaryVertices))
            transform.CptBoundaryUnsigned3D(boundaryEdges, boundaryVertices);
    };
    // On a stop the caller's grids may hold part of the first slab's values, and nothing from the
    // others.
    if (!RunInParts(slabCount, slabCount, poll, run))
        return SlabsOutcome::kStopped;
    for (const std::unique_ptr<SlabGrids>& g : grids)
    {
        distance.AdoptBlocks(g->distance);
        separation.AdoptBlocks(g->separation);
        closestPoint.AdoptBlocks(g->closestPoint);
        closestFace.AdoptBlocks(g->closestFace);
    }
    return SlabsOutcome::kDone;
}

} // namespace cpt
