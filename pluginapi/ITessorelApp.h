#pragma once

#include "pluginapi/LANDMARKPOINTS.h"
#include "pluginapi/MESH.h"
#include "pluginapi/String.h"

#include <cstdint>

namespace TessorelPlugin
{

// The host interface of interface version 258, handed to every operation call. A running operation
// calls back into the program through it, on the operation's worker thread. The object belongs to the
// host and lives until the invoke call returns. Records passed in belong to the plug-in; the host reads
// them during the call and copies what it keeps. The declaration order fixes the virtual-table slots.
class ITessorelApp
{
public:
    virtual ~ITessorelApp() = default;

    // The program's main window (an opaque handle).
    virtual void* GetMainWindow() = 0;

    // Reserved; ignores both values and answers 0.
    virtual std::int32_t Reserved(std::int32_t first, std::int32_t second) = 0;

    // Reports progress as step of total. Returns false when the operation should stop.
    virtual bool SetProgress(std::int32_t step, std::int32_t total) = 0;

    // Shows a status text. Returns false when the operation should stop.
    virtual bool SetStatusText(const String* text) = 0;

    // Shows a message to the user and returns when it was acknowledged.
    virtual void ShowMessage(const String* text) = 0;

    // Shows a mesh and/or point set as the result view, optionally resetting the view. Always true.
    virtual bool ShowResult(const MESH* mesh, const LANDMARKPOINTS* points, bool resetView) = 0;

    // Adds a mesh and/or point set to the project under the given name. Returns true when stored.
    virtual bool AddResultToProject(const MESH* mesh, const LANDMARKPOINTS* points, const String* name) = 0;

    // Imports the file at path into the project. Returns true when stored.
    virtual bool ImportFileToProject(const String* path) = 0;

    // Keeps a copy of the point set for the project item itemId; it is written into that item's
    // landmark data when the operation ends. Returns true when kept.
    virtual bool StoreNamedPointSet(std::int32_t itemId, const LANDMARKPOINTS* points) = 0;
};

} // namespace TessorelPlugin
