#pragma once

#include <string>

class CModelDatabase;
class CProgressManager;
namespace CMeshBlend
{
class CMeshData;
}

// What a load of a project item into a specimen came to.
struct CLoadResult
{
    bool loaded = false;          // the specimen now stands for the item
    bool landmarkFailure = false; // a point set whose landmarks could not be read
    bool newerVersion = false;    // ... because they came from a newer program
    std::string error;            // why the load failed; empty on success
    std::string note;             // on success, what the mesh reader left out or found (non-finite
                                  // vertices, NaN colours), one line each, named by the item
};

// Loads model or point-set item itemId of database into target, reporting steps 0 to 4 of 4:
// a model's mesh from its PLY payload, its low-resolution child (failures ignored) and its further colour
// sets; a point set's landmarks with an empty mesh. The principal frame is computed from the mesh's
// vertices (a point set: from its points that are not missing), then the search structures are built.
// The model's landmarks are not read here (the pane reads them when it shows the specimen). On any
// failure the target is cleared completely (mesh, landmarks, back end), so nothing of the item or of a
// previous specimen stays behind to be saved under the wrong item.
// With buildMeshSearch false, a model's search over its full mesh is emptied and left for the caller to
// build (the low-resolution search is built as always).
CLoadResult LoadIntoMeshData(CModelDatabase& database, int itemId, CMeshBlend::CMeshData& target,
                             const CProgressManager& progress, bool buildMeshSearch = true);
