/*
 * Stands in for the host application in tests: a plugin calls it through the interface, and the
 * test reads afterwards what was asked. The test sets the scripted answers first, runs the code,
 * then compares the public logs. Calls that carry a mesh and points pass through one private
 * helper, which copies the data into the result fields, so these describe the latest such call
 * while the logs keep growing. The only state behind an answer is the count of progress reports.
 */
#pragma once

#include "pluginapi/ITessorelApp.h"

#include <string>
#include <vector>

// A host interface that logs every call as one line of text and answers as scripted.
class RecordingApp : public TessorelPlugin::ITessorelApp
{
public:
    // The SetProgress report (0-based count of reports) that answers false (cancel); -1: never.
    int cancelAtReport = -1;
    // The scripted answers change the return value alone: a call answered with false is still
    // logged and its data still kept.
    bool showResultAnswer = true;
    bool addResultAnswer = true;
    bool importAnswer = true;

    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<std::string> importedPaths;
    // What the last ShowResult or AddResultToProject received.
    int resultMeshPoints = -1;
    int resultMeshTriangles = -1;
    std::vector<TessorelPlugin::POINT> resultPoints;
    std::vector<TessorelPlugin::MESHPOINT> resultMeshVertices;
    std::string resultName;
    // Every AddResultToProject name, and every StoreNamedPointSet key and set, in call order.
    std::vector<std::string> addedNames;
    // Entry i here belongs to entry i of storedSets; both lists grow by one on each
    // StoreNamedPointSet call.
    std::vector<std::int32_t> storedIds;
    std::vector<std::vector<TessorelPlugin::POINT>> storedSets;

    void* GetMainWindow() override
    {
        calls.push_back("GetMainWindow");
        return nullptr;
    }
    std::int32_t Reserved(std::int32_t, std::int32_t) override
    {
        calls.push_back("Reserved");
        return 0;
    }
    bool SetProgress(std::int32_t step, std::int32_t total) override
    {
        calls.push_back("SetProgress " + std::to_string(step) + "/" + std::to_string(total));
        // The count goes up on every report, so just one report is cancelled: with cancelAtReport
        // = 2 the first two answer true, the third false and the fourth true again. -1 never
        // matches because the count starts at 0.
        return m_reports++ != cancelAtReport;
    }
    bool SetStatusText(const TessorelPlugin::String* text) override
    {
        calls.push_back(std::string("SetStatusText ") + text->GetText());
        return true;
    }
    void ShowMessage(const TessorelPlugin::String* text) override
    {
        calls.push_back("ShowMessage");
        messages.push_back(text->GetText());
    }
    bool ShowResult(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points,
                    bool reset) override
    {
        calls.push_back(std::string("ShowResult ") + (reset ? "reset" : "keep"));
        Keep(mesh, points);
        return showResultAnswer;
    }
    bool AddResultToProject(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points,
                            const TessorelPlugin::String* name) override
    {
        calls.push_back(std::string("AddResultToProject ") + name->GetText());
        addedNames.push_back(name->GetText());
        Keep(mesh, points);
        return addResultAnswer;
    }
    bool ImportFileToProject(const TessorelPlugin::String* path) override
    {
        calls.push_back("ImportFileToProject");
        importedPaths.push_back(path->GetText());
        return importAnswer;
    }
    bool StoreNamedPointSet(std::int32_t itemId, const TessorelPlugin::LANDMARKPOINTS* points) override
    {
        calls.push_back("StoreNamedPointSet");
        storedIds.push_back(itemId);
        // An empty set is added before the points are looked at, so a null argument or null data
        // is recorded as an empty set and storedSets stays level with storedIds.
        storedSets.emplace_back();
        if (points != nullptr && points->points.data != nullptr)
            storedSets.back().assign(points->points.data, points->points.data + points->points.count);
        return true;
    }

private:
    // Both pointers are dereferenced unchecked, so unlike StoreNamedPointSet the two result calls
    // need a mesh and points. Everything is copied, which lets a test read it after the caller has
    // freed its buffers.
    void Keep(const TessorelPlugin::MESH* mesh, const TessorelPlugin::LANDMARKPOINTS* points)
    {
        resultMeshPoints = mesh->points.count;
        resultMeshTriangles = mesh->triangles.count;
        resultMeshVertices.assign(mesh->points.data, mesh->points.data + mesh->points.count);
        resultPoints.assign(points->points.data, points->points.data + points->points.count);
        resultName = points->name.GetText();
    }

    int m_reports = 0;
};
