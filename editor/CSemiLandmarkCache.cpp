/*
 * Holds semi-landmark entries in parallel lists and checks them for defects. Entries are appended
 * one by one or copied from another cache, and the number each primitive contributed is set
 * separately with SetCount. CheckConsistency needs both: it walks the entries that are not missing
 * and sizes its per-primitive sums by the counts. Each of its three tests collects primitives by
 * kind for the report and entry indices for flaggedEntries, and the report text is put together at
 * the end.
 */
#include "editor/CSemiLandmarkCache.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CPointKdTree.h"

#include <cmath>
#include <cstdio>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;
using KindSets = std::array<std::set<int>, CSemiLandmarkCache::kKindCount>;

constexpr int kNumbersPerLine = 15;

// The kind as an index of the per-kind lists; unknown kinds count as single points.
int KindSlot(int kind)
{
    return kind >= 0 && kind < CSemiLandmarkCache::kKindCount ? kind : CSemiLandmarkCache::kSinglePoint;
}

// A zero vector is returned as it is, since it has no direction to scale to length one.
Vector Normalised(Vector v)
{
    if (v.Length() != 0)
        v.Normalize();
    return v;
}

bool IsFinite(const Point& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Appends the section for the primitives in sets: its header once, then a line per kind with the
// one-based numbers, 15 to a line.
void AppendSection(std::string& report, const char* header, const KindSets& sets)
{
    // Written on the first kind that has numbers, so a section without findings adds nothing, not
    // even its header.
    bool headerWritten = false;
    for (int kind = 0; kind < CSemiLandmarkCache::kKindCount; ++kind)
    {
        if (sets[kind].empty())
            continue;
        if (!headerWritten)
        {
            report += header;
            headerWritten = true;
        }
        int onLine = 0;
        bool first = true;
        for (int index : sets[kind])
        {
            if (first)
            {
                report += "\t";
                report += SemiLandmarkKindName(kind);
                report += ": ";
                first = false;
            }
            else
                report += ", ";
            // The separator is already written at this point, so a full line ends in a comma: with
            // 16 numbers, the first line holds 15 and ", ", and the 16th stands alone after a tab.
            if (onLine == kNumbersPerLine)
            {
                report += "\r\n\t";
                onLine = 0;
            }
            char number[16];
            std::snprintf(number, sizeof number, "%d", index + 1);
            report += number;
            ++onLine;
        }
        report += "\r\n";
    }
}

// Whether the owner's primitive has a missing point, which exempts it from the direction check.
bool IsDirectionExempt(const CSemiLandmarkCache::COwner& owner, const CLandmarkData& landmarks)
{
    switch (owner.first)
    {
    case CSemiLandmarkCache::kCurve:
        return landmarks.CurveHasMissingPoint(owner.second);
    case CSemiLandmarkCache::kPatch:
        return landmarks.PatchHasMissingPoint(owner.second);
    case CSemiLandmarkCache::kFlexiblePatch:
        return landmarks.FlexiblePatchHasMissingPoint(owner.second);
    default:
        return false;
    }
}

} // namespace

const char* SemiLandmarkKindName(int kind)
{
    switch (kind)
    {
    case CSemiLandmarkCache::kCurve:
        return "Curve";
    case CSemiLandmarkCache::kPatch:
        return "Patch";
    case CSemiLandmarkCache::kFlexiblePatch:
        return "Flexible patch";
    default:
        return "Single point";
    }
}

void CSemiLandmarkCache::Clear()
{
    revision = -1;
    surfacePoints.Clear();
    referencePoints.Clear();
    normals.clear();
    owners.clear();
    for (auto& list : counts)
        list.clear();
}

void CSemiLandmarkCache::Reserve(int n)
{
    surfacePoints.Reserve(n);
    referencePoints.Reserve(n);
    // A negative n would turn into a huge size in the cast, so it counts as 0.
    normals.reserve(static_cast<std::size_t>(std::max(n, 0)));
    owners.reserve(static_cast<std::size_t>(std::max(n, 0)));
}

// All four lists grow together, so one index means the same entry in each of them. Code that
// appends to a single list would break CopyEntries and CheckConsistency.
void CSemiLandmarkCache::AddEntry(const Point& surface, bool surfaceMissing, std::uint8_t surfaceFlag,
                                  const Point& reference, bool referenceMissing, std::uint8_t referenceFlag,
                                  const Vector& normal, const COwner& owner)
{
    surfacePoints.AddPoint(surface, surfaceMissing, surfaceFlag);
    referencePoints.AddPoint(reference, referenceMissing, referenceFlag);
    normals.push_back(normal);
    owners.push_back(owner);
}

void CSemiLandmarkCache::CopyEntries(const CSemiLandmarkCache& other, int first, int count)
{
    for (int e = first; e < first + count; ++e)
        AddEntry(*other.surfacePoints.GetPoint(e), other.surfacePoints.IsMissing(e),
                 other.surfacePoints.GetFlag(e), *other.referencePoints.GetPoint(e),
                 other.referencePoints.IsMissing(e), other.referencePoints.GetFlag(e), other.normals[e],
                 other.owners[e]);
}

void CSemiLandmarkCache::SetCount(int kind, int index, int count)
{
    if (index < 0)
        return;
    std::vector<int>& list = counts[KindSlot(kind)];
    // Setting index 4 in an empty list gives it five elements, the first four 0. A list that is
    // already long enough is never shortened.
    if (static_cast<int>(list.size()) < index + 1)
        list.resize(static_cast<std::size_t>(index) + 1, 0);
    list[index] = count;
}

int CSemiLandmarkCache::GetCount(int kind, int index) const
{
    const std::vector<int>& list = counts[KindSlot(kind)];
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : 0;
}

void CSemiLandmarkCache::CheckConsistency(float tolerance, const CLandmarkData& landmarks)
{
    // Only the flags are emptied here; the report keeps its old text until the sections are
    // written at the end.
    flaggedEntries.clear();
    const int n = GetEntryCount();
    std::vector<int> present;
    present.reserve(static_cast<std::size_t>(n));
    // Missing entries take no part in any of the three tests. The indices in present ascend, which
    // the search for close pairs relies on.
    for (int e = 0; e < n; ++e)
        if (!surfacePoints.IsMissing(e))
            present.push_back(e);

    // Too far: the projection moved the point by the tolerance or more.
    KindSets tooFar;
    for (int e : present)
    {
        const float d = referencePoints.GetPoint(e)->Distance(*surfacePoints.GetPoint(e));
        // A NaN compares false with any tolerance, so it needs its own test to count as too far.
        if (d >= tolerance || std::isnan(d))
        {
            tooFar[KindSlot(owners[e].first)].insert(owners[e].second);
            flaggedEntries.insert(e);
        }
    }

    // Opposite directions: a normal at a right angle or more to its primitive's summed normal.
    std::array<std::vector<Vector>, kKindCount> sums;
    // One sum per primitive that has a count. An entry whose primitive index lies outside the list
    // gets no sum, and sumOf answers null for it.
    for (int k = 0; k < kKindCount; ++k)
        sums[k].assign(counts[k].size(), Vector(0, 0, 0));
    auto sumOf = [&sums](const COwner& owner) -> Vector*
    {
        std::vector<Vector>& list = sums[KindSlot(owner.first)];
        return owner.second >= 0 && owner.second < static_cast<int>(list.size()) ? &list[owner.second]
                                                                                 : nullptr;
    };
    // Normals are brought to length one first, so that each entry weighs the same in its
    // primitive's sum whatever the length of its normal.
    for (int e : present)
        if (Vector* sum = sumOf(owners[e]))
            *sum = *sum + Normalised(normals[e]);
    KindSets opposite;
    for (int e : present)
    {
        const COwner& owner = owners[e];
        // A single point's sum is its own normal: never opposite (also when that normal is zero).
        if (KindSlot(owner.first) == kSinglePoint)
            continue;
        const Vector* sum = sumOf(owner);
        const Vector zero(0, 0, 0);
        // Normals (0,0,1), (0,0,1) and (0,0,-1) sum to (0,0,1): the first two give a cosine of 1
        // and pass, the third gives -1 and is flagged.
        const float c = (sum ? *sum : zero).CosAngle(Normalised(normals[e]));
        // Written as "passes when above 0", so a right angle and a NaN cosine both go on to be
        // reported, unless a missing point exempts the primitive.
        if (c > 0 || IsDirectionExempt(owner, landmarks))
            continue;
        opposite[KindSlot(owner.first)].insert(owner.second);
        flaggedEntries.insert(e);
    }

    // Too close: entries of different primitives within a tenth of the tolerance.
    KindSets tooClose;
    const float closeDistance = tolerance / 10;
    // Records a close pair, with k the earlier entry. Only k's primitive goes into the report, but
    // both entries are flagged, so callers must pass the smaller index first. Samples of one
    // primitive may lie as close together as they like.
    auto notePair = [&](int k, int l)
    {
        if (owners[k] == owners[l])
            return;
        tooClose[KindSlot(owners[k].first)].insert(owners[k].second);
        flaggedEntries.insert(k);
        flaggedEntries.insert(l);
    };
    // Points with a NaN or infinite coordinate are kept out of the kd-tree and paired by hand
    // below.
    std::vector<int> finite, nonFinite;
    for (int e : present)
        (IsFinite(*surfacePoints.GetPoint(e)) ? finite : nonFinite).push_back(e);
    if (std::isnan(closeDistance))
    {
        // Every distance compares as "no number": every pair of different primitives counts.
        for (std::size_t a = 0; a < present.size(); ++a)
            for (std::size_t b = a + 1; b < present.size(); ++b)
                notePair(present[a], present[b]);
    }
    else
    {
        // A point without a finite position has no finite distance to any other.
        for (int bad : nonFinite)
            for (int other : present)
                if (other != bad)
                    notePair(std::min(bad, other), std::max(bad, other));
        std::vector<Point> positions;
        positions.reserve(finite.size());
        for (int e : finite)
            positions.push_back(*surfacePoints.GetPoint(e));
        CPointKdTree tree;
        tree.Build(positions, 0);
        std::vector<int> near;
        for (std::size_t a = 0; a < finite.size(); ++a)
        {
            near.clear();
            tree.FindWithin(positions[a], closeDistance, near);
            // The tree answers with indices into positions, which finite maps back to entries. The
            // search around a point also finds the point itself, and each pair turns up from both
            // ends; taking only later entries drops both. With tolerance 2, the radius is 0.2.
            for (int b : near)
                if (finite[b] > finite[a])
                    notePair(finite[a], finite[b]);
        }
    }

    // The sets hold each primitive once and in ascending order, so a curve with ten bad samples is
    // listed a single time. The text stays empty when all three sections are.
    report.clear();
    AppendSection(
        report, "\r\nThese primitives have points that project too far to the specimen surface:\r\n", tooFar);
    AppendSection(report, "\r\nThese primitives have semi-landmark(s) that point in opposite directions:\r\n",
                  opposite);
    AppendSection(report, "\r\nThese primitives have points that are too close to other primitives:\r\n",
                  tooClose);
}
