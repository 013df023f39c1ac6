/*
 * Holds what the tree storages share: the blob name prefixes and the root mesh calls. Each root
 * call gets its own storage object from the derived class's GetRootMesh, uses it once and drops
 * it, so nothing is kept between calls.
 */
#include "project/CTreeInterface.h"

#include "project/CBlobInterface.h"
#include "project/CMeshInterface.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMesh.h"

namespace CMeshBlend
{

const char* CTreeInterface::GetBlobPrefix(int kind)
{
    switch (kind)
    {
    case 1:
        return "From";
    case 2:
        return "e.From";
    case 3:
        return "b.e.From";
    // Null marks a kind outside 1 to 3; callers must test for it before making a string of the
    // result.
    default:
        return nullptr;
    }
}

CTreeInterface::~CTreeInterface() = default;

bool CTreeInterface::LoadRootMesh(CMesh& mesh)
{
    auto root = GetRootMesh();
    return root && root->LoadMesh(mesh);
}

bool CTreeInterface::SaveRootMesh(const CMesh& mesh)
{
    auto root = GetRootMesh();
    return root && root->SaveMesh(mesh);
}

bool CTreeInterface::ReadRootLandmarks(CLandmarkData& data, bool& newerVersion)
{
    auto root = GetRootMesh();
    return root && root->ReadLandmarks(data, newerVersion);
}

bool CTreeInterface::WriteRootLandmarks(const CLandmarkData& data)
{
    auto root = GetRootMesh();
    return root && root->WriteLandmarks(data);
}

} // namespace CMeshBlend
