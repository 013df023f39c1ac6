#pragma once

#include "pluginapi/ITessorelApp.h"
#include "pluginapi/version2/ITessorelApp.h"

// Presents a version-258 host object to a version-2 plug-in: every call is converted to the current
// records and forwarded to the slot of the same meaning. Lives for one invoke call; does not own the
// inner object.
class TempApp : public TessorelPluginVersion2::ITessorelApp
{
public:
    explicit TempApp(TessorelPlugin::ITessorelApp* inner) : m_inner(inner) {}

    void* GetMainWindow() override;
    bool SetProgress(std::int32_t step, std::int32_t total) override;
    bool SetStatusText(const std::string* text) override;
    void ShowMessage(const std::string* text) override;
    bool ShowResult(const TessorelPluginVersion2::MESH* mesh,
                    const TessorelPluginVersion2::LANDMARKPOINTS* points, bool resetView) override;
    bool ImportFileToProject(const std::string* path) override;
    bool AddResultToProject(const TessorelPluginVersion2::MESH* mesh,
                            const TessorelPluginVersion2::LANDMARKPOINTS* points,
                            const std::string* name) override;
    bool StoreNamedPointSet(std::int32_t itemId,
                            const TessorelPluginVersion2::LANDMARKPOINTS* points) override;

private:
    TessorelPlugin::ITessorelApp* m_inner;
};
