#pragma once

#include <ostream>
#include <string>

// The form of ExtractBlobMeshes (BlendBlobDriver.h) without a mesh list: each item of step of the mesh blob
// at path is read on its own and saved as a PLY file "%02d_%02d(%0.2f).ply" (step, item, the item's weight)
// in folder (empty: the current folder), with a line "    Saving: <name>   weight: <weight>" to log. Returns
// 0, or -1 with a message to log when the blob cannot be opened, holds no meshes, has no such step, or an
// item cannot be read or saved (the files saved before stay).
int ExtractBlobMeshes(int step, const std::string& path, const std::string& folder,
                      std::ostream* log = nullptr);
