/*
 * Edits the landmark primitives of CLandmarkData: adds and reorders them, turns or mirrors them,
 * and sets their names, flags and sampling counts. An index is a position in a list, not a lasting
 * identity: adding fills an incomplete slot before the list grows, and moves swap two entries.
 * Correspondence pairs depend on that position and, for curves and patches, on the direction of
 * the points, so reordering or reorienting such a primitive drops the pairs of those touched.
 * Edits of geometry or sampling raise m_revision and set m_modified, while changes to the lists
 * set m_structureChanged.
 */
#include "landmarks/CLandmarkData.h"

#include "landmarks/ConvertLength.h"
#include "landmarks/EvaluatePatchPoint.h"
#include "landmarks/OrientPatchGrid.h"

#include <utility>

namespace
{
// Puts primitive into the first empty slot of list, else appends it; answers its index.
template <typename T> int Place(std::vector<T>& list, const T& primitive)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // Reusing an incomplete slot leaves the indices of the other entries as they were, so
        // whatever refers to them by index stays right.
        if (!list[i].IsComplete())
        {
            list[i] = primitive;
            return static_cast<int>(i);
        }
    }
    list.push_back(primitive);
    return static_cast<int>(list.size()) - 1;
}

bool IsSlot(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

// The neighbour of index for a move, or -1 when the move leaves the list.
int MoveTarget(int index, bool up, std::size_t count)
{
    // With 3 entries, moving index 0 up gives target -1 and moving index 2 down gives 3; both end
    // as -1, which the swap methods then reject as no slot.
    const int target = up ? index - 1 : index + 1;
    return IsSlot(index, count) && IsSlot(target, count) ? target : -1;
}

template <typename T> void SetNameIfInside(std::vector<T>& list, int index, const std::string& name)
{
    if (IsSlot(index, list.size()))
        list[static_cast<std::size_t>(index)].SetName(name);
}
} // namespace

// A point is held by one single landmark at most: adding it again answers the existing index and
// leaves the revision and change flags alone.
int CLandmarkData::AddSinglePoint(int point)
{
    for (std::size_t i = 0; i < m_singlePoints.size(); ++i)
    {
        if (m_singlePoints[i].GetPointIndex() == point)
            return static_cast<int>(i);
    }
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_singlePoints, CSingleLandmarkPoint(point));
}

int CLandmarkData::AddCurve(int endA, int middle, int endB)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_curves, CCurve(endA, middle, endB));
}

int CLandmarkData::AddPatch(const CPatch::CIndexGrid& points)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_patches, CPatch(points));
}

int CLandmarkData::AddEmptyFlexiblePatch()
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_flexiblePatches, CFlexiblePatch());
}

// Turns nine patch points into a full flexible grid: the nine become set control cells, and the
// other cells get points evaluated on the patch surface. Answers -1, with nothing changed, when no
// control grid can be built.
int CLandmarkData::AddFlexiblePatch(const CPatch::CIndexGrid& points)
{
    CPatchControlGrid grid;
    if (!CPatch(points).BuildControlGrid(m_points, false, 0, grid))
        return -1;
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    CFlexiblePatch patch;
    const int rows = patch.GetRows(), columns = patch.GetColumns();
    // First, middle and last line of the grid; 5 rows give 0, 2 and 4.
    const int rowOf[3] = {0, rows / 2, rows - 1};
    const int columnOf[3] = {0, columns / 2, columns - 1};
    for (int k = 0; k < 9; ++k)
    {
        // The nine points run down each column in turn: k = 5 lands in the last row (5 % 3 = 2) of
        // the middle column (5 / 3 = 1).
        patch.SetPointIndex(rowOf[k % 3], columnOf[k / 3], points[static_cast<std::size_t>(k)]);
        patch.SetCellSet(rowOf[k % 3], columnOf[k / 3], true);
    }
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            if (patch.IsControlCell(column, row))
                continue;
            // The cell's place becomes a surface parameter from 0 to 1; with 5 columns, column 1
            // gives u = 0.25 and column 4 gives u = 1.
            const float u = static_cast<float>(column) / static_cast<float>(columns - 1);
            const float v = static_cast<float>(row) / static_cast<float>(rows - 1);
            const Toolbox::CRay<float> surface = EvaluatePatchPoint(u, v, grid);
            CLandmarkPoint record;
            record.position = surface.origin;
            // The surface ray's direction is opposite to the normal a landmark point stores, hence
            // the sign.
            record.normal = -surface.direction;
            patch.SetPointIndex(row, column, FindOrAddPoint(record, 0.0f));
        }
    }
    return Place(m_flexiblePatches, patch);
}

// Copies a ready grid, with its name and set flags, into a local patch first. An empty grid, a
// refused size or one invalid point therefore answers -1 before the lists or the revision are
// touched.
int CLandmarkData::AddFlexiblePatchCells(const CFlexiblePatch& cells)
{
    const int rows = cells.GetRows(), columns = cells.GetColumns();
    if (rows == 0 || columns == 0)
        return -1;
    CFlexiblePatch patch;
    // SetSize takes columns before rows, while the cell accessors below take the row first.
    if (!patch.SetSize(columns, rows))
        return -1;
    patch.SetName(cells.GetName());
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const int point = cells.GetPointIndex(row, column);
            if (!IsValidPoint(point))
                return -1;
            patch.SetPointIndex(row, column, point);
            patch.SetCellSet(row, column, cells.IsCellSet(row, column));
        }
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_flexiblePatches, patch);
}

int CLandmarkData::AddDimension(int a, int b)
{
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    return Place(m_dimensions, CDimension(a, b));
}

// Called after a swap, when pairs stored under i and j would name the wrong primitive. Dimensions
// have no branch here, and SwapDimensions does not call it.
void CLandmarkData::RemovePairsOfBoth(int kind, int i, int j)
{
    for (int index : {i, j})
    {
        if (kind == kKindSinglePoint)
            RemoveSinglePointPairs(index);
        else if (kind == kKindCurve)
            RemoveCurvePairs(index);
        else if (kind == kKindPatch)
            RemovePatchPairs(index);
        else if (kind == kKindFlexiblePatch)
            RemoveFlexiblePatchPairs(index);
    }
}

bool CLandmarkData::MoveSinglePoint(int index, bool up)
{
    return SwapSinglePoints(index, MoveTarget(index, up, m_singlePoints.size()));
}

bool CLandmarkData::MoveCurve(int index, bool up)
{
    return SwapCurves(index, MoveTarget(index, up, m_curves.size()));
}

bool CLandmarkData::MovePatch(int index, bool up)
{
    return SwapPatches(index, MoveTarget(index, up, m_patches.size()));
}

bool CLandmarkData::MoveFlexiblePatch(int index, bool up)
{
    const int target = MoveTarget(index, up, m_flexiblePatches.size());
    // A target that is not negative also proves index valid, since MoveTarget checks both, so the
    // swap needs no further test.
    if (target < 0)
        return false;
    m_structureChanged = true;
    std::swap(m_flexiblePatches[static_cast<std::size_t>(index)],
              m_flexiblePatches[static_cast<std::size_t>(target)]);
    RemovePairsOfBoth(kKindFlexiblePatch, index, target);
    return true;
}

bool CLandmarkData::MoveDimension(int index, bool up)
{
    return SwapDimensions(index, MoveTarget(index, up, m_dimensions.size()));
}

bool CLandmarkData::SwapSinglePoints(int i, int j)
{
    // This also catches the -1 that MoveTarget answers at either end of the list, so a move that
    // cannot be made returns false without dropping pairs.
    if (!IsSlot(i, m_singlePoints.size()) || !IsSlot(j, m_singlePoints.size()) || i == j)
        return false;
    m_structureChanged = true;
    std::swap(m_singlePoints[static_cast<std::size_t>(i)], m_singlePoints[static_cast<std::size_t>(j)]);
    RemovePairsOfBoth(kKindSinglePoint, i, j);
    return true;
}

bool CLandmarkData::SwapCurves(int i, int j)
{
    if (!IsSlot(i, m_curves.size()) || !IsSlot(j, m_curves.size()) || i == j)
        return false;
    m_structureChanged = true;
    std::swap(m_curves[static_cast<std::size_t>(i)], m_curves[static_cast<std::size_t>(j)]);
    RemovePairsOfBoth(kKindCurve, i, j);
    return true;
}

bool CLandmarkData::SwapPatches(int i, int j)
{
    if (!IsSlot(i, m_patches.size()) || !IsSlot(j, m_patches.size()) || i == j)
        return false;
    m_structureChanged = true;
    std::swap(m_patches[static_cast<std::size_t>(i)], m_patches[static_cast<std::size_t>(j)]);
    RemovePairsOfBoth(kKindPatch, i, j);
    return true;
}

bool CLandmarkData::SwapDimensions(int i, int j)
{
    if (!IsSlot(i, m_dimensions.size()) || !IsSlot(j, m_dimensions.size()) || i == j)
        return false;
    m_structureChanged = true;
    std::swap(m_dimensions[static_cast<std::size_t>(i)], m_dimensions[static_cast<std::size_t>(j)]);
    return true;
}

// Keeps measured dimensions in one unit: storing a length in a real unit converts the complete,
// measured ones to it as well. Storing it with kUnitsNone leaves the others as they are.
void CLandmarkData::SetDimensionMeasurement(int index, float length, int units)
{
    if (!IsSlot(index, m_dimensions.size()))
        return;
    m_dimensions[static_cast<std::size_t>(index)].SetMeasurement(length, units);
    if (units == CDimension::kUnitsNone)
        return;
    for (CDimension& dimension : m_dimensions)
    {
        // Length and unit must change together; setting the unit alone would change the size that
        // the dimension states.
        if (dimension.IsComplete() && dimension.HasMeasurement())
            dimension.SetMeasurement(ConvertLength(dimension.GetLength(), dimension.GetUnits(), units),
                                     units);
    }
}

void CLandmarkData::FlipPatch(int index)
{
    if (!IsSlot(index, m_patches.size()))
        return;
    CPatch& patch = m_patches[static_cast<std::size_t>(index)];
    // Mirrored with no quarter turn. The pairs go afterwards because a patch pair stores a flip
    // and a rotation relative to the old grid.
    patch.SetPointIndices(patch.GetOrientedPointIndices(true, 0));
    ++m_revision;
    m_modified = true;
    RemovePatchPairs(index);
}

void CLandmarkData::RotatePatch(int index, bool direction)
{
    if (!IsSlot(index, m_patches.size()))
        return;
    CPatch& patch = m_patches[static_cast<std::size_t>(index)];
    // Three quarter turns one way equal one turn the other way, so a call with true followed by
    // one with false restores the grid (1 + 3 = 4 turns).
    patch.SetPointIndices(patch.GetOrientedPointIndices(false, direction ? 1 : 3));
    ++m_revision;
    m_modified = true;
    RemovePatchPairs(index);
}

void CLandmarkData::FlipCurve(int index)
{
    if (!IsSlot(index, m_curves.size()))
        return;
    CCurve& curve = m_curves[static_cast<std::size_t>(index)];
    // The ends change places and the middle point stays. A curve pair records whether it is
    // reversed, so the old pairs no longer fit.
    curve.SetPointIndices(curve.GetPointIndex(2), curve.GetPointIndex(1), curve.GetPointIndex(0));
    ++m_revision;
    m_modified = true;
    RemoveCurvePairs(index);
}

void CLandmarkData::SetBasePlaneOrder(const std::array<int, 4>& order)
{
    ++m_revision;
    m_modified = true;
    // Clearing all four corners first makes the UsesPoint test below see just the corners placed
    // by this call. Without it, a mere reordering of the present points would be refused as
    // duplicates.
    for (int k = 0; k < 4; ++k)
        m_basePlane.SetPointIndex(k, -1);
    for (int k = 0; k < 4; ++k)
    {
        const int point = order[static_cast<std::size_t>(k)];
        // A point that repeats leaves its later corner empty: {5, 5, 7, 8} is stored as {5, -1, 7,
        // 8}. The value -1 may occur any number of times.
        if (point == -1 || !m_basePlane.UsesPoint(point))
            m_basePlane.SetPointIndex(k, point);
    }
}

void CLandmarkData::FlipBasePlane()
{
    const std::array<int, 4>& p = m_basePlane.GetPointIndices();
    // The new order is built as a separate array before the call, so clearing the corners there
    // cannot spoil the values read through p.
    SetBasePlaneOrder({p[1], p[0], p[3], p[2]});
}

void CLandmarkData::RotateBasePlane(bool direction)
{
    const std::array<int, 4>& p = m_basePlane.GetPointIndices();
    // The two orders undo each other: {10, 11, 12, 13} becomes {11, 13, 10, 12} with true, and
    // false turns that back.
    if (direction)
        SetBasePlaneOrder({p[1], p[3], p[0], p[2]});
    else
        SetBasePlaneOrder({p[2], p[0], p[3], p[1]});
}

// Sets one corner, or empties it when point is -1. A point already at another corner is refused so
// that no corner repeats it; setting the same point at its own corner again succeeds.
bool CLandmarkData::SetBasePlanePoint(int k, int point)
{
    if (k < 0 || k >= 4 || (point != -1 && !IsValidPoint(point)))
        return false;
    if (point != -1 && m_basePlane.UsesPoint(point) && m_basePlane.GetPointIndex(k) != point)
        return false;
    m_basePlane.SetPointIndex(k, point);
    ++m_revision;
    m_modified = true;
    return true;
}

void CLandmarkData::SetSinglePointName(int index, const std::string& name)
{
    // An index outside the list is ignored, and a rename does not raise the revision.
    SetNameIfInside(m_singlePoints, index, name);
}

void CLandmarkData::SetCurveName(int index, const std::string& name)
{
    SetNameIfInside(m_curves, index, name);
}

void CLandmarkData::SetPatchName(int index, const std::string& name)
{
    SetNameIfInside(m_patches, index, name);
}

void CLandmarkData::SelectSinglePoint(int index)
{
    // GetPrimitive answers null when there is no such primitive, which makes a bad index a silent
    // no-op here and in the setters below.
    if (CLandmarkElement* e = GetPrimitive(kKindSinglePoint, index))
        e->SetSelected(true);
}

void CLandmarkData::SelectCurve(int index)
{
    if (CLandmarkElement* e = GetPrimitive(kKindCurve, index))
        e->SetSelected(true);
}

void CLandmarkData::SelectPatch(int index)
{
    if (CLandmarkElement* e = GetPrimitive(kKindPatch, index))
        e->SetSelected(true);
}

void CLandmarkData::SetSinglePointAutoApply(int index, bool value)
{
    if (CLandmarkElement* e = GetPrimitive(kKindSinglePoint, index))
        e->SetAutoApply(value);
}

void CLandmarkData::SetCurveAutoApply(int index, bool value)
{
    if (CLandmarkElement* e = GetPrimitive(kKindCurve, index))
        e->SetAutoApply(value);
}

void CLandmarkData::SetPatchAutoApply(int index, bool value)
{
    if (CLandmarkElement* e = GetPrimitive(kKindPatch, index))
        e->SetAutoApply(value);
}

void CLandmarkData::SetFlexiblePatchAutoApply(int index, bool value)
{
    if (CLandmarkElement* e = GetPrimitive(kKindFlexiblePatch, index))
        e->SetAutoApply(value);
}

void CLandmarkData::SetCurveSemiLandmarkCount(int index, int count)
{
    if (!IsSlot(index, m_curves.size()))
        return;
    // Sampling counts as an edit of the data, so the revision rises, but the list keeps its
    // entries and m_structureChanged is left alone.
    ++m_revision;
    m_modified = true;
    m_curves[static_cast<std::size_t>(index)].SetSemiLandmarkCount(count);
}

void CLandmarkData::SetPatchDensity(int index, int u, int v)
{
    if (!IsSlot(index, m_patches.size()))
        return;
    ++m_revision;
    m_modified = true;
    m_patches[static_cast<std::size_t>(index)].SetDensity(u, v);
}
