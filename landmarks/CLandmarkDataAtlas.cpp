// CLandmarkData: taking over an atlas's landmarks and settling its floating points.

#include "landmarks/CLandmarkData.h"

#include "landmarks/PairLandmarkSets.h"

#include "toolbox/CSimplePointSet.h"

#include <algorithm>

namespace
{
using CAtlasPair = CLandmarkAtlasLink::CAtlasPair;
using CCorrespondence = COneWayCurveCorrespondence;

bool PairLess(const CAtlasPair& a, const CAtlasPair& b)
{
    return a.atlasPoint != b.atlasPoint ? a.atlasPoint < b.atlasPoint : a.ownPoint < b.ownPoint;
}

// Collects (atlas point, own point) pairs of two sets whose indices name points of both.
class CPlacedPairs
{
public:
    CPlacedPairs(const CLandmarkData& atlas, const CLandmarkData& own) : m_atlas(atlas), m_own(own) {}

    // Callers may pass indices unchecked: a pair with a negative or too large index on either side
    // is silently dropped.
    void Add(int atlasPoint, int ownPoint)
    {
        if (atlasPoint >= 0 && atlasPoint < m_atlas.GetNumberOfPoints() && ownPoint >= 0 &&
            ownPoint < m_own.GetNumberOfPoints())
            m_pairs.push_back({atlasPoint, ownPoint});
    }

    // Sorts in place, which brings equal pairs together for std::unique, and returns a copy. A
    // point shared by two paired curves is added twice and kept once: (2,5), (1,7), (2,5) becomes
    // (1,7), (2,5). One atlas point with two different own points keeps both pairs.
    std::vector<CAtlasPair> Sorted()
    {
        std::sort(m_pairs.begin(), m_pairs.end(), PairLess);
        m_pairs.erase(std::unique(m_pairs.begin(), m_pairs.end()), m_pairs.end());
        return m_pairs;
    }

private:
    const CLandmarkData& m_atlas;
    const CLandmarkData& m_own;
    std::vector<CAtlasPair> m_pairs;
};

void CollectPointPairs(const CLandmarkData& atlas, const CLandmarkData& own, const CCorrespondence& c,
                       CPlacedPairs& placed)
{
    for (int i = 0; i < c.GetNumberOfSinglePointPairs(); ++i)
    {
        const CCorrespondence::CPairing& pair = c.GetSinglePointPair(i);
        const CSingleLandmarkPoint& a = atlas.GetSinglePoint(pair.a);
        const CSingleLandmarkPoint& b = own.GetSinglePoint(pair.b);
        if (a.IsComplete() && b.IsComplete())
            placed.Add(a.GetPointIndex(), b.GetPointIndex());
    }
    for (int i = 0; i < c.GetNumberOfCurvePairs(); ++i)
    {
        const CCorrespondence::CCurvePairing& pair = c.GetCurvePair(i);
        const CCurve& a = atlas.GetCurve(pair.a);
        const CCurve& b = own.GetCurve(pair.b);
        if (!a.IsComplete() || !b.IsComplete())
            continue;
        placed.Add(a.GetPointIndex(1), b.GetPointIndex(1));
        // Own ends keep their order and the atlas ends swap when reversed: atlas curve 10, 11, 12
        // against own curve 4, 5, 6 gives (11,5), (12,4), (10,6).
        placed.Add(a.GetPointIndex(pair.reversed ? 2 : 0), b.GetPointIndex(0));
        placed.Add(a.GetPointIndex(pair.reversed ? 0 : 2), b.GetPointIndex(2));
    }
    for (int i = 0; i < c.GetNumberOfPatchPairs(); ++i)
    {
        const CCorrespondence::CPatchPairing& pair = c.GetPatchPair(i);
        CPatch::CIndexGrid oriented;
        const CPatch& b = own.GetPatch(pair.b);
        // The flip and rotation first turn the atlas grid to the own patch's layout, so that cell
        // k names matching points on both sides.
        if (!atlas.GetPatchPointIndices(pair.a, oriented, pair.flip, pair.rotation) || !b.IsComplete())
            continue;
        for (int k = 0; k < 9; ++k)
            placed.Add(oriented[static_cast<std::size_t>(k)],
                       b.GetPointIndices()[static_cast<std::size_t>(k)]);
    }
    for (int i = 0; i < c.GetNumberOfFlexiblePatchPairs(); ++i)
    {
        const CCorrespondence::CPairing& pair = c.GetFlexiblePatchPair(i);
        const CFlexiblePatch& a = atlas.GetFlexiblePatch(pair.a);
        const CFlexiblePatch& b = own.GetFlexiblePatch(pair.b);
        if (!a.IsComplete() || !b.IsComplete() || a.GetRows() != b.GetRows() ||
            a.GetColumns() != b.GetColumns())
            continue;
        for (int r = 0; r < a.GetRows(); ++r)
        {
            for (int col = 0; col < a.GetColumns(); ++col)
                placed.Add(a.GetPointIndex(r, col), b.GetPointIndex(r, col));
        }
    }
}
} // namespace

// Links the atlas, pairs the two sets, then carries over what found no partner. Point pairs are
// gathered after DeleteSelected() and PairLandmarkSets(), so they describe the set as those calls
// leave it, and they then steer the warp in CarryAtlasPoints().
void CLandmarkData::SetAtlasFromCorrespondence(CLandmarkData& atlas, float scale)
{
    m_atlas.SetAtlas(atlas, scale);
    DeleteSelected();
    PairLandmarkSets(atlas, *this, nullptr, nullptr);
    CPlacedPairs placed(atlas, *this);
    if (const CCorrespondence* c = atlas.GetActiveCorrespondence())
        CollectPointPairs(atlas, *this, *c, placed);
    m_atlas.GetPlacedPairs() = placed.Sorted();

    // The warp gives two entries per point of nested, and atlas looks them up by its own point
    // indices, so both must number their points alike. When the warp fails, the placed pairs stay
    // stored and no primitives are added.
    const CLandmarkData* nested = m_atlas.GetAtlasData();
    CSimplePointSet carried;
    if (!nested || !nested->CarryAtlasPoints(*this, m_atlas.GetPlacedPairs(), m_atlas.GetScale(), carried))
        return;
    std::vector<CAtlasPair> floating;
    atlas.CarryUnpairedPrimitives(*this, carried, floating);
    m_atlas.GetFloatingPairs() = std::move(floating);
}

// Moves the point's pair from the floating to the placed list and, with reproject, refits the warp
// and moves the points still floating. A point that does not float changes neither list, yet the
// refit still runs.
void CLandmarkData::PlaceFloatingPoint(int point, bool reproject)
{
    std::vector<CAtlasPair>& floating = m_atlas.GetFloatingPairs();
    // Placing the last floating point empties the list but keeps the link; the next call clears it
    // here.
    if (!m_atlas.HasAtlas() || floating.empty())
    {
        m_atlas.Clear();
        return;
    }
    auto onPoint = std::find_if(floating.begin(), floating.end(),
                                [point](const CAtlasPair& pair) { return pair.ownPoint == point; });
    if (onPoint != floating.end())
    {
        // The pair is copied before erase(), which invalidates onPoint.
        m_atlas.GetPlacedPairs().push_back(*onPoint);
        floating.erase(onPoint);
    }
    const CLandmarkData* atlas = m_atlas.GetAtlasData();
    if (!reproject || !atlas)
        return;
    CSimplePointSet carried;
    if (!atlas->CarryAtlasPoints(*this, m_atlas.GetPlacedPairs(), m_atlas.GetScale(), carried))
        return;
    const std::vector<CAtlasPair> stillFloating = floating;
    for (const CAtlasPair& pair : stillFloating)
    {
        // Atlas point 7 has its position in entry 14 and its handle in entry 15.
        const int position = 2 * pair.atlasPoint, handle = position + 1;
        if (!IsValidPoint(pair.ownPoint) || m_points[static_cast<std::size_t>(pair.ownPoint)].missing ||
            pair.atlasPoint < 0 || handle >= carried.GetCount() || carried.IsMissing(position) ||
            carried.IsMissing(handle))
            continue;
        CLandmarkPoint record;
        record.position = *carried.GetPoint(position);
        // The handle started one scale length along the normal and went through the same warp, so
        // the difference gives the carried direction; its length is not brought back to 1.
        record.normal = *carried.GetPoint(handle) - record.position;
        record.selected = true;
        SetPointRecord(pair.ownPoint, record);
    }
}
