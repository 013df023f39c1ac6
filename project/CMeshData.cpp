/*
 * Holds a specimen's meshes and landmarks and moves them to and from its storage back end. Changes
 * to the landmarks are found by comparing streams: m_storedImage is the stream last read or
 * written, and the landmarks held and those in the store are each turned into a stream and set
 * against it. ReadLandmarks, WriteLandmarks and the two reloading methods keep that image current,
 * and SetStorage and Clear drop it. The back end has to be set before anything can be loaded, and
 * Unload rather than Clear is the way to let go of a specimen whose edits matter.
 */
#include "project/CMeshData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CProgressManager.h"

#include <algorithm>

namespace CMeshBlend
{

namespace
{

// Curvature is computed when first read (curvature colouring), not with every load.
constexpr int kMeshUpdates = CMesh::kUpdateVertexNormals | CMesh::kUpdateSmoothNormals |
                             CMesh::kUpdateCurvature | CMesh::kCurvatureOnDemand;

// The landmarks as their stream; empty when they cannot be written.
std::optional<std::vector<unsigned char>> StreamOf(const CLandmarkData& landmarks)
{
    Toolbox::CMemoryFile file;
    if (!landmarks.Write(file))
        return std::nullopt;
    return std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Whether a and b hold the same points and primitives, their pairs left aside.
bool SameButPairings(const CLandmarkData& a, const CLandmarkData& b)
{
    if (a.GetNumberOfCorrespondences() != b.GetNumberOfCorrespondences())
        return false;
    // Works on copies, because the correspondences are reset in place and the originals must keep
    // their pairs.
    CLandmarkData bare[2] = {a, b};
    for (CLandmarkData& data : bare)
        for (int i = 0; i < data.GetNumberOfCorrespondences(); ++i)
            data.GetCorrespondence(i)->Init();
    const auto first = StreamOf(bare[0]);
    const auto second = StreamOf(bare[1]);
    // Two streams that both failed count as different, not as equal.
    return first && second && *first == *second;
}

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
    // Only the pointer is copied, so the borrowed search must outlive both specimens.
    m_overrideSearch = other.m_overrideSearch;
    m_storage.reset(other.m_storage ? other.m_storage->Clone() : nullptr);
    m_pointSets = other.m_pointSets;
}

CMeshData::~CMeshData()
{
    // Nothing is written here: edits not stored by Unload or WriteLandmarks are lost.
    CMeshData::Clear();
}

std::string CMeshData::GetName() const
{
    return m_storage ? m_storage->GetName() : std::string();
}

bool CMeshData::ReadLandmarks(bool& newerVersion)
{
    newerVersion = false;
    if (!m_storage)
        return true;
    // A failed read drops the image, so that later comparisons do not use a stream from before it.
    const bool read = m_storage->ReadLandmarks(m_landmarks, newerVersion);
    if (read)
        KeepStoredImage();
    else
        m_storedImage.reset();
    return read;
}

bool CMeshData::WriteLandmarks()
{
    if (!m_storage)
        return true;
    // The image stays as it was, so the first pair made in an appended record fails this test and
    // everything is written.
    if (AddsOnlyEmptyCorrespondences())
        return true;
    if (!m_storage->WriteLandmarks(m_landmarks))
        return false;
    KeepStoredImage();
    return true;
}

void CMeshData::KeepStoredImage()
{
    m_storedImage = StreamOf(m_landmarks);
    m_storedCorrespondences = m_landmarks.GetNumberOfCorrespondences();
}

// With 2 records stored and 4 held, records 2 and 3 must pair nothing. A copy cut back to 2
// records must then give the stored stream, which shows that nothing else was edited.
bool CMeshData::AddsOnlyEmptyCorrespondences() const
{
    const int count = m_landmarks.GetNumberOfCorrespondences();
    if (!m_storedImage || count <= m_storedCorrespondences)
        return false;
    for (int i = m_storedCorrespondences; i < count; ++i)
        if (m_landmarks.GetCorrespondence(i)->HasPairs())
            return false;
    CLandmarkData stored = m_landmarks;
    stored.RemoveCorrespondencesFrom(m_storedCorrespondences);
    return StreamOf(stored) == m_storedImage;
}

bool CMeshData::ReloadLandmarks(bool& newerVersion, Reload& outcome)
{
    newerVersion = false;
    outcome = Reload::kUnchanged;
    if (!m_storage)
        return true;
    CLandmarkData stored;
    if (!m_storage->ReadLandmarks(stored, newerVersion))
        return false;
    const auto held = StreamOf(m_landmarks);
    auto read = StreamOf(stored);
    if (held && read && *held == *read)
    {
        m_storedImage = std::move(read);
        m_storedCorrespondences = m_landmarks.GetNumberOfCorrespondences();
        return true;
    }
    // Held and stored differ from here on. This branch leaves the image alone, so a later call
    // still recognises the same edits. A store whose stream cannot be built counts as a conflict.
    if (HasUnstoredEdits())
    {
        // The store kept what was last read or written: only the edits made here are new.
        outcome = read && *read == *m_storedImage ? Reload::kKeptEdits : Reload::kConflict;
        m_conflictInPairingsOnly = outcome == Reload::kConflict && SameButPairings(m_landmarks, stored);
        return true;
    }
    // The name has to be carried over before the move replaces the landmarks that hold it.
    stored.SetModelName(m_landmarks.GetModelName());
    m_landmarks = std::move(stored);
    m_storedImage = std::move(read);
    m_storedCorrespondences = m_landmarks.GetNumberOfCorrespondences();
    outcome = Reload::kTaken;
    return true;
}

bool CMeshData::TakeStoredLandmarks(bool& newerVersion)
{
    newerVersion = false;
    if (!m_storage)
        return true;
    CLandmarkData stored;
    if (!m_storage->ReadLandmarks(stored, newerVersion))
        return false;
    stored.SetModelName(m_landmarks.GetModelName());
    m_landmarks = std::move(stored);
    KeepStoredImage();
    return true;
}

bool CMeshData::HasUnstoredEdits() const
{
    // Landmarks that cannot be streamed compare unequal and count as edited, which keeps
    // ReloadLandmarks from replacing them.
    return m_storage && m_storedImage && StreamOf(m_landmarks) != m_storedImage;
}

CMeshInterface* CMeshData::CloneStorage() const
{
    return m_storage ? m_storage->Clone() : nullptr;
}

void CMeshData::SetStorage(CMeshInterface* storage)
{
    m_storage.reset(storage);
    // Without an image the next WriteLandmarks cannot be skipped, so the new back end receives the
    // landmarks in full.
    m_storedImage.reset();
}

void CMeshData::MoveStorage(CMeshInterface* storage)
{
    m_storage.reset(storage);
}

bool CMeshData::RefersToItem(int itemId) const
{
    return m_storage && m_storage->RefersToItem(itemId);
}

bool CMeshData::LoadMesh()
{
    // Reset first, so that a failed load does not leave the result for an earlier mesh.
    m_orientation = CTriangleOrientation();
    if (!m_storage || !m_storage->LoadMesh(m_mesh))
        return false;
    m_orientation = OrientClosedParts(m_mesh);
    if (m_orientation.turned > 0)
        m_mesh.Update(CProgressManager());
    return true;
}

bool CMeshData::LoadMeshes()
{
    if (!m_storage)
        return false;
    const bool loaded = LoadMesh();
    // The result is not looked at: a specimen without a low-resolution mesh still counts as
    // loaded.
    m_storage->LoadLowResMesh(m_lowResMesh);
    return loaded;
}

void CMeshData::Unload()
{
    // Has to come first, since Clear empties the landmarks and deletes the back end they are
    // written through.
    WriteLandmarks();
    Clear();
}

void CMeshData::Clear()
{
    m_mesh.Clear();
    m_orientation = CTriangleOrientation();
    m_landmarks.Clear();
    m_storage.reset();
    m_storedImage.reset();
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
