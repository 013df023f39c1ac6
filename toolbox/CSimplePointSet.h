#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointData.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>
#include <vector>

// An ordered list of 3-D points in which any point may be flagged missing; point i of one set corresponds
// to point i of another set of the same count. Every algorithm on point sets (centroids, fits, warps,
// sliding) reaches the points only through the virtual operations, so that a subclass can present other
// storage (CMeshPointSet presents a mesh's vertex array) and be read and moved by the same code.
//
// Arithmetic is single precision. Index checks: IsMissing, SetMissing, GetFlag, SetFlag and SetPoint throw
// std::out_of_range for an index outside 0..GetCount()-1; GetPoint throws for a negative index and yields
// null at or beyond the count. Positions returned by GetPoint stay valid until the count changes.
class CSimplePointSet
{
public:
    // An empty set.
    CSimplePointSet() = default;

    // Copies any point set through the virtual operations: Resize to other's count, then for every index
    // below both counts the missing flag, the second flag and the position. A CMeshPointSet source gives
    // its vertices, none missing, second flags 0.
    CSimplePointSet(const CSimplePointSet& other);

    // As the copy constructor, through this set's virtual operations (so a mesh view as the target takes
    // the positions into its mesh). Self-assignment does nothing.
    CSimplePointSet& operator=(const CSimplePointSet& other);

    virtual ~CSimplePointSet() = default;

    // ---- Virtual operations ----

    // Shrinking drops the points from n on; growing appends points at the origin with both flags clear.
    // In: n >= 0.
    virtual void Resize(int n);

    // Reserves room for n points; count and contents unchanged.
    virtual void Reserve(int n);

    // Appends one point with the two flags given.
    virtual void AddPoint(const Toolbox::CPoint<float>& point, bool missing, std::uint8_t flag);

    // Removes every point.
    virtual void Clear();

    // The missing flag of point i. Throws std::out_of_range for an index outside the set.
    virtual bool IsMissing(int i) const;

    // Sets the missing flag of point i. Throws std::out_of_range for an index outside the set.
    virtual void SetMissing(int i, bool missing);

    // The second flag byte of point i. Throws std::out_of_range for an index outside the set.
    virtual std::uint8_t GetFlag(int i) const;

    // Sets the second flag byte of point i. Throws std::out_of_range for an index outside the set.
    virtual void SetFlag(int i, std::uint8_t flag);

    // The writable position of point i, valid until the count changes; null when i >= GetCount().
    // Throws std::out_of_range for a negative i.
    virtual Toolbox::CPoint<float>* GetPoint(int i);
    virtual const Toolbox::CPoint<float>* GetPoint(int i) const;

    // Sets the position of point i; the flags are untouched. Throws std::out_of_range for an index outside
    // the set.
    virtual void SetPoint(int i, const Toolbox::CPoint<float>& point);

    // Number of points.
    virtual int GetCount() const;

    // Out: spread - the mean squared distance of the present points from their centroid; 0 when none is
    //      present.
    //      centroid - the mean of the present points; the origin when none is present.
    //      Both are written in every case.
    virtual void GetCentroidAndSpread(float& spread, Toolbox::CPoint<float>& centroid) const;

    // Moves every present point p to centre + s (p - centre); missing points stay where they are.
    virtual void ScaleAbout(float s, const Toolbox::CPoint<float>& centre);

    // ---- Derived operations (all through the virtual operations; missing points are skipped) ----

    // Out: centroid - the mean of the present points; the origin when none is present.
    // Returns centroid.
    Toolbox::CPoint<float>& GetCentroid(Toolbox::CPoint<float>& centroid) const;

    // The axis-aligned box of the present points.
    // Out: bounds - min x, max x, min y, max y, min z, max z. All zeros for an empty set; left as the caller
    //      passed it when the set has points but none is present.
    void GetBounds(std::array<float, 6>& bounds) const;

    // The box of the present points in a frame: the coordinate of p along axis a is
    // ((p - origin) . a) / (a . a), measured in units of the axis's length.
    // In:  origin, axis1, axis2, axis3 - the frame; axes not zero.
    // Out: extents - min and max along axis 1, then axis 2, then axis 3. Empty set and all points missing
    //      as GetBounds.
    void GetExtentsInFrame(const Toolbox::CPoint<float>& origin, const Toolbox::CVector<float>& axis1,
                           const Toolbox::CVector<float>& axis2, const Toolbox::CVector<float>& axis3,
                           std::array<float, 6>& extents) const;

    // The sum of |p_i - q_i| over the indices at which both this set's point p_i and other's point q_i are
    // present; 0 when the counts differ or this set is empty.
    float GetSumOfDistances(const CSimplePointSet& other) const;

    // This set becomes the weighted average of sets: point i = sum_j w_j S_j[i] / sum_j w_j over the sets
    // in which point i is present. A point whose weight sum is zero is flagged missing. When this set
    // already has the count of the sets, its flags are kept (a missing point stays missing); otherwise it
    // is cleared and resized (flags clear). Any of sets may be this set.
    // In:  sets - one or more non-null sets of equal count; weights - one weight per set.
    // Returns false, changing nothing, when sets is empty, a set is null, the counts differ, or weights
    // does not hold one weight per set. Cost: the total number of points.
    bool SetWeightedAverage(const std::vector<const CSimplePointSet*>& sets,
                            const std::vector<float>& weights);

    // SetWeightedAverage of the addresses of sets.
    bool SetWeightedAverageOf(const std::vector<CSimplePointSet>& sets, const std::vector<float>& weights);

    // The principal frame of the present points: centroid, the eigenvectors of their covariance ordered
    // from largest to smallest spread (unit length, signs as the eigen-solver gives them) and the extents
    // along them (GetExtentsInFrame). With fewer than two present points the outputs are the origin, the
    // world axes x, y, z and a box of zeros; when the eigen-decomposition fails the world axes stay.
    // Out: centre, axis1, axis2, axis3, extents - always written.
    void ComputePrincipalAxes(Toolbox::CPoint<float>& centre, Toolbox::CVector<float>& axis1,
                              Toolbox::CVector<float>& axis2, Toolbox::CVector<float>& axis3,
                              std::array<float, 6>& extents) const;

protected:
    // Copies other into this set through the virtual operations (see the copy constructor).
    void CopyFrom(const CSimplePointSet& other);

    std::vector<CSimplePointData> m_points;

private:
    // Throws std::out_of_range when i is outside 0..m_points.size()-1.
    void CheckIndex(int i) const;
};
