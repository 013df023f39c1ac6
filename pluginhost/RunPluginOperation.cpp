#include "pluginhost/RunPluginOperation.h"

#include "morphometrics/ExportPointExtraction.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/CPluginRunWatch.h"
#include "pluginhost/FindUnpairedTargetLandmarks.h"
#include "pluginhost/PluginHostRecords.h"
#include "pluginhost/TemplateEdgeOnTarget.h"
#include "project/CExportParameters.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/RunExport.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <map>
#include <set>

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

bool IsMeshFormat(int code)
{
    return code == CExportParameters::kPly || code == CExportParameters::kStl ||
           code == CExportParameters::kObj;
}

bool IsPointFormat(int code)
{
    return code == CExportParameters::kNtsys || code == CExportParameters::kPoints;
}

// The job item a specimen's back end stands for; 0 when none.
int SpecimenItem(const CMeshBlend::CMeshInterface* specimen, const std::set<int>& items)
{
    for (const int id : items)
    {
        if (specimen != nullptr && specimen->RefersToItem(id))
            return id;
    }
    return 0;
}

// The kept specimens the plug-in receives, in the extraction's order (the atlas first): those a mesh job
// registered when the type takes meshes, those with extracted points when it takes point sets, and with
// both only those that have both, so that mesh i and set i belong to one specimen.
std::vector<int> ReceivingSpecimens(const CExportPluginOutput& output, int type,
                                    const std::set<int>& meshItems)
{
    std::vector<int> kept;
    for (int i = 0; i < output.specimens.GetCount(); ++i)
    {
        const CMeshBlend::CMeshInterface* specimen = output.specimens.Get(i);
        const bool hasMesh = SpecimenItem(specimen, meshItems) != 0;
        const bool hasPoints = i < static_cast<int>(output.points.size());
        if ((!NeedsMeshes(type) || hasMesh) && (!NeedsPointSets(type) || hasPoints))
            kept.push_back(i);
    }
    return kept;
}

// The operation's items that reach the plug-in: those of the records of the vector its type takes (the
// meshes for type codes 1 to 3, the point sets for 0), counted when they are among the selected items.
int ReceivedItems(const CPluginOperationHelperV3& host, int type,
                  const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                  const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets)
{
    std::set<int> received;
    auto count = [&](int itemId)
    {
        if (std::find(host.itemIds.begin(), host.itemIds.end(), itemId) != host.itemIds.end())
            received.insert(itemId);
    };
    if (NeedsMeshes(type))
        for (std::int32_t i = 0; meshes.data != nullptr && i < meshes.count; ++i)
            count(meshes.data[i].itemId);
    else
        for (std::int32_t i = 0; sets.data != nullptr && i < sets.count; ++i)
            count(sets.data[i].itemId);
    return static_cast<int>(received.size());
}

// Whether at least the operation's minimum of selected items reaches the plug-in: the menu counts the
// selected items, but fewer may be received (a point set for an operation that takes meshes, a specimen
// whose points were not extracted). Out: report - why not.
bool ReachesMinimum(const CPluginOperationHelperV3& host, const CPluginOperation& operation,
                    const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                    const TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report)
{
    const int minimum = operation.minItems;
    const int received = ReceivedItems(host, operation.type, meshes, sets);
    if (received >= minimum)
        return true;
    report += host.DescribeOperation() + " needs at least " + std::to_string(minimum) + " selected item" +
              (minimum == 1 ? "" : "s") + " that it can take, and got " + std::to_string(received) +
              "; it was not run.\r\n";
    return false;
}

// One MESH per receiving specimen, loaded with its vertex normals as every computation loads a specimen
// (CMeshData::LoadMesh: facing outward, as the points handed beside it were computed on it), so that a
// plug-in sees its mesh's normals and its landmarks' agree; the stored mesh is not changed.
bool ConvertMeshes(const CExportPluginOutput& output, const std::vector<int>& kept,
                   const std::set<int>& meshItems, TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                   std::string& report)
{
    meshes.Resize(static_cast<std::int32_t>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const CMeshBlend::CMeshInterface* specimen = output.specimens.Get(kept[i]);
        CMeshBlend::CMeshData loaded;
        loaded.SetStorage(specimen->Clone());
        if (!loaded.LoadMesh())
        {
            report += "Could not load the mesh of " + specimen->GetName() + ".\r\n";
            return false;
        }
        PluginHostRecords::FillPluginMesh(loaded.GetMesh(), specimen->GetName(),
                                          SpecimenItem(specimen, meshItems), meshes.data[i]);
    }
    return true;
}

// One LANDMARKPOINTS per receiving specimen's extracted point set, named after the specimen.
void ConvertPointSets(const CExportPluginOutput& output, const std::vector<int>& kept,
                      const std::set<int>& pointItems,
                      TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets)
{
    sets.Resize(static_cast<std::int32_t>(kept.size()));
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        const CMeshBlend::CMeshInterface* specimen = output.specimens.Get(kept[i]);
        PluginHostRecords::FillPluginPoints(output.points[static_cast<std::size_t>(kept[i])],
                                            specimen ? specimen->GetName() : std::string(),
                                            SpecimenItem(specimen, pointItems), sets.data[i]);
    }
}
// The template's (mesh 0's) mean edge length on each other mesh, by its item.
std::map<int, float> TemplateEdges(const TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes)
{
    std::map<int, float> edges;
    for (std::int32_t i = 1; meshes.data != nullptr && i < meshes.count; ++i)
        edges[meshes.data[i].itemId] = TemplateEdgeOnTarget(meshes.data[0], meshes.data[i]);
    return edges;
}
} // namespace

std::vector<std::pair<int, int>> MakePluginJobs(const CModelDatabase& database, int type,
                                                const std::vector<int>& items)
{
    std::vector<std::pair<int, int>> jobs;
    for (const int id : items)
    {
        const int itemType = id != 0 ? database.GetItem(id).GetType() : 0;
        if (NeedsMeshes(type) && itemType == CModelDatabase::kTypeModel)
            jobs.emplace_back(CExportParameters::kPly, id);
        if (NeedsPointSets(type) &&
            (itemType == CModelDatabase::kTypeModel || itemType == CModelDatabase::kTypePoints))
            jobs.emplace_back(CExportParameters::kPoints, id);
    }
    return jobs;
}

bool FillPluginInputs(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                      TessorelPlugin::Vector<TessorelPlugin::MESH>& meshes,
                      TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>& sets, std::string& report)
{
    if (host.database == nullptr)
        return false;
    const int type = request.operation.type;
    CExportParameters parameters;
    parameters.database = host.database;
    parameters.progress = host.progress;
    parameters.atlasId = host.atlasId;
    parameters.jobs = request.jobs;
    // With meshes and point sets the atlas is the template, mesh 0, whether or not it was selected.
    const auto atlasMesh = std::make_pair(CExportParameters::kPly, host.atlasId);
    if (NeedsMeshes(type) && NeedsPointSets(type) && host.atlasId != 0 &&
        std::none_of(parameters.jobs.begin(), parameters.jobs.end(),
                     [&](const auto& job) { return IsMeshFormat(job.first) && job.second == host.atlasId; }))
        parameters.jobs.push_back(atlasMesh);
    parameters.questions.report = [&report](const std::string& text) { report += text + "\r\n"; };
    parameters.extractPoints =
        MakeExportPointExtraction(request.selection, request.operation.allowDuplicates != 0, host.progress,
                                  type == 3, parameters.questions.report);
    CExportPluginOutput output;
    parameters.pluginOutput = &output;
    if (!RunExport(parameters))
        return false;
    std::set<int> meshItems;
    std::set<int> pointItems;
    for (const auto& [code, id] : parameters.jobs)
    {
        if (IsMeshFormat(code))
            meshItems.insert(id);
        else if (IsPointFormat(code))
            pointItems.insert(id);
    }
    const std::vector<int> kept = ReceivingSpecimens(output, type, meshItems);
    if (!meshItems.empty() && !ConvertMeshes(output, kept, meshItems, meshes, report))
        return false;
    // A set carries its specimen's item, as its mesh does: the atlas added only as the template included.
    std::set<int> specimenItems = pointItems;
    specimenItems.insert(meshItems.begin(), meshItems.end());
    if (!pointItems.empty())
        ConvertPointSets(output, kept, specimenItems, sets);
    return true;
}

std::string DescribePluginRunEnd(bool succeeded, bool cancelled, const std::string& operation,
                                 const std::string& report, const std::string& closingWords, bool invoked)
{
    std::string text;
    // Success after Cancel: the plug-in went on without answering the stop.
    if (succeeded && cancelled)
        text =
            "The plug-in did not stop when asked: " + operation + " ran on after Cancel to its end.\r\n\r\n";
    text += closingWords.empty() ? "" : closingWords + "\r\n\r\n";
    if (succeeded)
        text += "Finished plugin operation.";
    else if (cancelled)
        text += "The plugin operation " + operation + " was cancelled.";
    else if (!invoked)
        text += "The plugin operation " + operation +
                " was not run: the plug-in was not called, as the selection lacks what it needs.";
    else
        text += "An error occurred during the plugin operation.";
    if (!succeeded && !report.empty())
        text += "\r\n\r\n" + report;
    return text;
}

bool RunPluginOperation(CPluginOperationHelperV3& host, const CPluginOperationRequest& request,
                        std::string& report)
{
    report.clear();
    host.invoked = false;
    if (host.plugin == nullptr || host.operationIndex < 0)
        return false;
    TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS> sets;
    TessorelPlugin::Vector<TessorelPlugin::MESH> meshes;
    if (!FillPluginInputs(host, request, meshes, sets, report))
        return false;
    if (!ReachesMinimum(host, request.operation, meshes, sets, report))
        return false;
    host.progress.SetText(CPluginRunWatch::DescribeRunning(host.DescribeOperation()).c_str());
    if (request.operation.type == 3)
        host.HoldMessages();
    std::string error;
    host.invoked = true;
    const bool succeeded = host.plugin->InvokeOperation(request.operation.type, host.operationIndex, &meshes,
                                                        &sets, &host, &error);
    report += error;
    // What the host refused or the project could not store is said, whatever the plug-in made of it.
    report += host.GetStoreFailures();
    if (!succeeded)
    {
        const bool stopped = host.callbacks.isStopAsked && host.callbacks.isStopAsked();
        host.RefuseWriteBack(stopped ? "the operation was stopped" : "the operation failed");
        return false;
    }
    const bool allStored = host.GetStoreFailures().empty();
    bool written = allStored;
    if (request.operation.type == 3)
    {
        // A part of the result refused refuses the whole write-back, before anything of it is written.
        if (!allStored)
            host.RefuseWriteBack("a part of the operation's result was refused (below)");
        else
        {
            host.SetTemplateEdges(TemplateEdges(meshes));
            written = host.ApplyStoredPointSets(report, request.selection);
        }
    }
    // Said after the write-back, of the targets' landmarks as the plug-in met them, so that a landmark the
    // write-back paired in place is told once, as paired. Except for type code 3, which hands each specimen
    // its own landmarks, the plug-in receives only what every target has paired.
    if (NeedsMeshes(request.operation.type) && NeedsPointSets(request.operation.type))
        host.AddLandmarkNotes(
            FindUnpairedTargetLandmarks(host, meshes, sets, request.selection, request.operation.type != 3));
    return written;
}
