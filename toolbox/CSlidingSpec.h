#pragma once

#include "toolbox/CPoint.h"
#include "toolbox/CUsePoint.h"
#include "toolbox/CVector.h"

#include <array>
#include <cstdint>
#include <vector>

class CHornAlignment;
class CMeshSearch;
class CSimplePointSet;

// A diagnostic point: a position and a marker (6 for a landmark, 3 for a direction). The other fields of
// the record-set element it becomes take their defaults (black, alpha 1, empty name, 3 and 3).
struct CSlidingPointRecord
{
    float x = 0;
    float y = 0;
    float z = 0;
    std::int32_t c = 3;
};

// The two tangent directions of one slid point: columns k and m + k of the 3n x 2m tangent matrix, whose
// only nonzero rows are i, n + i and 2n + i (x, y, z of point i). Zero vectors do not slide.
struct CSlidingTangents
{
    Toolbox::CVector<double> first;
    Toolbox::CVector<double> second;
};

// The request of one semi-landmark sliding step (CThinPlateSpline::ComputeSliding) for one specimen: the
// reference and slid configurations, per-point sliding records, directions and curves, and the specimen's
// rigid fit and spatial search for projecting back onto its mesh. The references are borrowed for the
// request's lifetime; the request owns its lists.
class CSlidingSpec
{
public:
    // Indices of the diagnostic lists.
    enum DiagnosticList
    {
        LandmarksBefore = 0,       // filled by the caller
        SlidUnprojected = 1,       // the slid landmarks before projection (ComputeSliding)
        LandmarksAfter = 2,        // filled by the caller
        DirectionsBefore = 3,      // filled by the caller
        DirectionsUnprojected = 4, // the directions after sliding, before projection (ComputeSliding)
        DiagnosticListCount = 5
    };

    // Copies the normals, stores the references, the step factor and the three labels, sizes the
    // projection-failed flags to jiggleable (all 0), and lists the slid indices: every index whose record
    // slides and is not missing, in increasing order.
    // In:  stationarySet - the reference configuration (n points); slidSet - the configuration whose
    //      semi-landmarks move (n points); normals - per point the surface normal (surface points) or the
    //      curve's direction (curve points); jiggleable - one record per point; curves - dense point lists
    //      in the slid set's frame; alignment - maps the mesh's frame into the slid set's frame;
    //      meshSearch - the spatial search of the specimen's mesh; stepFactor - multiplies every solved
    //      displacement; label0..2 - the caller's, not used by the step.
    CSlidingSpec(const CSimplePointSet& stationarySet, CSimplePointSet& slidSet,
                 const std::vector<Toolbox::CVector<float>>& normals,
                 const std::vector<CUsePoint>& jiggleable,
                 const std::vector<std::vector<Toolbox::CPoint<float>>>& curves,
                 const CHornAlignment& alignment, const CMeshSearch& meshSearch, float stepFactor, int label0,
                 int label1, int label2);

    CSlidingSpec(const CSlidingSpec&) = delete;
    CSlidingSpec& operator=(const CSlidingSpec&) = delete;

    // Out: target - cleared, then every normal appended as a point, missing when the record of the same
    //      index is missing, second flag 0.
    void CopyPoints(CSimplePointSet& target) const;

    // The tangents of the slid points, in slid order, in double precision. Normalises each slid point's
    // normal in place first (a zero vector stays zero), giving d:
    //  - curve point: first = d, second = 0;
    //  - surface point: first = (-d.y / d.x, 1, 0) when d.x != 0, else (1, -d.x / d.y, 0) when d.y != 0,
    //    else (1, 0, -d.x / d.z); second = d x first; both normalised.
    // A point whose normal is zero or not finite (HasUsableNormal) gets two zero tangents: it does not
    // slide.
    std::vector<CSlidingTangents> BuildTangentMatrix();

    // Whether point i's normal has a length that is finite and not zero.
    bool HasUsableNormal(int i) const;

    // Whether point i slides over the surface (its curve index is negative).
    bool IsSurfacePoint(int i) const { return Jiggleable[i].SlideCurve < 0; }

    std::array<std::vector<CSlidingPointRecord>, DiagnosticListCount> diagnostics;
    const std::vector<CUsePoint>& Jiggleable;
    std::vector<Toolbox::CVector<float>> normals;
    const std::vector<std::vector<Toolbox::CPoint<float>>>& Curves;
    // 1 where a surface point's projection onto the mesh failed in the last step, else 0.
    std::vector<std::int32_t> projectionFailed;
    const CHornAlignment& alignment;
    const CMeshSearch& meshSearch;
    std::array<int, 3> labels;
    float stepFactor;
    std::vector<int> slidIndices;
    const CSimplePointSet& StationarySet;
    CSimplePointSet& SlidSet;
};
