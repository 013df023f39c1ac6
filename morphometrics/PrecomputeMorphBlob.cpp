/*
 * Builds a two-specimen morph by handing clones of both specimens' storage to the species average
 * loader, which fills a blob made beforehand. Control runs in a fixed order: storage check, blob
 * creation, computation, closing the blob, then updating the project file.
 */
#include "morphometrics/PrecomputeMorphBlob.h"

#include "morphometrics/CAlignmentOptions.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "project/MorphBlobStorage.h"

bool PrecomputeMorphBlob(const CMeshBlend::CMeshData& a, const CMeshBlend::CMeshData& b,
                         CModelDatabase* database, const std::string& name, const CProgressManager& progress,
                         bool slide, bool allowDuplicates, const CAlignmentOptions& options,
                         std::string& error)
{
    if (!a.HasStorage() || !b.HasStorage())
    {
        error = "The morph can only be pre-computed for two stored specimens.";
        return false;
    }
    std::unique_ptr<CMeshBlend::CBlobInterface> blob = MakeMorphBlob(database, name, error);
    if (!blob)
        return false;
    CMeshBlend::CMeshList list;
    list.Add(a.CloneStorage());
    list.Add(b.CloneStorage());
    const bool computed = LoadMeshesForSpeciesAverage(list, {1.0f, 0.0f}, {0.0f, 1.0f}, 2, progress, *blob,
                                                      slide, allowDuplicates, options);
    // Reached whether or not the computation succeeded: the blob is closed and released before the
    // project file is updated, and the computation's result is returned only after that.
    blob->Close();
    blob.reset();
    if (database != nullptr && !database->UpdateFile(error))
        return false;
    return computed;
}
