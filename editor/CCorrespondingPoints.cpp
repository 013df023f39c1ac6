/*
 * Collects matching landmark positions of two specimens into two parallel point sets. Build
 * condenses its inputs into a key and stops when that equals the stored one; otherwise it stores
 * the key, empties both sets and adds single points, then curves, then patches. These steps take
 * their pairs from the stored key, so it must be in place before they run. Each appends to both
 * sets or to neither, which keeps point k of one opposite point k of the other.
 */
#include "editor/CCorrespondingPoints.h"

#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"
#include "project/CPrimitivePoints.h"

#include <algorithm>

namespace
{
using Pairing = COneWayCurveCorrespondence::CPairing;
using CurvePairing = COneWayCurveCorrespondence::CCurvePairing;
using PatchPairing = COneWayCurveCorrespondence::CPatchPairing;

bool SamePair(const Pairing& x, const Pairing& y)
{
    return x.a == y.a && x.b == y.b;
}

void AddLandmarkPoint(const CLandmarkPoint& point, CSimplePointSet& set)
{
    // A missing point that is also selected is passed as not missing: missing = true and selected
    // = true give true && !true = false.
    set.AddPoint(point.position, point.missing && !point.selected, point.missingSymmetry ? 1 : 0);
}

// Appends the samples of ra and rb pairwise, leaving out those either side flags as shared.
void AddSamples(const CPrimitivePoints& ra, const CPrimitivePoints& rb, CSimplePointSet& pa,
                CSimplePointSet& pb)
{
    // The shorter list sets the count, so a surplus on one side is dropped. With five samples on
    // each side and A's flags set for the first and last, three pairs are appended.
    const std::size_t n = std::min(ra.samples.size(), rb.samples.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // The flag list may be shorter than the sample list, or empty; a sample without a flag
        // counts as not shared.
        const bool sharedA = i < ra.sharedFlags.size() && ra.sharedFlags[i];
        const bool sharedB = i < rb.sharedFlags.size() && rb.sharedFlags[i];
        if (sharedA || sharedB)
            continue;
        pa.AddPoint(ra.samples[i].origin, ra.zero, ra.missingSymmetry ? 1 : 0);
        pb.AddPoint(rb.samples[i].origin, rb.zero, rb.missingSymmetry ? 1 : 0);
    }
}
} // namespace

bool CCorrespondingPoints::CKey::operator==(const CKey& other) const
{
    auto sameCurve = [](const CurvePairing& x, const CurvePairing& y)
    { return SamePair(x, y) && x.reversed == y.reversed; };
    auto samePatch = [](const PatchPairing& x, const PatchPairing& y)
    { return SamePair(x, y) && x.flip == y.flip && x.rotation == y.rotation; };
    // The four-iterator std::equal also compares lengths, and it compares in order: the same pairs
    // listed in another sequence cause a rebuild.
    return a == other.a && b == other.b && revisionA == other.revisionA && revisionB == other.revisionB &&
           noSharedFlags == other.noSharedFlags &&
           std::equal(singles.begin(), singles.end(), other.singles.begin(), other.singles.end(), SamePair) &&
           std::equal(curves.begin(), curves.end(), other.curves.begin(), other.curves.end(), sameCurve) &&
           std::equal(patches.begin(), patches.end(), other.patches.begin(), other.patches.end(), samePatch);
}

CCorrespondingPoints::CKey CCorrespondingPoints::MakeKey(const CMeshBlend::CMeshData& a,
                                                         const CMeshBlend::CMeshData& b, bool noSharedFlags)
{
    CKey key;
    key.a = &a;
    key.b = &b;
    key.revisionA = a.GetLandmarks().GetRevision();
    key.revisionB = b.GetLandmarks().GetRevision();
    key.noSharedFlags = noSharedFlags;
    // The pairs come from A's landmarks alone; B contributes only its address and revision.
    a.GetLandmarks().GetSinglePointPairs(key.singles);
    a.GetLandmarks().GetCurvePairList(key.curves);
    a.GetLandmarks().GetPatchPairList(key.patches);
    return key;
}

bool CCorrespondingPoints::Build(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b,
                                 bool noSharedFlags)
{
    CKey key = MakeKey(a, b, noSharedFlags);
    // m_built has to be tested too, because Invalidate lowers only that flag and leaves the old
    // key standing.
    if (m_built && key == m_key)
        return false;
    m_key = std::move(key);
    m_built = true;
    const CLandmarkData& la = a.GetLandmarks();
    // An estimate to limit regrowth, not a cap: 5 single points, 3 curves and 2 patches reserve 5
    // + 30 + 80 = 115 places per set.
    const int reserve =
        la.GetNumberOfSinglePoints() + 10 * la.GetNumberOfCurves() + 40 * la.GetNumberOfPatches();
    for (CSimplePointSet* set : {&m_pointsA, &m_pointsB})
    {
        set->Clear();
        set->Reserve(reserve);
    }
    AddSinglePoints(a, b);
    AddCurves(a, b);
    AddPatches(a, b);
    return true;
}

void CCorrespondingPoints::AddSinglePoints(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b)
{
    const CLandmarkData& la = a.GetLandmarks();
    const CLandmarkData& lb = b.GetLandmarks();
    for (const Pairing& pair : m_key.singles)
    {
        if (pair.a < 0 || pair.b < 0 || pair.a >= la.GetNumberOfSinglePoints() ||
            pair.b >= lb.GetNumberOfSinglePoints())
            continue;
        const int pointA = la.GetSinglePoint(pair.a).GetPointIndex();
        const int pointB = lb.GetSinglePoint(pair.b).GetPointIndex();
        // Both indices are checked before either point is appended; adding A's point and then
        // rejecting B's would shift the later pairs.
        if (pointA < 0 || pointB < 0 || pointA >= la.GetNumberOfPoints() || pointB >= lb.GetNumberOfPoints())
            continue;
        AddLandmarkPoint(la.GetPoint(pointA), m_pointsA);
        AddLandmarkPoint(lb.GetPoint(pointB), m_pointsB);
    }
}

void CCorrespondingPoints::AddCurves(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b)
{
    const CLandmarkData& la = a.GetLandmarks();
    for (const CurvePairing& pair : m_key.curves)
    {
        if (pair.a < 0 || pair.a >= la.GetNumberOfCurves())
            continue;
        // A's curve fixes the sample count for both specimens, and the reversal goes to A's call
        // only. If either computation fails, the pair adds nothing.
        const int n = la.GetCurve(pair.a).GetSemiLandmarkCount();
        CPrimitivePoints ra;
        CPrimitivePoints rb;
        if (a.ComputeCurvePoints(pair.a, pair.reversed, ra, nullptr, la, pair.a, n, m_key.noSharedFlags,
                                 nullptr) &&
            b.ComputeCurvePoints(pair.b, false, rb, nullptr, la, pair.a, n, m_key.noSharedFlags, nullptr))
            AddSamples(ra, rb, m_pointsA, m_pointsB);
    }
}

void CCorrespondingPoints::AddPatches(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b)
{
    const CLandmarkData& la = a.GetLandmarks();
    for (const PatchPairing& pair : m_key.patches)
    {
        if (pair.a < 0 || pair.a >= la.GetNumberOfPatches())
            continue;
        int u = 0;
        int v = 0;
        // Both specimens are sampled with this one density of A's patch, so their samples match
        // up; the flip and rotation go to A's call only.
        la.GetPatch(pair.a).GetOrientedDensity(pair.flip, pair.rotation, u, v);
        CPrimitivePoints ra;
        CPrimitivePoints rb;
        if (a.ComputePatchPoints(pair.a, pair.flip, pair.rotation, ra, nullptr, la, pair.a, u, v,
                                 m_key.noSharedFlags, nullptr) &&
            b.ComputePatchPoints(pair.b, false, 0, rb, nullptr, la, pair.a, u, v, m_key.noSharedFlags,
                                 nullptr))
            AddSamples(ra, rb, m_pointsA, m_pointsB);
    }
}
