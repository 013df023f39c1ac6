// CLandmarkData: the relaxation of unset flexible-patch points, and moving a point as the user does.

#include "landmarks/CLandmarkData.h"

#include "landmarks/AccumulateOrientedDirection.h"
#include "landmarks/ComputeWindowForces.h"
#include "landmarks/FitLineCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
using Vec = Toolbox::CVector<float>;
using Ray = Toolbox::CRay<float>;

// A step stops once no point moved farther than this.
constexpr float kSettled = 1e-6f;

// The working arrays of one relaxation step, one entry per landmark point.
struct CRelaxation
{
    const std::vector<CLandmarkPoint>& points;
    const std::set<int>& unset;
    std::vector<Ray> frames;
    std::vector<Vec> displacement;
    std::vector<int> contributions;

    bool IsPoint(int p) const { return p >= 0 && p < static_cast<int>(points.size()); }
    bool IsUnset(int p) const { return unset.count(p) > 0; }
    // A contribution that is not finite (a degenerate window or line) is left out.
    void Add(int p, const Vec& v)
    {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return;
        displacement[static_cast<std::size_t>(p)] += v;
        ++contributions[static_cast<std::size_t>(p)];
    }
};

// Adds the normal of every grid quad's corner triangles to its corner points' oriented sums.
void AccumulateQuadNormals(const CFlexiblePatch& patch, const std::vector<CLandmarkPoint>& points,
                           std::vector<Vec>& sums, std::vector<int>& counts)
{
    const int size = static_cast<int>(points.size());
    for (int r = 0; r + 1 < patch.GetRows(); ++r)
    {
        for (int c = 0; c + 1 < patch.GetColumns(); ++c)
        {
            const int cell[4] = {patch.GetPointIndex(r, c), patch.GetPointIndex(r, c + 1),
                                 patch.GetPointIndex(r + 1, c + 1), patch.GetPointIndex(r + 1, c)};
            if (std::any_of(cell, cell + 4, [size](int p) { return p < 0 || p >= size; }))
                continue;
            for (int k = 0; k < 4; ++k)
            {
                const int x = cell[k], next = cell[(k + 1) % 4], previous = cell[(k + 3) % 4];
                Vec normal;
                normal.SetTriangleNormal(points[x].position, points[next].position,
                                         points[previous].position);
                AccumulateOrientedDirection(sums[x], counts[x], normal);
            }
        }
    }
}

// Frames of every point: its position and, for an unset point, the mean of its quad normals (the sum when
// it has one), for any other point its stored normal.
std::vector<Ray> ComputeFrames(const std::vector<CFlexiblePatch>& patches, CRelaxation& work)
{
    const std::size_t n = work.points.size();
    std::vector<Vec> sums(n);
    std::vector<int> counts(n, 0);
    for (const CFlexiblePatch& patch : patches)
    {
        if (patch.IsComplete())
            AccumulateQuadNormals(patch, work.points, sums, counts);
    }
    std::vector<Ray> frames(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        Vec normal = work.points[i].normal;
        if (work.IsUnset(static_cast<int>(i)))
            normal = counts[i] > 1 ? sums[i] / static_cast<float>(counts[i]) : sums[i];
        frames[i] = Ray(work.points[i].position, normal);
    }
    return frames;
}

// Adds the window forces of every interior 3 x 3 window to the window's unset points.
void AddWindowForces(const CFlexiblePatch& patch, CRelaxation& work)
{
    CTwoDimensionalArrayNoInit<Ray> rays;
    CTwoDimensionalArrayNoInit<bool> placed;
    rays.Allocate(3, 3);
    placed.Allocate(3, 3);
    for (int r = 1; r + 1 < patch.GetRows(); ++r)
    {
        for (int c = 1; c + 1 < patch.GetColumns(); ++c)
        {
            bool usable = true;
            for (int i = 0; i < 3 && usable; ++i)
            {
                for (int j = 0; j < 3 && usable; ++j)
                {
                    const int p = patch.GetPointIndex(r - 1 + i, c - 1 + j);
                    usable = work.IsPoint(p);
                    if (usable)
                    {
                        rays.At(i, j) = work.frames[static_cast<std::size_t>(p)];
                        placed.At(i, j) = !work.IsUnset(p);
                    }
                }
            }
            if (!usable)
                continue;
            const CTwoDimensionalArrayNoInit<Vec> forces = ComputeWindowForces(rays, placed);
            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                {
                    const int p = patch.GetPointIndex(r - 1 + i, c - 1 + j);
                    if (work.IsUnset(p))
                        work.Add(p, forces.At(i, j));
                }
            }
        }
    }
}

// Fits a curve through the set points of one grid line (at parameters k / (length - 1)) when there are at
// least three, and pulls every unset interior point of the line towards the curve.
void AddLineCurveOffsets(const std::vector<int>& line, CRelaxation& work)
{
    const int length = static_cast<int>(line.size());
    if (length < 3)
        return;
    const float last = static_cast<float>(length - 1);
    std::vector<Toolbox::CPoint<float>> setPoints;
    std::vector<float> parameters;
    for (int k = 0; k < length; ++k)
    {
        const int p = line[static_cast<std::size_t>(k)];
        if (work.IsPoint(p) && !work.IsUnset(p))
        {
            setPoints.push_back(work.frames[static_cast<std::size_t>(p)].origin);
            parameters.push_back(static_cast<float>(k) / last);
        }
    }
    CPiecewiseCubicCurve curve;
    if (setPoints.size() < 3 || !FitLineCurve(setPoints, parameters, curve))
        return;
    for (int k = 1; k + 1 < length; ++k)
    {
        const int p = line[static_cast<std::size_t>(k)];
        if (work.IsPoint(p) && work.IsUnset(p))
            work.Add(p, curve.Evaluate(static_cast<float>(k) / last) -
                            work.frames[static_cast<std::size_t>(p)].origin);
    }
}

void AddGridLineOffsets(const CFlexiblePatch& patch, CRelaxation& work)
{
    std::vector<int> line;
    for (int c = 0; c < patch.GetColumns(); ++c)
    {
        line.clear();
        for (int r = 0; r < patch.GetRows(); ++r)
            line.push_back(patch.GetPointIndex(r, c));
        AddLineCurveOffsets(line, work);
    }
    for (int r = 0; r < patch.GetRows(); ++r)
    {
        line.clear();
        for (int c = 0; c < patch.GetColumns(); ++c)
            line.push_back(patch.GetPointIndex(r, c));
        AddLineCurveOffsets(line, work);
    }
}

// The number of cells of complete patches that hold each point: one for a point of a regular grid, more
// where points were joined or a degenerate grid made cells coincide.
std::vector<int> CountHoldingCells(const std::vector<CFlexiblePatch>& patches, const CRelaxation& work)
{
    std::vector<int> cells(work.points.size(), 0);
    for (const CFlexiblePatch& patch : patches)
    {
        if (!patch.IsComplete())
            continue;
        for (int r = 0; r < patch.GetRows(); ++r)
        {
            for (int c = 0; c < patch.GetColumns(); ++c)
            {
                if (const int p = patch.GetPointIndex(r, c); work.IsPoint(p))
                    ++cells[static_cast<std::size_t>(p)];
            }
        }
    }
    return cells;
}
} // namespace

bool CLandmarkData::UpdateFlexiblePatches()
{
    CollectUnsetFlexiblePoints();
    if (!m_flexibleStateStale)
        return false;
    const std::size_t n = m_points.size();
    CRelaxation work{m_points, m_unsetFlexiblePoints, {}, std::vector<Vec>(n), std::vector<int>(n, 0)};
    work.frames = ComputeFrames(m_flexiblePatches, work);
    for (const CFlexiblePatch& patch : m_flexiblePatches)
    {
        if (!patch.IsComplete())
            continue;
        AddWindowForces(patch, work);
        AddGridLineOffsets(patch, work);
    }
    // A point held by k cells gets the pulls of all k, each meant to move it the whole way: summed they
    // overshoot k-fold and the point flies off further at every step. It moves by their mean per cell
    // instead, which for a point of one cell is the sum itself.
    const std::vector<int> cells = CountHoldingCells(m_flexiblePatches, work);
    std::vector<std::pair<std::size_t, Toolbox::CPoint<float>>> moves;
    float largest = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (work.contributions[i] == 0)
            continue;
        // The distance actually moved: far from the origin a sum below the spacing of floats moves nothing,
        // and must not keep the patch stale for ever.
        const Toolbox::CPoint<float> before = m_points[i].position;
        const Toolbox::CPoint<float> after =
            before + work.displacement[i] / static_cast<float>(std::max(1, cells[i]));
        // Points stored far out can step past the range of floats: such a step is not taken, so no point
        // ever gets a coordinate the stored landmarks could not hold.
        if (!std::isfinite(after.x) || !std::isfinite(after.y) || !std::isfinite(after.z))
            continue;
        moves.emplace_back(i, after);
        largest = std::max(largest, after.Distance(before));
    }
    // A step that moves no point farther than the settled distance finds the patch settled where it is and
    // is not taken: a settled patch read back from the project keeps the positions stored, so that loading
    // it changes nothing a save would write.
    m_flexibleStateStale = largest > kSettled;
    if (m_flexibleStateStale)
        for (const auto& [i, after] : moves)
            m_points[i].position = after;
    return m_flexibleStateStale;
}

void CLandmarkData::SetPoint(int point, const CLandmarkPoint& record, bool reproject)
{
    SetPointRecord(point, record);
    PlaceFloatingPoint(point, reproject);
    for (CFlexiblePatch& patch : m_flexiblePatches)
    {
        if (!patch.IsComplete() || !patch.UsesPoint(point))
            continue;
        for (int r = 0; r < patch.GetRows(); ++r)
        {
            for (int c = 0; c < patch.GetColumns(); ++c)
            {
                if (patch.GetPointIndex(r, c) != point || patch.IsCellSet(r, c))
                    continue;
                patch.SetCellSet(r, c, true);
                m_structureChanged = true;
            }
        }
    }
}
