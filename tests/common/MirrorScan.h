#pragma once

// Mirrors a scan x to -x as a left element's scan stands beside right ones: the corner order is kept, so
// the mirrored mesh faces inward as stored; every landmark point, its ray and its normal are mirrored alike.
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"

inline void MirrorScanX(CMesh& mesh, CLandmarkData& landmarks)
{
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        mesh.GetVertex(v).x = -mesh.GetVertex(v).x;
    for (int p = 0; p < landmarks.GetNumberOfPoints(); ++p)
    {
        CLandmarkPoint point = landmarks.GetPoint(p);
        point.position.x = -point.position.x;
        point.rayOrigin.x = -point.rayOrigin.x;
        point.rayDirection.x = -point.rayDirection.x;
        point.normal.x = -point.normal.x;
        landmarks.SetPointRecord(p, point);
    }
}
