#include "project/CMeshData.h"

#include "toolbox/CMemoryFile.h"

#include <algorithm>

namespace CMeshBlend
{

namespace
{

// Curvature is computed when first read (curvature colouring), not with every load.
constexpr int kMeshUpdates = CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals |
                             CMesh::kUpdateCurvature | CMesh::kCurvatureOnDemand;

} // namespace

CMeshData::CMeshData() : m_mesh(kMeshUpdates), m_lowResMesh(CMesh::kUpdateVertexNormals)
{
}

CMeshData::CMeshData(const CMeshData& other) : m_mesh(kMeshUpdates), m_lowResMesh(CMesh::kUpdateVertexNormals)
{
    CopyPartsFrom(other);
}

CMeshData& CMeshData::operator=(const CMeshData& other)
{
    if (this != &other)
        CopyPartsFrom(other);
    return *this;
}

void CMeshData::CopyPartsFrom(const CMeshData& other)
{
    m_meshSearch = other.m_meshSearch;
    centre = other.centre;
    axes = other.axes;
    extents = other.extents;
    m_overrideSearch = other.m_overrideSearch;
    m_storage.reset(other.m_storage ? other.m_storage->Clone() : nullptr);
    m_pointSets = other.m_pointSets;
}

CMeshData::~CMeshData()
{
    CMeshData::Clear();
}

std::string CMeshData::GetName() const
{
    return m_storage ? m_storage->GetName() : std::string();
}

bool CMeshData::ReadLandmarks(bool& newerVersion)
{
    newerVersion = false;
    return !m_storage || m_storage->ReadLandmarks(m_landmarks, newerVersion);
}

bool CMeshData::WriteLandmarks()
{
    return !m_storage || m_storage->WriteLandmarks(m_landmarks);
}

bool CMeshData::ReloadLandmarks(bool& newerVersion, bool& changed)
{
    newerVersion = false;
    changed = false;
    if (!m_storage)
        return true;
    CLandmarkData stored;
    if (!m_storage->ReadLandmarks(stored, newerVersion))
        return false;
    Toolbox::CMemoryFile held, read;
    if (m_landmarks.Write(held) && stored.Write(read) && held.Tell() == read.Tell() &&
        std::equal(held.GetBuffer(), held.GetBuffer() + held.Tell(), read.GetBuffer()))
        return true;
    stored.SetModelName(m_landmarks.GetModelName());
    m_landmarks = std::move(stored);
    changed = true;
    return true;
}

CMeshInterface* CMeshData::CloneStorage() const
{
    return m_storage ? m_storage->Clone() : nullptr;
}

void CMeshData::SetStorage(CMeshInterface* storage)
{
    m_storage.reset(storage);
}

bool CMeshData::RefersToItem(int itemId) const
{
    return m_storage && m_storage->RefersToItem(itemId);
}

bool CMeshData::LoadMeshes()
{
    if (!m_storage)
        return false;
    const bool loaded = m_storage->LoadMesh(m_mesh);
    m_storage->LoadLowResMesh(m_lowResMesh);
    return loaded;
}

void CMeshData::Unload()
{
    WriteLandmarks();
    Clear();
}

void CMeshData::Clear()
{
    m_mesh.Clear();
    m_landmarks.Clear();
    m_storage.reset();
    extents = {-1, 1, -1, 1, -1, 1};
    m_overrideSearch = nullptr;
    m_pointSets.Clear();
    centre = Toolbox::CPoint<float>();
    axes = {};
}

bool CMeshData::HasLowResMesh() const
{
    return m_lowResMesh.GetTriangleCount() > 0;
}

} // namespace CMeshBlend
