#pragma once

class CMesh;
class CSimplePointSet;
namespace CMeshBlend
{
class CMeshInterface;
}

// Calibrated coordinates of an export: a specimen's model units times its calibration factor
// (CLandmarkData::GetCalibrationFactor: measured length / distance of the points, averaged over the
// dimensions with a measured length), which gives the units of the measured dimensions.

// The calibration factor of the specimen's stored landmark data; 1 when it has no measured dimension or
// its landmark data cannot be read.
float ReadCalibrationFactor(CMeshBlend::CMeshInterface& specimen);

// Multiplies the coordinates of every present point by factor; missing points keep their placeholder.
void ScalePointSet(CSimplePointSet& points, float factor);

// Multiplies every vertex position by factor (about the origin, as the landmark points are).
void ScaleMeshVertices(CMesh& mesh, float factor);
