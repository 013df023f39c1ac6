/*
 * Stores points with their missing flags and computes centroids, boxes, weighted averages and
 * principal axes over the present ones. The basic operations work directly on m_points, while the
 * computations go through the virtual operations and so also serve a subclass with other storage.
 * Most of them build on each other: the centroid feeds the spread and the covariance, and
 * GetExtentsInFrame supplies both the axis-aligned box and the box along the principal axes.
 */
#include "toolbox/CSimplePointSet.h"

#include "toolbox/GeometryUtilities.h"
#include "toolbox/MathMatrixBase.h"
#include "toolbox/SelectPrincipalAxes.h"
#include "toolbox/SymmetricEigen.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace
{

using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;

// Coordinate of w along a, in units of a's length.
float CoordinateAlong(const Vector& w, const Vector& a)
{
    // For a = (2, 0, 0) and w = (3, 0, 0) this is 6 / 4 = 1.5, that is, one and a half lengths of
    // a.
    return w.Dot(a) / a.Dot(a);
}

// Widens box (min, max pairs per axis) to include the three coordinates; the first call of a box
// initialises it.
void GrowBox(const std::array<float, 3>& coordinates, bool first, std::array<float, 6>& box)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        float& low = box[2 * axis];
        float& high = box[2 * axis + 1];
        const float c = coordinates[axis];
        // The first point sets both ends, so the box's earlier contents never count as a point.
        if (first)
        {
            low = c;
            high = c;
            continue;
        }
        if (c < low)
            low = c;
        if (c > high)
            high = c;
    }
}

} // namespace

// During construction virtual calls resolve to this class's own versions, so the copy always lands
// in m_points, also when this is the base part of a subclass object.
CSimplePointSet::CSimplePointSet(const CSimplePointSet& other)
{
    CopyFrom(other);
}

CSimplePointSet& CSimplePointSet::operator=(const CSimplePointSet& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void CSimplePointSet::CopyFrom(const CSimplePointSet& other)
{
    Resize(other.GetCount());
    // A target that keeps its own count (a mesh view) takes only the indices both sets have.
    const int count = std::min(GetCount(), other.GetCount());
    for (int i = 0; i < count; ++i)
    {
        SetMissing(i, other.IsMissing(i));
        SetFlag(i, other.GetFlag(i));
        SetPoint(i, *other.GetPoint(i));
    }
}

// Measures against m_points, not GetCount(), so a subclass that keeps its points elsewhere has to
// override the operations that call this.
void CSimplePointSet::CheckIndex(int i) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_points.size())
        throw std::out_of_range("invalid vector<T> subscript");
}

void CSimplePointSet::Resize(int n)
{
    assert(n >= 0 && "a point count is not negative");
    // Where asserts are compiled out, a negative count empties the set.
    m_points.resize(static_cast<std::size_t>(std::max(n, 0)));
}

void CSimplePointSet::Reserve(int n)
{
    // A negative n would otherwise convert to a huge size and make reserve throw.
    if (n > 0)
        m_points.reserve(static_cast<std::size_t>(n));
}

void CSimplePointSet::AddPoint(const Point& point, bool missing, std::uint8_t flag)
{
    CSimplePointData data;
    data.missing = missing;
    data.flag = flag;
    data.point = point;
    m_points.push_back(data);
}

void CSimplePointSet::Clear()
{
    m_points.clear();
}

bool CSimplePointSet::IsMissing(int i) const
{
    CheckIndex(i);
    return m_points[i].missing;
}

void CSimplePointSet::SetMissing(int i, bool missing)
{
    CheckIndex(i);
    m_points[i].missing = missing;
}

std::uint8_t CSimplePointSet::GetFlag(int i) const
{
    CheckIndex(i);
    return m_points[i].flag;
}

void CSimplePointSet::SetFlag(int i, std::uint8_t flag)
{
    CheckIndex(i);
    m_points[i].flag = flag;
}

Point* CSimplePointSet::GetPoint(int i)
{
    if (i < 0)
        throw std::out_of_range("invalid vector<T> subscript");
    if (static_cast<std::size_t>(i) >= m_points.size())
        return nullptr;
    return &m_points[i].point;
}

const Point* CSimplePointSet::GetPoint(int i) const
{
    // The qualified name switches off virtual dispatch: this overload reads m_points even if a
    // subclass overrides the writable one. A subclass with its own storage must therefore override
    // both.
    return const_cast<CSimplePointSet*>(this)->CSimplePointSet::GetPoint(i);
}

void CSimplePointSet::SetPoint(int i, const Point& point)
{
    CheckIndex(i);
    m_points[i].point = point;
}

int CSimplePointSet::GetCount() const
{
    return static_cast<int>(m_points.size());
}

void CSimplePointSet::GetCentroidAndSpread(float& spread, Point& centroid) const
{
    // Must come first, since the deviations below are measured from it.
    GetCentroid(centroid);
    float sum = 0.0f;
    int present = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i))
            continue;
        sum += (*GetPoint(i) - centroid).SquaredLength();
        ++present;
    }
    // Points at x = 0 and x = 2 have centroid 1 and squared deviations 1 + 1, giving a spread of
    // 1.
    spread = present > 0 ? sum / static_cast<float>(present) : 0.0f;
}

void CSimplePointSet::ScaleAbout(float s, const Point& centre)
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i))
            continue;
        // With centre 1 and s = 0.5, a coordinate of 3 moves to 1 + 2 * 0.5 = 2.
        SetPoint(i, centre + (*GetPoint(i) - centre) * s);
    }
}

Point& CSimplePointSet::GetCentroid(Point& centroid) const
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int present = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i))
            continue;
        const Point& p = *GetPoint(i);
        x += p.x;
        y += p.y;
        z += p.z;
        ++present;
    }
    // Without this case the division below would be 0 / 0 and yield NaN coordinates.
    if (present == 0)
    {
        centroid = Point();
        return centroid;
    }
    const float n = static_cast<float>(present);
    centroid = Point(x / n, y / n, z / n);
    return centroid;
}

void CSimplePointSet::GetBounds(std::array<float, 6>& bounds) const
{
    // With the origin at zero and axes of length 1, the frame coordinates are simply x, y and z.
    GetExtentsInFrame(Point(), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1), bounds);
}

void CSimplePointSet::GetExtentsInFrame(const Point& origin, const Vector& axis1, const Vector& axis2,
                                        const Vector& axis3, std::array<float, 6>& extents) const
{
    const int count = GetCount();
    if (count == 0)
    {
        extents.fill(0.0f);
        return;
    }
    // Built apart from extents, which is how the caller's values survive when every point turns
    // out to be missing.
    std::array<float, 6> box{};
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i))
            continue;
        const Vector w = *GetPoint(i) - origin;
        // The box starts at the first present point, which need not be index 0, hence the test on
        // any instead of i.
        GrowBox({CoordinateAlong(w, axis1), CoordinateAlong(w, axis2), CoordinateAlong(w, axis3)}, !any, box);
        any = true;
    }
    if (any)
        extents = box;
}

float CSimplePointSet::GetSumOfDistances(const CSimplePointSet& other) const
{
    const int count = GetCount();
    // Points pair up by index, so sets of different counts have no meaningful distance.
    if (count == 0 || count != other.GetCount())
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i) || other.IsMissing(i))
            continue;
        sum += GetPoint(i)->Distance(*other.GetPoint(i));
    }
    return sum;
}

bool CSimplePointSet::SetWeightedAverage(const std::vector<const CSimplePointSet*>& sets,
                                         const std::vector<float>& weights)
{
    if (sets.empty() || weights.size() != sets.size())
        return false;
    // Has to precede the count check, which dereferences every pointer.
    if (std::any_of(sets.begin(), sets.end(), [](const CSimplePointSet* set) { return set == nullptr; }))
        return false;
    const int n = sets[0]->GetCount();
    for (const CSimplePointSet* set : sets)
    {
        if (set->GetCount() != n)
            return false;
    }

    // Summed first, so that this set may be one of the inputs.
    std::vector<Vector> sums(static_cast<std::size_t>(n));
    std::vector<float> weightSums(static_cast<std::size_t>(n), 0.0f);
    for (std::size_t j = 0; j < sets.size(); ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            if (sets[j]->IsMissing(i))
                continue;
            sums[i] += Vector(*sets[j]->GetPoint(i)) * weights[j];
            // Weights are summed per point because each point may be missing from different sets.
            // With weights 1 and 3 and x values 0 and 4 the result is 12 / 4 = 3; if the point is
            // missing from the first set, it is 12 / 3 = 4.
            weightSums[i] += weights[j];
        }
    }

    if (GetCount() != n)
    {
        // Resize alone would keep the surviving points together with their old flags; clearing
        // first makes every point start with clear flags.
        Clear();
        Resize(n);
    }
    for (int i = 0; i < n; ++i)
    {
        // Catches points missing from every set as well as weights that cancel, such as 1 and -1;
        // neither leaves a usable divisor.
        if (IsNearZero(weightSums[i]))
        {
            SetPoint(i, Point());
            SetMissing(i, true);
            continue;
        }
        SetPoint(i, Point(sums[i] / weightSums[i]));
    }
    return true;
}

bool CSimplePointSet::SetWeightedAverageOf(const std::vector<CSimplePointSet>& sets,
                                           const std::vector<float>& weights)
{
    // The pointers refer to the elements of sets and are used only during this call.
    std::vector<const CSimplePointSet*> pointers;
    pointers.reserve(sets.size());
    for (const CSimplePointSet& set : sets)
        pointers.push_back(&set);
    return SetWeightedAverage(pointers, weights);
}

void CSimplePointSet::ComputePrincipalAxes(Point& centre, Vector& axis1, Vector& axis2, Vector& axis3,
                                           std::array<float, 6>& extents) const
{
    // Every output gets its fallback value first, so the early returns below leave a complete
    // frame.
    centre = Point();
    axis1 = Vector(1, 0, 0);
    axis2 = Vector(0, 1, 0);
    axis3 = Vector(0, 0, 1);
    extents.fill(0.0f);
    if (GetCount() < 2)
        return;

    Point c;
    GetCentroid(c);
    // Sums of products of deviations: xx, xy, xz, yy, yz, zz.
    std::array<double, 6> sums{};
    int present = 0;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        if (IsMissing(i))
            continue;
        const Vector d = *GetPoint(i) - c;
        // The products are formed and summed in double, which limits the rounding error when many
        // points are added.
        sums[0] += double(d.x) * d.x;
        sums[1] += double(d.x) * d.y;
        sums[2] += double(d.x) * d.z;
        sums[3] += double(d.y) * d.y;
        sums[4] += double(d.y) * d.z;
        sums[5] += double(d.z) * d.z;
        ++present;
    }
    if (present <= 1)
        return;

    // At least two points are present here, so the divisor is 1 or more. For x values 0 and 2 the
    // deviations are -1 and 1, the sum is 2 and xx = 2 / 1 = 2.
    const double scale = 1.0 / (present - 1);
    const float xx = float(sums[0] * scale), xy = float(sums[1] * scale), xz = float(sums[2] * scale);
    const float yy = float(sums[3] * scale), yz = float(sums[4] * scale), zz = float(sums[5] * scale);
    // The six sums fill a symmetric matrix, so reading it by rows or by columns gives the same
    // covariance.
    const float values[9] = {xx, xy, xz, xy, yy, yz, xz, yz, zz};
    const MathMatrixBase<float> covariance(3, 3, values);
    MathMatrixBase<float> eigenvectors;
    MathMatrixBase<float> eigenvalues;
    SymmetricEigen(covariance, eigenvectors, eigenvalues);
    // Assigned only after the early returns, so a set with a single present point reports the
    // origin and not that point.
    centre = c;
    SelectPrincipalAxes(eigenvectors, eigenvalues, axis1, axis2, axis3);
    // Has to come last, as it measures along the axes just selected.
    GetExtentsInFrame(centre, axis1, axis2, axis3, extents);
}
