/*
 * Joins the interface a plug-in calls to the implementation that does the work. Both bases declare
 * these functions virtual, so each override here replaces both: a call through either base pointer
 * arrives in this class and goes on to the implementation, which holds the operation's state. The
 * forwarding calls name the implementation class because an unqualified call would pick the
 * override again and recurse without end.
 */
#pragma once

#include "pluginapi/ITessorelApp.h"
#include "pluginhost/CPluginOperationHelperImplementation.h"

// The host object of one plug-in operation as the version-258 interface: each slot runs the
// implementation's service of the same name. A version-2 plug-in reaches it through TempApp.
class CPluginOperationHelperV3 : public TessorelPlugin::ITessorelApp,
                                 public CPluginOperationHelperImplementation
{
public:
    void* GetMainWindow() override { return CPluginOperationHelperImplementation::GetMainWindow(); }
    std::int32_t Reserved(std::int32_t first, std::int32_t second) override
    {
        return CPluginOperationHelperImplementation::Reserved(first, second);
    }
    bool SetProgress(std::int32_t step, std::int32_t total) override
    {
        return CPluginOperationHelperImplementation::SetProgress(step, total);
    }
    bool SetStatusText(const TessorelPlugin::String* text) override
    {
        return CPluginOperationHelperImplementation::SetStatusText(text);
    }
    // After HoldMessages the text is only kept for GetClosingWords, so a return does not mean that
    // the user has seen it.
    void ShowMessage(const TessorelPlugin::String* text) override
    {
        CPluginOperationHelperImplementation::ShowMessage(text);
    }
    bool ShowResult(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points,
                    bool resetView) override
    {
        return CPluginOperationHelperImplementation::ShowResult(mesh, points, resetView);
    }
    bool AddResultToProject(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points,
                            const TessorelPlugin::String* name) override
    {
        return CPluginOperationHelperImplementation::AddResultToProject(mesh, points, name);
    }
    bool ImportFileToProject(const TessorelPlugin::String* path) override
    {
        return CPluginOperationHelperImplementation::ImportFileToProject(path);
    }
    // Only keeps the set; the item's landmarks change when ApplyStoredPointSets is called on the
    // implementation.
    bool StoreNamedPointSet(std::int32_t itemId, const TessorelPlugin::LANDMARKPOINTS* points) override
    {
        return CPluginOperationHelperImplementation::StoreNamedPointSet(itemId, points);
    }
};
