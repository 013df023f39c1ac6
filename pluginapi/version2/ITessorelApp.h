#pragma once

#include "pluginapi/version2/LANDMARKPOINTS.h"
#include "pluginapi/version2/MESH.h"

#include <cstdint>
#include <string>

namespace TessorelPluginVersion2
{

// The host interface of interface versions 256 and 257. The same services as the version-258 interface
// in a different slot order (no Reserved slot; ImportFileToProject before AddResultToProject) and with
// the version-2 records. The declaration order fixes the virtual-table slots.
class ITessorelApp
{
public:
    virtual ~ITessorelApp() = default;

    // The program's main window (an opaque handle).
    virtual void* GetMainWindow() = 0;

    // Reports progress as step of total. Returns false when the operation should stop.
    virtual bool SetProgress(std::int32_t step, std::int32_t total) = 0;

    // Shows a status text. Returns false when the operation should stop.
    virtual bool SetStatusText(const std::string* text) = 0;

    // Shows a message to the user and returns when it was acknowledged.
    virtual void ShowMessage(const std::string* text) = 0;

    // Shows a mesh and/or point set as the result view, optionally resetting the view. Always true.
    virtual bool ShowResult(const MESH* mesh, const LANDMARKPOINTS* points, bool resetView) = 0;

    // Imports the file at path into the project. Returns true when stored.
    virtual bool ImportFileToProject(const std::string* path) = 0;

    // Adds a mesh and/or point set to the project under the given name. Returns true when stored.
    virtual bool AddResultToProject(const MESH* mesh, const LANDMARKPOINTS* points,
                                    const std::string* name) = 0;

    // Keeps a copy of the point set for the project item itemId. Returns true when kept.
    virtual bool StoreNamedPointSet(std::int32_t itemId, const LANDMARKPOINTS* points) = 0;
};

} // namespace TessorelPluginVersion2
