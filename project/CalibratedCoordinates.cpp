/*
 * Takes coordinates from model units to the units of the measured dimensions. The factor is read
 * once from the stored landmark data; points and vertices must then get the same one, or mesh and
 * landmarks no longer fit together.
 */
#include "project/CalibratedCoordinates.h"

#include "project/CMeshInterface.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"

float ReadCalibrationFactor(CMeshBlend::CMeshInterface& specimen)
{
    CLandmarkData data;
    bool newerVersion = false;
    // A failed read gives 1, which leaves coordinates as they are.
    return specimen.ReadLandmarks(data, newerVersion) ? data.GetCalibrationFactor() : 1.0f;
}

void ScalePointSet(CSimplePointSet& points, float factor)
{
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (points.IsMissing(i))
            continue;
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        // The new point is built whole from p before SetPoint stores it.
        points.SetPoint(i, Toolbox::CPoint<float>(p.x * factor, p.y * factor, p.z * factor));
    }
}

void ScaleMeshVertices(CMesh& mesh, float factor)
{
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        Toolbox::CPoint<float>& p = mesh.GetVertex(v);
        p = Toolbox::CPoint<float>(p.x * factor, p.y * factor, p.z * factor);
    }
}
