/*
 * Keeps a specimen's mesh and landmarks as payloads of project items, passing each through an
 * in-memory file that the PLY code or the landmark data parses or fills. The methods share two
 * memories: the payload stamp of the last successful mesh load, by which a later replacement of
 * the mesh is noticed, and the landmark item last read or written, which leads back to a specimen
 * once the own item is gone. Without a database, loads and stores fail.
 */
#include "project/CMeshDatabase.h"

#include "project/CModelDatabase.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"

#include <algorithm>

namespace CMeshBlend
{

CMeshDatabase* CMeshDatabase::Create(int itemId, CModelDatabase* database)
{
    return new CMeshDatabase(itemId, database);
}

CMeshDatabase::CMeshDatabase(int itemId, CModelDatabase* database) : m_itemId(itemId), m_database(database)
{
    if (m_database != nullptr)
        m_database->TryGetItemName(m_itemId, m_lastName);
}

CMeshInterface* CMeshDatabase::Clone() const
{
    auto* copy = new CMeshDatabase(m_itemId, m_database);
    // Guards the source's m_lastName, which GetName may be rewriting on another thread. The copy
    // needs no lock, as nothing else can reach it yet.
    std::lock_guard<std::mutex> guard(m_nameGuard);
    copy->m_lastName = m_lastName;
    copy->m_meshStamp = m_meshStamp;
    copy->m_landmarkItem = m_landmarkItem;
    return copy;
}

bool CMeshDatabase::ReadPly(int itemId, CMesh& mesh)
{
    mesh.Clear();
    Toolbox::CMemoryFile data;
    if (!m_database || itemId == 0 || !m_database->GetFileData(itemId, data))
        return false;
    std::string error;
    return CPlyFile::Read(data, mesh, false, CProgressManager(), error);
}

bool CMeshDatabase::LoadMesh(CMesh& mesh)
{
    // Taken before the read: if the payload is replaced in between, the older stamp no longer
    // matches and IsMeshReplaced reports it, whereas a stamp taken afterwards would hide the
    // change. A failed read keeps the previous stamp.
    const CModelDatabase::CPayloadStamp stamp =
        m_database != nullptr ? m_database->GetPayloadStamp(m_itemId) : CModelDatabase::CPayloadStamp();
    if (!ReadPly(m_itemId, mesh))
        return false;
    m_meshStamp = stamp;
    return true;
}

bool CMeshDatabase::IsMeshReplaced() const
{
    return m_meshStamp && m_database != nullptr && m_database->GetPayloadStamp(m_itemId) != *m_meshStamp;
}

bool CMeshDatabase::SaveMesh(const CMesh& mesh)
{
    if (!m_database)
        return false;
    Toolbox::CMemoryFile data;
    data.SetLittleEndian(m_database->IsLittleEndian());
    std::string error;
    return CPlyFile::Write(data, mesh, false, CProgressManager(), error) &&
           m_database->SetFileData(m_itemId, data);
}

bool CMeshDatabase::LoadLowResMesh(CMesh& mesh)
{
    mesh.Clear();
    if (!m_database)
        return false;
    const int child = m_database->FindLowResModel(m_itemId);
    return child != 0 && ReadPly(child, mesh);
}

bool CMeshDatabase::ReadLandmarks(CLandmarkData& data, bool& newerVersion)
{
    data.Clear();
    newerVersion = false;
    if (!m_database)
        return false;
    const int child = m_database->GetCorrespondenceItem(m_itemId, false);
    Toolbox::CMemoryFile stream;
    if (child == 0 || !m_database->GetFileData(child, stream))
        return false;
    // Set before parsing, so that FindLandmarksOwner knows the item even when its data cannot be
    // read.
    m_landmarkItem = child;
    return data.Read(stream, newerVersion);
}

bool CMeshDatabase::WriteLandmarks(const CLandmarkData& data)
{
    if (!m_database)
        return false;
    // Serialized before the child is asked for, so a failed write does not leave a newly made,
    // empty landmark item behind.
    Toolbox::CMemoryFile stream;
    stream.SetLittleEndian(m_database->IsLittleEndian());
    if (!data.Write(stream))
        return false;
    const int child = m_database->GetCorrespondenceItem(m_itemId, true);
    if (child == 0)
        return false;
    m_landmarkItem = child;
    // Landmarks equal to the stored ones are not written again: every store goes to new room in the file,
    // and a task that stores the panes first (an export, say) must leave an unchanged project as it was.
    Toolbox::CMemoryFile stored;
    const auto length = static_cast<unsigned>(stream.Tell());
    // Equal sizes are checked first, which keeps std::equal from running past the end of the
    // stored buffer.
    if (m_database->GetFileData(child, stored) && stored.GetSize() == length &&
        std::equal(stream.GetBuffer(), stream.GetBuffer() + length, stored.GetBuffer()))
        return true;
    return m_database->SetFileData(child, stream);
}

int CMeshDatabase::FindLandmarksOwner() const
{
    if (m_database == nullptr)
        return 0;
    const auto isSpecimen = [&](int id)
    {
        // An id that names no item answers an empty record (id 0).
        const CModelDatabase::CDataItem& item = m_database->GetItem(id);
        return id != 0 && item.GetId() == id &&
               (item.GetType() == CModelDatabase::kTypeModel || item.GetType() == CModelDatabase::kTypePoints);
    };
    if (isSpecimen(m_itemId))
        return m_itemId;
    // The remembered id may be 0 or outdated, so it must still name a document whose parent is a
    // specimen. If own item 12 is gone and document 30 now sits under model 15, the answer is 15.
    const CModelDatabase::CDataItem& landmarks = m_database->GetItem(m_landmarkItem);
    if (m_landmarkItem == 0 || landmarks.GetId() != m_landmarkItem ||
        landmarks.GetType() != CModelDatabase::kTypeDocument || !isSpecimen(landmarks.GetParent()))
        return 0;
    return landmarks.GetParent();
}

std::string CMeshDatabase::GetName() const
{
    std::lock_guard<std::mutex> guard(m_nameGuard);
    // Read into a local, so a failed call cannot disturb the cached name that is then returned.
    std::string name;
    if (m_database != nullptr && m_database->TryGetItemName(m_itemId, name))
        m_lastName = name;
    return m_lastName;
}

} // namespace CMeshBlend
