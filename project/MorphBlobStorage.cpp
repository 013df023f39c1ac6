/*
 * Finds or creates the place of a morph blob, in the project database when one is given and on
 * disk otherwise. OpenMorphBlob only looks up the group and the item and returns a blob already
 * open, while MakeMorphBlob adds whatever is missing and returns the blob without opening it.
 */
#include "project/MorphBlobStorage.h"

#include "project/CBlobInDatabase.h"
#include "project/CBlobOnDisk.h"
#include "project/CModelDatabase.h"

namespace
{
// The id of the group name under parent, added when missing; 0 when it cannot be added.
int FindOrAddGroup(CModelDatabase& database, const std::string& name, int parent)
{
    // The last argument is false at the top level and true inside a group, as in OpenMorphBlob's
    // lookups.
    int id = database.FindItem(name, parent, parent != 0);
    if (id == 0 && !database.AddGroup(name, parent, id))
        return 0;
    return id;
}
} // namespace

std::unique_ptr<CMeshBlend::CBlobInterface> OpenMorphBlob(CModelDatabase* database, const std::string& name)
{
    std::unique_ptr<CMeshBlend::CBlobInterface> blob;
    if (database != nullptr)
    {
        const int group = database->FindItem(kMorphingDataGroup, 0, false);
        const int item = group == 0 ? 0 : database->FindItem(name, group, true);
        if (item == 0)
            return nullptr;
        blob = CMeshBlend::CBlobInDatabase::Create(item, database);
    }
    else
        blob = CMeshBlend::CBlobOnDisk::Create("", name);
    if (!blob || !blob->Open() || !blob->IsOpen())
        return nullptr;
    return blob;
}

std::unique_ptr<CMeshBlend::CBlobInterface> MakeMorphBlob(CModelDatabase* database, const std::string& name,
                                                          std::string& error)
{
    if (database == nullptr)
        return CMeshBlend::CBlobOnDisk::Create("", name);
    const int group = FindOrAddGroup(*database, kMorphingDataGroup, 0);
    // Without a group this must stop at 0, since parent 0 means the top level and the item would
    // be added there.
    const int item = group == 0 ? 0 : FindOrAddGroup(*database, name, group);
    if (item == 0)
    {
        error =
            "Could not add the group \"" + name + "\" under \"" + kMorphingDataGroup + "\" to the project.";
        return nullptr;
    }
    return CMeshBlend::CBlobInDatabase::Create(item, database);
}
