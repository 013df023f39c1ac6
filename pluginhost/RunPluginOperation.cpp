#include "pluginhost/RunPluginOperation.h"

#include "morphometrics/ExportPointExtraction.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/PluginHostRecords.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
bool NeedsMeshes(int type)
{
    return type == 1 || type == 2 || type == 3;
}

bool NeedsPointSets(int type)
{
    return type == 0 || type == 2 || type == 3;
}

bool FillMeshes(CPluginOperationHelperV3& host, TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                std::string& report)
{
    std::vector<int> models;
    for (const int id : host.itemIds)
    {
        if (host.database->GetItem(id).GetType() == CModelDatabase::kTypeModel)
            models.push_back(id);
    }
    meshes.Resize(static_cast<std::int32_t>(models.size()));
    for (std::size_t i = 0; i < models.size(); ++i)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> item(
            CMeshBlend::CMeshDatabase::Create(models[i], host.database));
        CMesh mesh(CMesh::kUpdateVertexNormals);
        if (!item || !item->LoadMesh(mesh))
        {
            report += "Could not load the mesh of " + host.database->GetItem(models[i]).GetName() + ".\r\n";
            return false;
        }
        mesh.Update(CProgressManager());
        PluginHostRecords::FillPluginMesh(mesh, item->GetName(), models[i], meshes.data[i]);
        host.progress.SetProgress(static_cast<int>(i + 1), static_cast<int>(models.size()));
    }
    return true;
}

bool FillPointSets(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                   TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report)
{
    const ReportFunction collect = [&report](const std::string& text) { report += text + "\r\n"; };
    if (host.atlasId == 0)
    {
        collect("Landmark points need an atlas.");
        return false;
    }
    const bool ownLandmarks = request.operation.type == 3;
    const auto extract = MakeExportPointExtraction(request.selection, request.operation.allowDuplicates != 0,
                                                   host.progress, ownLandmarks, collect);
    std::unique_ptr<CMeshBlend::CMeshDatabase> atlas(
        CMeshBlend::CMeshDatabase::Create(host.atlasId, host.database));
    std::vector<int> items = host.itemIds;
    std::sort(items.begin(), items.end());
    CMeshBlend::CMeshList sources;
    for (const int id : items)
        sources.Add(CMeshBlend::CMeshDatabase::Create(id, host.database));
    std::vector<CNamedPointSet> points;
    CMeshBlend::CMeshList kept;
    if (!atlas || !extract(*atlas, sources, points, kept) ||
        kept.GetCount() != static_cast<int>(points.size()))
    {
        if (report.empty())
            collect("No landmark points could be extracted.");
        return false;
    }
    sets.Resize(static_cast<std::int32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const CMeshBlend::CMeshInterface* specimen = kept.Get(static_cast<int>(i));
        int itemId = 0;
        for (const int id : items)
        {
            if (specimen != nullptr && specimen->RefersToItem(id))
                itemId = id;
        }
        PluginHostRecords::FillPluginPoints(points[i], specimen ? specimen->GetName() : std::string(), itemId,
                                            sets.data[i]);
    }
    return true;
}
} // namespace

bool FillPluginInputs(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                      TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                      TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report)
{
    if (host.database == nullptr)
        return false;
    const int type = request.operation.type;
    if (NeedsMeshes(type) && !FillMeshes(host, meshes, report))
        return false;
    return !NeedsPointSets(type) || FillPointSets(host, request, sets, report);
}

bool RunPluginOperation(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                        std::string& report)
{
    report.clear();
    if (host.plugin == nullptr || host.operationIndex < 0)
        return false;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    if (!FillPluginInputs(host, request, meshes, sets, report))
        return false;
    std::string error;
    const bool succeeded = host.plugin->InvokeOperation(request.operation.type, host.operationIndex, &meshes,
                                                        &sets, &host, &error);
    if (!succeeded)
    {
        report += error;
        return false;
    }
    if (request.operation.type == 3)
        return host.ApplyStoredPointSets(report);
    return true;
}
