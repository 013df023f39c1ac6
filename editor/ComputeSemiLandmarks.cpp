#include "editor/ComputeSemiLandmarks.h"

#include "editor/CSemiLandmarkCache.h"
#include "editor/FindOffSurfaceLandmarks.h"

#include "project/CMeshData.h"

#include "toolbox/CMesh.h"

#include <vector>

namespace
{
using Cache = CSemiLandmarkCache;

// Walks the old cache alongside the new one: the old entries of a primitive start where the walk stands,
// because primitives keep their slots (a deleted one leaves an empty slot).
struct COldWalk
{
    const Cache& old;
    int next = 0;

    // Copies the primitive's old entries into cache when it may reuse them; advances past them always.
    bool Reuse(int kind, int index, const CLandmarkElement& element, Cache& cache)
    {
        const int n = old.GetCount(kind, index);
        const int first = next;
        next += n;
        if (n <= 0 || element.IsChanged() || !element.IsComplete() || first + n > old.GetEntryCount())
            return false;
        cache.CopyEntries(old, first, n);
        cache.SetCount(kind, index, n);
        return true;
    }
};

// Appends the unshared samples of a computed primitive; normals negated for patches.
void AppendSamples(const CPrimitivePoints& surface, const CPrimitivePoints& reference, int kind, int index,
                   bool negate, Cache& cache)
{
    int added = 0;
    for (std::size_t j = 0; j < surface.samples.size(); ++j)
    {
        if (j < surface.sharedFlags.size() && surface.sharedFlags[j])
            continue;
        const Toolbox::CRay<float>& s = surface.samples[j];
        const Toolbox::CPoint<float> from =
            j < reference.samples.size() ? reference.samples[j].origin : s.origin;
        cache.AddEntry(s.origin, surface.zero, surface.missingSymmetry, from, reference.zero,
                       reference.missingSymmetry, negate ? -s.direction : s.direction, {kind, index});
        ++added;
    }
    cache.SetCount(kind, index, added);
}

void AddSinglePoint(const CLandmarkData& set, int i, Cache& cache)
{
    const int k = set.GetSinglePoint(i).GetPointIndex();
    if (k < 0 || k >= set.GetNumberOfPoints())
    {
        cache.SetCount(Cache::kSinglePoint, i, 0);
        return;
    }
    const CLandmarkPoint& p = set.GetPoint(k);
    cache.AddEntry(p.position, p.missing, p.missingSymmetry, p.position, p.missing, p.missingSymmetry,
                   p.normal, {Cache::kSinglePoint, i});
    cache.SetCount(Cache::kSinglePoint, i, 1);
}

// A single point is not projected: its entry's reference is its landmark point. Those of the new entries
// that lie off the surface (the export's check, with the panes' tolerance) take the nearest surface
// point as their reference instead, so that the consistency check reports how far they float.
void ReferenceNearestSurface(const CMeshBlend::CMeshData& specimen, const std::vector<int>& entries,
                             Cache& cache)
{
    // A shell specimen (the worker's) borrows the mesh through its search.
    const CMeshSearch* search = specimen.GetOverrideSearch();
    const CMesh* mesh = (search != nullptr ? *search : specimen.GetMeshSearch()).GetMesh();
    if (mesh == nullptr)
        mesh = &specimen.GetMesh();
    if (entries.empty() || mesh->GetTriangleCount() == 0)
        return;
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<int> present;
    for (const int e : entries)
        if (!cache.surfacePoints.IsMissing(e))
        {
            points.push_back(*cache.surfacePoints.GetPoint(e));
            present.push_back(e);
        }
    for (const COffSurfacePoint& far :
         FindOffSurfacePoints(*mesh, points, SemiLandmarkTolerance(specimen), true))
        cache.referencePoints.SetPoint(present[static_cast<std::size_t>(far.index)], far.nearest);
}

} // namespace

bool ComputeSemiLandmarks(const CMeshBlend::CMeshData& specimen, const Cache& old, bool noSharedFlags,
                          const std::function<bool()>& cancelled, Cache& cache)
{
    const CLandmarkData& set = specimen.GetLandmarks();
    cache.Clear();
    cache.revision = set.GetRevision();
    const int singles = set.GetNumberOfSinglePoints();
    const int curves = set.GetNumberOfCurves();
    const int patches = set.GetNumberOfPatches();
    cache.Reserve(singles + 10 * curves + 40 * patches);
    COldWalk walk{old};

    std::vector<int> newSingles;
    for (int i = 0; i < singles; ++i)
    {
        if (cancelled())
            return false;
        if (walk.Reuse(Cache::kSinglePoint, i, set.GetSinglePoint(i), cache))
            continue;
        AddSinglePoint(set, i, cache);
        if (cache.GetCount(Cache::kSinglePoint, i) == 1)
            newSingles.push_back(cache.GetEntryCount() - 1);
    }
    ReferenceNearestSurface(specimen, newSingles, cache);
    for (int c = 0; c < curves; ++c)
    {
        if (cancelled())
            return false;
        const CCurve& curve = set.GetCurve(c);
        if (walk.Reuse(Cache::kCurve, c, curve, cache))
            continue;
        CPrimitivePoints surface, reference;
        if (specimen.ComputeCurvePoints(c, false, surface, nullptr, set, c, curve.GetSemiLandmarkCount(),
                                        noSharedFlags, &reference))
            AppendSamples(surface, reference, Cache::kCurve, c, false, cache);
        else
            cache.SetCount(Cache::kCurve, c, 0);
    }
    for (int p = 0; p < patches; ++p)
    {
        if (cancelled())
            return false;
        const CPatch& patch = set.GetPatch(p);
        if (walk.Reuse(Cache::kPatch, p, patch, cache))
            continue;
        int u = 0, v = 0;
        patch.GetOrientedDensity(false, 0, u, v);
        CPrimitivePoints surface, reference;
        if (specimen.ComputePatchPoints(p, false, 0, surface, nullptr, set, p, u, v, noSharedFlags,
                                        &reference))
            AppendSamples(surface, reference, Cache::kPatch, p, true, cache);
        else
            cache.SetCount(Cache::kPatch, p, 0);
    }
    return !cancelled();
}

float SemiLandmarkTolerance(const CMeshBlend::CMeshData& specimen)
{
    return SemiLandmarkTolerance(specimen.extents);
}

float SemiLandmarkTolerance(const std::array<float, 6>& e)
{
    return ((e[1] - e[0]) + (e[3] - e[2]) + (e[5] - e[4])) / 40.0f;
}
