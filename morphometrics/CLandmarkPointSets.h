#pragma once

#include "morphometrics/CSpecimenPoints.h"

#include "toolbox/CPoint.h"
#include "toolbox/CSimplePointSet.h"

#include <cstdint>
#include <vector>

// The corresponding landmark points of several specimens (the atlas first), as the atlas point
// computation leaves them: the sample counts the atlas prescribes, one CSpecimenPoints per specimen and,
// after normalisation, each specimen's vertex copy, centroid and inverse scale. The caller creates it
// empty and uses a fresh record for every computation.
class CLandmarkPointSets
{
public:
    // Curve and patch slots of the atlas's landmark data (deleted slots included).
    std::int32_t NumberOfCurves = 0;
    std::int32_t NumberOfPatches = 0;
    // Per atlas curve: samples taken along it on every specimen; 0 for a curve no specimen has complete.
    std::vector<std::int32_t> CurveSemiLandmarks;
    // Per atlas patch: samples per grid row, and grid rows.
    std::vector<std::int32_t> PatchDensityU;
    std::vector<std::int32_t> PatchDensityV;
    // Per specimen: its mesh vertices, scaled and turned with its landmark points (normalisation only).
    std::vector<CSimplePointSet> MeshVertices;
    // Per specimen, in list order: the landmark points.
    std::vector<CSpecimenPoints> PointSets;
    // Per specimen: the centroid of its normalised vertices (normalisation only).
    std::vector<Toolbox::CPoint<float>> Centroids;
    // Per specimen: 1 / the scale applied to it (normalisation only).
    std::vector<float> InverseScales;
    // Four numbers per successful computation: the atlas rows of the base plane's corners 0 to 3, -1 for
    // a corner that is not set or stands on no row.
    std::vector<std::int32_t> InfoValues;
};
