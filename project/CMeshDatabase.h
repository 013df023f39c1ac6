#pragma once

#include "project/CMeshInterface.h"
#include "project/CModelDatabase.h"

#include <mutex>
#include <optional>
#include <string>

namespace CMeshBlend
{

// A specimen kept as a model item of an open project: the mesh is the item's stored PLY file, the
// landmarks its ".corr" child, the low-resolution mesh its "lowres" child model. The database is borrowed
// and must outlive the back end.
class CMeshDatabase : public CMeshInterface
{
public:
    // A new back end for the model itemId of database, owned by the caller.
    static CMeshDatabase* Create(int itemId, CModelDatabase* database);

    CMeshInterface* Clone() const override;
    // Reads the item's PLY data. The mesh is cleared first and stays empty on failure.
    bool LoadMesh(CMesh& mesh) override;
    // Stores the mesh as binary PLY into the item.
    bool SaveMesh(const CMesh& mesh) override;
    // Reads the item's low-resolution child model (FindLowResModel). False, mesh cleared, without one.
    bool LoadLowResMesh(CMesh& mesh) override;
    // Reads the ".corr" child; false (data empty) when the item has none.
    bool ReadLandmarks(CLandmarkData& data, bool& newerVersion) override;
    // Stores the landmark stream into the ".corr" child, made on demand (1024 bytes reserved).
    bool WriteLandmarks(const CLandmarkData& data) override;
    bool RefersToItem(int itemId) const override { return itemId == m_itemId; }
    // The item's name in the project, read under the project's lock. While another operation holds the
    // lock (a worker writing the project), the name read last is answered, so a paint never reads the item
    // list while a worker changes it.
    std::string GetName() const override;

    // Remembers stamp as that of the mesh this back end's specimen holds (taken before the mesh was read).
    void SetMeshStamp(const CModelDatabase::CPayloadStamp& stamp) { m_meshStamp = stamp; }
    // Whether the item now holds another mesh than the one the specimen read (stored since, by an import
    // over the model, say); false when no stamp was remembered.
    bool IsMeshReplaced() const;

    // The item that holds the landmarks this back end last read or wrote: its own item while it is in the
    // project; when it is gone and its landmark document lives on under another model or point set (a
    // model imported under a point set's name takes the point set's landmarks over), that item; else 0.
    int FindLandmarksOwner() const;

    int GetItemId() const { return m_itemId; }
    CModelDatabase* GetDatabase() const { return m_database; }

private:
    CMeshDatabase(int itemId, CModelDatabase* database);
    bool ReadPly(int itemId, CMesh& mesh);

    int m_itemId;
    CModelDatabase* m_database;
    mutable std::mutex m_nameGuard;
    mutable std::string m_lastName;
    std::optional<CModelDatabase::CPayloadStamp> m_meshStamp;
    int m_landmarkItem = 0; // the landmark document last read or written
};

} // namespace CMeshBlend
