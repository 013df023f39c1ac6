#pragma once

// Mirrors a scan x to -x as a left element's scan stands beside right ones: the corner order is kept, so
// the mirrored mesh faces inward as stored; every landmark point, its ray and its normal are mirrored alike.
#include "landmarks/CLandmarkData.h"
#include "project/CMeshNameWeight.h"
#include "toolbox/CMesh.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// Copies the scan name and its landmark file from the folder from into the folder to, mirrored (MirrorScanX).
inline void CopyScanMirrored(const std::string& from, const std::string& name, const std::string& to)
{
    std::unique_ptr<CMeshBlend::CMeshNameWeight> source(CMeshBlend::CMeshNameWeight::Create(from, name, 1));
    std::unique_ptr<CMeshBlend::CMeshNameWeight> copy(CMeshBlend::CMeshNameWeight::Create(to, name, 1));
    CMesh mesh;
    ASSERT_TRUE(source->LoadMesh(mesh));
    CLandmarkData landmarks;
    bool newer = false;
    ASSERT_TRUE(source->ReadLandmarks(landmarks, newer));
    MirrorScanX(mesh, landmarks);
    ASSERT_TRUE(copy->SaveMesh(mesh));
    ASSERT_TRUE(copy->WriteLandmarks(landmarks));
}
