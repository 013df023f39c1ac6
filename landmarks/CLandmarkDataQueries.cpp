/*
 * Answers questions about points and primitives by searching the lists in order, so where several
 * entries match, the first one counts. Most getters return false or a default when an index is bad
 * or data is incomplete. Two results are cached: the bounds, tied to m_revision, and the set of
 * unset flexible patch points, tied to m_structureChanged. Code that edits points or cells has to
 * raise these, or old results will be returned.
 */
#include "landmarks/CLandmarkData.h"

#include <algorithm>
#include <limits>

namespace
{
bool IsSlot(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// A null list admits all indices, an empty one none.
bool IsListed(const std::vector<int>* list, int index)
{
    return !list || std::find(list->begin(), list->end(), index) != list->end();
}

// The first primitive of list that uses point and that the selection list (null: all) names.
template <typename T> int FindUser(const std::vector<T>& list, int point, const std::vector<int>* listed)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].UsesPoint(point) && IsListed(listed, static_cast<int>(i)))
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

// Returns the first point in list order within distance, which need not be the nearest. Missing
// points are passed over.
int CLandmarkData::FindPoint(const Toolbox::CPoint<float>& position, float distance) const
{
    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
        if (!m_points[i].missing && m_points[i].position.Distance(position) <= distance)
            return static_cast<int>(i);
    }
    return -1;
}

// Reports the first user of the point, trying single points, curves, patches, flexible patches and
// dimensions in that order. A selection narrows the first four kinds but not dimensions. On
// failure index and kind keep their values.
bool CLandmarkData::FindPrimitiveUsingPoint(int point, int& index, int& kind,
                                            const CPrimitiveSelection* selection) const
{
    struct CSearch
    {
        int kind;
        int found;
    };
    const CSearch searches[] = {
        {kKindSinglePoint, FindUser(m_singlePoints, point, selection ? &selection->singlePoints : nullptr)},
        {kKindCurve, FindUser(m_curves, point, selection ? &selection->curves : nullptr)},
        {kKindPatch, FindUser(m_patches, point, selection ? &selection->patches : nullptr)},
        {kKindFlexiblePatch, FindUser(m_flexiblePatches, point, selection ? &selection->flexiblePatches : nullptr)},
        {kKindDimension, FindUser(m_dimensions, point, nullptr)}};
    for (const CSearch& search : searches)
    {
        if (search.found >= 0)
        {
            index = search.found;
            kind = search.kind;
            return true;
        }
    }
    return false;
}

const CLandmarkElement* CLandmarkData::GetPrimitiveUsingPoint(int point) const
{
    int index = -1, kind = 0;
    if (!FindPrimitiveUsingPoint(point, index, kind))
        return nullptr;
    return GetPrimitive(kind, index);
}

// Compares with the first user found, not with all of them. For a point shared by curves 0 and 2
// and no single point, it is true for curve 0 and false for curve 2, unless a selection leaves out
// curve 0.
bool CLandmarkData::IsPointUsedBy(int point, int index, int kind, const CPrimitiveSelection* selection) const
{
    int foundIndex = -1, foundKind = 0;
    return FindPrimitiveUsingPoint(point, foundIndex, foundKind, selection) && foundIndex == index &&
           foundKind == kind;
}

// Holds minimum and maximum for each axis in turn, computed again only when m_revision has moved
// on. Missing points do not count.
std::array<float, 6> CLandmarkData::GetBounds() const
{
    if (m_boundsRevision == m_revision)
        return m_bounds;
    m_bounds = {-1, 1, -1, 1, -1, 1};
    constexpr float kHuge = std::numeric_limits<float>::max();
    // Starts inside out, so the first point sets both limits: x values 2 and 5 give bounds[0] = 2
    // and bounds[1] = 5.
    std::array<float, 6> bounds = {kHuge, -kHuge, kHuge, -kHuge, kHuge, -kHuge};
    bool any = false;
    for (const CLandmarkPoint& point : m_points)
    {
        if (point.missing)
            continue;
        any = true;
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds[2 * axis] = std::min(bounds[2 * axis], point.position[axis]);
            bounds[2 * axis + 1] = std::max(bounds[2 * axis + 1], point.position[axis]);
        }
    }
    // With no point present the default box from -1 to 1 is returned, and the revision is not
    // noted, so the next call looks again.
    if (any)
    {
        m_bounds = bounds;
        m_boundsRevision = m_revision;
    }
    return m_bounds;
}

bool CLandmarkData::GetDimensionEndPoints(int index, Toolbox::CPoint<float>& a, Toolbox::CPoint<float>& b) const
{
    if (!IsSlot(index, m_dimensions.size()))
        return false;
    const CDimension& dimension = m_dimensions[static_cast<std::size_t>(index)];
    if (!IsValidPoint(dimension.GetPointA()) || !IsValidPoint(dimension.GetPointB()))
        return false;
    a = m_points[static_cast<std::size_t>(dimension.GetPointA())].position;
    b = m_points[static_cast<std::size_t>(dimension.GetPointB())].position;
    return true;
}

// The mean ratio of measured length to distance between the points, or 1 if no dimension
// qualifies. Lengths 10 over 5 and 9 over 3 give (2 + 3) / 2 = 2.5.
float CLandmarkData::GetCalibrationFactor() const
{
    double sum = 0;
    int count = 0;
    for (int i = 0; i < GetNumberOfDimensions(); ++i)
    {
        const CDimension& dimension = m_dimensions[static_cast<std::size_t>(i)];
        Toolbox::CPoint<float> a, b;
        if (!dimension.HasMeasurement() || !GetDimensionEndPoints(i, a, b))
            continue;
        // Two coincident points give no scale; they are skipped rather than divided by.
        const float distance = a.Distance(b);
        // Written as a negation so that a NaN distance is skipped as well.
        if (!(distance > 0))
            continue;
        sum += dimension.GetLength() / distance;
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 1.0f;
}

int CLandmarkData::GetDimensionUnits() const
{
    for (const CDimension& dimension : m_dimensions)
    {
        if (dimension.IsComplete() && dimension.HasMeasurement())
            return dimension.GetUnits();
    }
    return CDimension::kUnitsCentimetres;
}

bool CLandmarkData::GetCurvePoints(int index, Toolbox::CRay<float>& start, Toolbox::CRay<float>& middle,
                                   Toolbox::CRay<float>& end) const
{
    if (!IsSlot(index, m_curves.size()))
        return false;
    const CCurve& curve = m_curves[static_cast<std::size_t>(index)];
    // Collected locally first, so the caller's rays change only if all three points are valid. The
    // directions run against the point normals.
    Toolbox::CRay<float> rays[3];
    for (int k = 0; k < 3; ++k)
    {
        if (!IsValidPoint(curve.GetPointIndex(k)))
            return false;
        const CLandmarkPoint& point = m_points[static_cast<std::size_t>(curve.GetPointIndex(k))];
        rays[k] = Toolbox::CRay<float>(point.position, -point.normal);
    }
    start = rays[0];
    middle = rays[1];
    end = rays[2];
    return true;
}

bool CLandmarkData::GetPatchControlGrid(int index, CPatchControlGrid& grid, bool flip, int rotation) const
{
    return IsSlot(index, m_patches.size()) &&
           m_patches[static_cast<std::size_t>(index)].BuildControlGrid(m_points, flip, rotation, grid);
}

bool CLandmarkData::GetPatchPointIndices(int index, CPatch::CIndexGrid& points, bool flip, int rotation) const
{
    if (!IsSlot(index, m_patches.size()) || !m_patches[static_cast<std::size_t>(index)].IsComplete())
        return false;
    points = m_patches[static_cast<std::size_t>(index)].GetOrientedPointIndices(flip, rotation);
    return true;
}

// Takes the set flag off the cells that hold the point in complete flexible patches, leaving
// control cells alone. Returns whether a flag was changed.
bool CLandmarkData::ClearFlexiblePatchCellFlag(int point)
{
    bool cleared = false;
    for (CFlexiblePatch& patch : m_flexiblePatches)
    {
        if (!patch.IsComplete() || !patch.UsesPoint(point))
            continue;
        for (int row = 0; row < patch.GetRows(); ++row)
        {
            for (int column = 0; column < patch.GetColumns(); ++column)
            {
                if (patch.GetPointIndex(row, column) != point || patch.IsControlCell(column, row) ||
                    !patch.IsCellSet(row, column))
                    continue;
                patch.SetCellSet(row, column, false);
                cleared = true;
            }
        }
    }
    // Marking the primitives also raises m_structureChanged, which makes
    // CollectUnsetFlexiblePoints rebuild its set on the next call.
    if (cleared)
    {
        ++m_revision;
        m_modified = true;
        MarkPrimitivesUsingPoint(point);
    }
    return cleared;
}

// Rebuilds the set of points that no flexible patch cell marks as set. It does nothing while the
// structure is unchanged, and the flag is lowered only after the rebuild.
void CLandmarkData::CollectUnsetFlexiblePoints()
{
    if (!m_structureChanged)
        return;
    m_flexibleStateStale = true;
    m_unsetFlexiblePoints.clear();
    std::set<int> setPoints;
    for (const CFlexiblePatch& patch : m_flexiblePatches)
    {
        for (int row = 0; row < patch.GetRows(); ++row)
        {
            for (int column = 0; column < patch.GetColumns(); ++column)
            {
                const int p = patch.GetPointIndex(row, column);
                // One set cell outweighs unset ones, whatever the order. If point 7 is first met
                // unset it goes in; a later set cell takes it out and remembers it, so further
                // unset cells cannot bring it back.
                if (patch.IsCellSet(row, column))
                {
                    m_unsetFlexiblePoints.erase(p);
                    setPoints.insert(p);
                }
                else if (!setPoints.count(p))
                    m_unsetFlexiblePoints.insert(p);
            }
        }
    }
    m_structureChanged = false;
}

// Returns whether a flexible patch holds the point. The flags are combined with what the caller
// passes in and are not reset here, so they should start as false.
bool CLandmarkData::GetFlexiblePatchPointFlags(int point, bool& set, bool& control)
{
    CollectUnsetFlexiblePoints();
    bool used = false;
    for (const CFlexiblePatch& patch : m_flexiblePatches)
    {
        bool cellSet = false, cellControl = false;
        if (!patch.FindPointCell(point, cellSet, cellControl))
            continue;
        used = true;
        set = set || cellSet;
        control = control || cellControl;
    }
    return used;
}
