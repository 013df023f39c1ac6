/*
 * Reads through a storage object that lives for this call; the name is set after the read,
 * whatever its result, and the newer-version flag is not passed on.
 */
#include "project/ReadItemLandmarks.h"

#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"

#include "landmarks/CLandmarkData.h"

#include <memory>

bool ReadItemLandmarks(CModelDatabase& database, int id, CLandmarkData& data)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
    bool newerVersion = false;
    const bool read = storage->ReadLandmarks(data, newerVersion);
    data.SetModelName(database.GetItem(id).GetName());
    return read;
}
