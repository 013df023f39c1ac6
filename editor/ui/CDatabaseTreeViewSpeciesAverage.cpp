// The project tree's species average: the resolution dialog, then ComputeSpeciesAverage on a worker with
// its five steps in the project view's strip. The blob files go into a private temporary folder, removed
// with the tree; the average is written beside the project file, shown in pane C and opened as a mesh
// document. Cancel in the strip, or closing the project, stops it at once (its work asks all along), and a
// cancelled average says so in the status line.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "fields/ComputeSpeciesAverage.h"
#include "fields/SpeciesAverageBar.h"
#include "landmarks/CLandmarkData.h"
#include "platform/PrivateFolders.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/CModelDatabase.h"
#include "project/FindSpeciesAverageAtlases.h"
#include "project/ui/CSpeciesAverageDialog.h"
#include "project/ui/FindAtlasesShowingProgress.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "trees/ui/ShowStatusWord.h"
#include "views/CViewTaskProgress.h"

#include <wx/docview.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

namespace
{
// Shows text beside the project view's strip and in the main window's status bar.
void ShowAverageStatus(CRegistrationView& view, const std::string& text)
{
    view.ShowStatusText(text);
    ShowStatusWord(text);
}

// One species-average run: its input and what its progress reports consult to learn whether to go on.
// Removes a run's working folder with everything in it; a file another program holds stays behind.
void RemoveWorkingFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

struct CAverageRun
{
    CMeshBlend::CMeshList specimens;
    CSpeciesAverageInput input;
    std::unique_ptr<CViewTaskProgress> strip; // the project view's strip and its Cancel
    CProgressManager steps;                   // the five steps, shown in the strip
    CProgressManager work;                    // the inner work, not shown
    CRegistrationView* view = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;
    CMesh average;
    std::string written;
    std::string notes; // the alignment's reports and the lattice's clamp notice; written by the worker
    CSpeciesAverageResult result = CSpeciesAverageResult::Failed;

    // Cancel counts from the start: a press just before a new step is not lost.
    bool GoOn() const { return *alive && !strip->IsStopped(); }

    // Shows the bar's position on the strip; the fifth step ends the strip's run.
    bool Show(int position)
    {
        return strip->Report(std::min(position, kSpeciesAverageBar - 1), kSpeciesAverageBar) && *alive;
    }

    // Shows the step in the strip and names its phase beside it.
    static bool OnStep(int step, int total, void* userData)
    {
        auto* run = static_cast<CAverageRun*>(userData);
        const std::string phase = SpeciesAveragePhase(step);
        if (!phase.empty())
            Platform::PostToUiThread(
                [view = run->view, alive = run->alive, phase]()
                {
                    if (*alive && !view->IsClosing())
                        ShowAverageStatus(*view, phase);
                });
        std::lock_guard<std::mutex> lock(run->reporting);
        if (step >= total)
            return run->strip->Report(step, total) && *run->alive;
        return run->Show(run->bar->Step(step));
    }
    // Each report of the inner work (alignment, fields pass, surface pass) moves the bar on with the work
    // done since (CSpeciesAverageBar); it asks from several threads, and the strip takes one report at a time.
    static bool OnWork(int inner, int innerTotal, void* userData)
    {
        auto* run = static_cast<CAverageRun*>(userData);
        std::lock_guard<std::mutex> lock(run->reporting);
        return run->Show(run->bar->Inner(inner, innerTotal)) && run->GoOn();
    }
    static bool OnWorkText(const char*, void* userData)
    {
        return static_cast<CAverageRun*>(userData)->GoOn();
    }

    std::optional<CSpeciesAverageBar> bar; // made once the resolution is known
    std::mutex reporting;                  // one report at a time to the strip
};

// Where the average went: pane C, a new mesh tab, and the file beside the project.
std::string SpeciesAverageDoneMessage(const std::string& written)
{
    const std::filesystem::path file(written);
    return "Finished computing species average. The result will be placed in pane C and opened in a new mesh "
           "tab. It was saved beside the project as \"" +
           file.filename().string() + "\" in " + file.parent_path().string() + ".";
}

// "<project title> average.ply" in the project file's folder.
std::string AveragePlyPath(const wxDocument& document)
{
    const std::filesystem::path project(document.GetFilename().utf8_string());
    return (project.parent_path() / (project.stem().string() + " average.ply")).string();
}
} // namespace

void CDatabaseTreeView::OnSpeciesAverage()
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr || RefuseIfChangedSinceRead())
        return;
    CModelDatabase* database = &document->GetDatabase();
    std::vector<int> ids;
    for (const wxTreeItemId& item : GetSelectedItems())
    {
        const int id = GetItemIdOf(item);
        if (id != 0 && GetItemType(id) == CModelDatabase::kTypeModel)
            ids.push_back(id);
    }
    const std::string whatToSelect = "Select the specimens to average in the project tree (two at least, or "
                                     "one paired with an atlas), then choose Create species average... again.";
    if (ids.empty())
    {
        Platform::ShowMessage("No specimen is selected. " + whatToSelect, "Species Average");
        return;
    }
    // The panes' unsaved landmarks and pairs reach the project before the average reads it.
    if (!m_ownerView->OnStoreLandmarks("The species average"))
        return;
    // The selected models, then the models outside the selection that they are paired with: the project's
    // atlas is offered (and chosen at first) whether or not it is averaged.
    // The search grows with the study: it runs on a worker, with progress and Cancel when it takes long.
    std::vector<int> atlases;
    int paired = 0;
    if (RunAtlasSearchShowingProgress(this, "Species Average", ids.size(),
                                      [&](const CProgressManager& progress) {
                                          paired =
                                              FindSpeciesAverageAtlases(*database, ids, atlases, progress);
                                      }) ||
        paired < 0)
        return;
    if (atlases.size() < 2)
    {
        Platform::ShowMessage("Only one specimen is selected, and it is paired with no atlas. " + whatToSelect,
                              "Species Average");
        return;
    }
    std::vector<std::string> names;
    for (const int id : atlases)
        names.push_back(database->GetItem(id).GetName() +
                        (names.size() < ids.size() ? "" : " (aligns the others, not averaged)"));
    CSpeciesAverageDialog dialog(nullptr, names, paired);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The chosen atlas goes first: the alignment pairs the others through it and the average takes its frame.
    const bool atlasAveraged = dialog.atlas < static_cast<int>(ids.size());
    if (!atlasAveraged)
        ids.insert(ids.begin(), atlases.at(static_cast<std::size_t>(dialog.atlas)));
    else if (dialog.atlas > 0)
        std::rotate(ids.begin(), ids.begin() + dialog.atlas, ids.begin() + dialog.atlas + 1);
    if (ids.size() < 2)
    {
        Platform::ShowMessage("Only one specimen is selected, and it is its own atlas. " + whatToSelect,
                              "Species Average");
        return;
    }
    auto run = std::make_shared<CAverageRun>();
    for (const int id : ids)
        run->specimens.Add(CMeshBlend::CMeshDatabase::Create(id, database));
    std::string folderError;
    const std::string folder =
        Platform::MakePrivateFolder(Platform::PrivateUse::Working, "Average", folderError);
    if (folder.empty())
    {
        Platform::ShowMessage("An error occurred during the averaging process.\r\n\r\nThe species average "
                              "could not begin: no working folder could be made (" +
                              folderError + ").");
        return;
    }
    m_temporaryFiles.push_back(folder);
    run->input.folder = folder + "/";
    run->input.specimens = &run->specimens;
    run->input.atlasAveraged = atlasAveraged;
    run->input.resolution = dialog.resolution;
    run->bar.emplace(dialog.resolution, run->specimens.GetCount());
    run->input.plyPath = AveragePlyPath(*document);
    run->view = m_ownerView;
    run->alive = m_alive;
    run->strip = std::make_unique<CViewTaskProgress>(*m_ownerView, nullptr);
    run->steps.SetProgressCallback(&CAverageRun::OnStep, run.get());
    run->work.SetProgressCallback(&CAverageRun::OnWork, run.get());
    run->work.SetMessageCallback(&CAverageRun::OnWorkText, run.get());
    m_ownerView->SetBusy(true);
    m_ownerView->ShowStatusText("");
    m_workers.Start(
        [this, run]()
        {
            // The alignment's reasons are shown with the result's message, in one box.
            CAlignmentOptions options;
            options.report = [run](const std::string& text)
            { run->notes += (run->notes.empty() ? "" : "\r\n\r\n") + text; };
            std::string clampNotice;
            run->result = ComputeSpeciesAverage(run->input, run->steps, run->work, run->average, run->written,
                                                options, nullptr, &clampNotice);
            if (!clampNotice.empty())
                options.report(clampNotice);
            // Nothing of the working files is needed once the average ends: a long session would pile
            // them up in the temporary folder.
            RemoveWorkingFolder(run->input.folder);
            Platform::SendToUiThread(
                [this, run]()
                {
                    if (*run->alive)
                        OnSpeciesAverageFinished(run->result, run->average, run->written, run->notes);
                });
        },
        [this, run]()
        {
            // The error itself was shown in a box of its own.
            RemoveWorkingFolder(run->input.folder);
            if (*run->alive)
                OnSpeciesAverageFinished(CSpeciesAverageResult::Failed, run->average, run->written,
                                         run->notes + (run->notes.empty() ? "" : "\r\n\r\n") +
                                             "The species average stopped on the unexpected error shown "
                                             "before this message.");
        });
}

void CDatabaseTreeView::OnSpeciesAverageFinished(CSpeciesAverageResult result, const CMesh& average,
                                                 const std::string& written, const std::string& notes)
{
    if (m_ownerView == nullptr || m_ownerView->IsClosing())
        return;
    m_ownerView->SetBusy(false);
    // The strip rests: no bar, no time left, Cancel disabled (a stopped run leaves it mid-way).
    CViewTaskProgress(*m_ownerView, nullptr).Rest();
    const std::string more = notes.empty() ? "" : "\r\n\r\n" + notes;
    if (result == CSpeciesAverageResult::Cancelled)
        ShowAverageStatus(*m_ownerView, "Species average cancelled.");
    if (result == CSpeciesAverageResult::Failed)
    {
        ShowAverageStatus(*m_ownerView, "Species average failed.");
        Platform::ShowMessage("An error occurred during the averaging process." + more);
    }
    if (result != CSpeciesAverageResult::Done)
        return;
    ShowAverageStatus(*m_ownerView, "Species average written to \"" +
                                        std::filesystem::path(written).filename().string() + "\".");
    Platform::ShowMessage(SpeciesAverageDoneMessage(written) + more);
    // Pane C names the average as its file does, and so does a copy stored from it (Import from C).
    const std::string name = std::filesystem::path(written).stem().string();
    m_ownerView->GetPaneC()->SetMesh(average, CLandmarkData(), true, name, "", 0, name);
    if (wxDocManager* manager = m_document ? m_document->GetDocumentManager() : nullptr)
        manager->CreateDocument(wxString::FromUTF8(written), wxDOC_SILENT);
}
