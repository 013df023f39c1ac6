// The project tree's export: the export dialog, then RunExport on a worker with progress in the project
// view's strip and its phase named beside the strip and in the main window's status bar; Cancel there, or
// closing the project, stops it. The run ends with a message of what it wrote.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/DescribePaneAfterLoad.h"
#include "editor/FindOffSurfaceLandmarks.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "views/CViewTaskProgress.h"
#include "morphometrics/ExportPointExtraction.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "project/CExportParameters.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/CModelDatabaseItems.h"
#include "project/FormatExportSummary.h"
#include "project/ProposeExportNames.h"
#include "project/RunExport.h"
#include "project/ui/CExportDialog.h"
#include "trees/DescribeTreesInProjectCopy.h"
#include "trees/ui/ShowStatusWord.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>

namespace
{
// An export run: its parameters and what its progress reports consult to learn whether to go on.
struct CExportRun
{
    CExportParameters parameters;
    CPrimitiveSelection selection;
    std::unique_ptr<CViewTaskProgress> strip; // the project view's strip and its Cancel
    CRegistrationView* view = nullptr;        // where the phase is named
    std::shared_ptr<std::atomic<bool>> alive;

    // Shows the step in the strip; answers false once Cancel was pressed since the start (whatever phase
    // began after the press) or the project is closing.
    // A phase's last step is not the run's end: the bar stays short of it, Cancel live, until the run
    // finishes and the strip rests.
    static bool OnProgress(int step, int total, void* userData)
    {
        auto* run = static_cast<CExportRun*>(userData);
        constexpr long long kScale = 1000;
        const long long done = total > 0 ? kScale * std::clamp(step, 0, total) / total : 0;
        return run->strip->Report(static_cast<int>(std::min(done, kScale - 1)), kScale) && *run->alive;
    }

    // Names the phase that begins ("Checking the specimens...", "Writing files...", ...) beside the strip
    // and in the main window's status bar; answers as OnProgress does.
    static bool OnPhase(const char* text, void* userData)
    {
        auto* run = static_cast<CExportRun*>(userData);
        Platform::PostToUiThread([view = run->view, alive = run->alive, phase = std::string(text)]()
                                 { ShowExportPhase(view, alive, phase); });
        return !run->strip->IsStopped() && *run->alive;
    }

    // Shows phase ("" once the run ends: the status bar says "Ready" again) unless the project is closing
    // (UI thread).
    static void ShowExportPhase(CRegistrationView* view, const std::shared_ptr<std::atomic<bool>>& alive,
                                const std::string& phase)
    {
        if (!*alive || view->IsClosing())
            return;
        view->ShowStatusText(phase);
        ShowStatusWord(phase.empty() ? "Ready" : phase);
    }
};

// The worker: writes the export's files, then reports the end on the UI thread.
void ExportWorkerThread(CExportRun& run, const std::function<void()>& finished)
{
    RunExport(run.parameters);
    // The phase last named is over before the closing words show, and the strip rests under them: no bar,
    // no time left, no live Cancel beside words that say the export ended.
    CExportRun::OnPhase("", &run);
    if (*run.alive)
        run.strip->Rest();
    // The end of the run says what it wrote (a Cancel of the strip: that it stopped, and what it wrote),
    // unless the user answered No to a question or Cancel to an overwrite question before anything was
    // written. A project copy that holds a tree without the specimens of its leaves says so: it cannot
    // compute the tree's shapes again.
    const CExportParameters& p = run.parameters;
    if (*run.alive && (p.stopped || !p.questions.cancelled || !p.written.empty()))
    {
        std::string text = FormatExportSummary(p);
        if (const std::string trees = DescribeTreesInProjectCopy(p); !trees.empty())
            text += "\r\n\r\n" + trees;
        Platform::ShowMessage(text);
    }
    Platform::SendToUiThread(finished);
}
// A pane whose item the task removed: when the item's landmarks live on under another item (a model
// imported under a point set's name took the point set over), the pane's specimen moves to that item with
// what it last read, so that the settling that follows stores the pane's edits there (or asks when the
// task changed them too); answers that item. Otherwise the pane is emptied: there is nothing left to
// store into or read back. 0 when the pane's item is still there.
int ReleaseRemovedItem(CRegistrationDocument& document, CRegistrationView& view, bool isA)
{
    CMeshBlend::CMeshData& meshData = isA ? document.GetMeshDataA() : document.GetMeshDataB();
    CMeshDataRegistrationWindow* pane = isA ? view.GetPaneA() : view.GetPaneB();
    const auto* storage = dynamic_cast<const CMeshBlend::CMeshDatabase*>(meshData.GetStorage());
    if (pane == nullptr || pane->IsLoading() || storage == nullptr)
        return 0;
    const CModelDatabase::CDataItem& item = document.GetDatabase().GetItem(storage->GetItemId());
    if (item.GetId() != 0 && item.GetType() != CModelDatabase::kTypeHole)
        return 0;
    if (const int owner = storage->FindLandmarksOwner(); owner != 0)
    {
        meshData.MoveStorage(CMeshBlend::CMeshDatabase::Create(owner, &document.GetDatabase()));
        return owner;
    }
    meshData.Clear();
    view.OnMeshLoaded(isA);
    return 0;
}

// The project file's path as the settings remember its export folder: absolute and without "." and "..".
std::string ExportFolderKey(const std::string& projectFile)
{
    if (projectFile.empty())
        return {};
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(projectFile, ignored);
    return (absolute.empty() ? std::filesystem::path(projectFile) : absolute).lexically_normal().string();
}

} // namespace

void CDatabaseTreeView::OnExport()
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr || RefuseIfChangedSinceRead())
        return;
    // The panes' unsaved landmark edits reach the project before the dialog reads it. When they cannot,
    // the export stops and the panes keep them (nothing reads the project's older landmarks back).
    if (!m_ownerView->OnStoreLandmarks("The export"))
        return;
    CModelDatabase* database = &document->GetDatabase();
    CExportDialog dialog(this);
    dialog.database = database;
    // Named after the file the project is now, not the name its first file gave it.
    const CExportNames names = ProposeExportNames(database->GetPath(), database->GetName());
    dialog.projectFileName = names.projectCopy;
    dialog.ntsysFileName = names.ntsys;
    // This project's last export folder (also from before it was closed: the settings keep it per project
    // file), else the project's own folder (a new project's too, whatever folder the file dialogs last
    // opened).
    auto* app = CApplicationServices::Get();
    const std::string projectPath = ExportFolderKey(document->GetFilename().utf8_string());
    dialog.folder = m_lastExportFolder;
    if (dialog.folder.empty() && app != nullptr && !projectPath.empty())
        dialog.folder = app->GetSettings().GetExportFolder(projectPath);
    if (dialog.folder.empty() && !document->GetFilename().empty())
        dialog.folder = std::filesystem::path(document->GetFilename().utf8_string()).parent_path().string();
    for (const wxTreeItemId& item : GetSelectedItems())
        dialog.selectedItems.push_back(GetItemIdOf(item));
    // The atlases are found before the dialog shows, so that the search's progress box never stands over
    // the open dialog (which would then no longer hold the window).
    if (!dialog.FindAtlases() || dialog.ShowModal() != wxID_OK)
        return;
    m_lastExportFolder = dialog.folder;
    if (app != nullptr && !projectPath.empty())
        app->GetSettings().SetExportFolder(projectPath, dialog.folder);

    m_ownerView->SetBusy(true);
    auto run = std::make_shared<CExportRun>();
    run->strip = std::make_unique<CViewTaskProgress>(*m_ownerView, nullptr);
    // The bar and its Cancel show from the moment of OK, before the worker's first phase reports.
    run->strip->Report(0, 1);
    run->alive = m_alive;
    CExportParameters& p = run->parameters;
    run->view = m_ownerView;
    p.progress.SetProgressCallback(&CExportRun::OnProgress, run.get());
    p.progress.SetMessageCallback(&CExportRun::OnPhase, run.get());
    p.database = database;
    p.folder = dialog.folder;
    p.projectFileName = dialog.projectFileName;
    p.ntsysFileName = dialog.ntsysFileName;
    p.jobs = dialog.jobs;
    p.atlasId = dialog.atlasId;
    p.useCalibratedCoordinates = dialog.useCalibratedCoordinates;
    run->selection = dialog.primitiveSelection;
    p.selection = &run->selection;
    // The export's questions hold the strip's Cancel while they are open, as an import's do.
    CQuorlCommonView* strip = m_ownerView;
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    p.ask = [strip, alive](const std::string& text)
    {
        bool yes = false;
        AskHoldingStrip(strip, alive,
                        [&]
                        {
                            yes = Platform::ShowMessage(text, {}, Platform::MessageButtons::YesNo,
                                                        Platform::MessageIcon::Question) ==
                                  Platform::MessageAnswer::Yes;
                        });
        return yes;
    };
    p.findOffSurface =
        [database, run = run.get()](const std::vector<int>& items, std::vector<std::pair<int, int>>& found)
    { return FindOffSurfaceSpecimens(*database, items, run->parameters.progress, found); };
    const bool allowDuplicates = app ? app->GetSettings().Get().allowDuplicates : true;
    if (app)
        p.missingValue = app->GetMissingValue();
    SetUpQuestions(p.questions, strip, alive);
    p.extractPoints = MakeExportPointExtraction(&run->selection, allowDuplicates, p.progress, false,
                                                [](const std::string& text) { Platform::ShowMessage(text); });
    auto finished = [this, alive]()
    {
        if (!*alive)
            return;
        // Also after a worker that failed.
        CExportRun::ShowExportPhase(m_ownerView, alive, "");
        OnProjectTaskFinished("the export");
    };
    m_workers.Start([run, finished]() { ExportWorkerThread(*run, finished); }, finished);
}

std::vector<CKeptPaneLandmarks> CDatabaseTreeView::OnProjectTaskFinished(
    const std::string& task, const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle,
    const CJoinedPanes& joined)
{
    if (m_ownerView == nullptr || m_ownerView->IsClosing())
        return {};
    std::pair<int, int> movedTo{0, 0}; // per pane A and B, the item its landmarks moved to
    if (CRegistrationDocument* document = GetProjectDocument())
        movedTo = {ReleaseRemovedItem(*document, *m_ownerView, true),
                   ReleaseRemovedItem(*document, *m_ownerView, false)};
    // The panes settle their landmarks with the store first (keeping edits made meanwhile, taking what
    // the task stored, asking where both changed): a pane whose model got a new mesh writes what it holds
    // before it loads that mesh, which must not be the landmarks from before the task.
    std::vector<CKeptPaneLandmarks> kept = m_ownerView->OnReloadLandmarks(task, settle, joined);
    ReloadReplacedMeshes();
    // A pane whose point set a model took over shows the model, with the landmarks just settled.
    for (const bool isA : {true, false})
        if (const int model = isA ? movedTo.first : movedTo.second; model != 0)
        {
            const std::string name = GetProjectDocument()->GetDatabase().GetItem(model).GetName();
            if (LoadItemIntoPane(isA, model))
                m_ownerView->ShowPaneNews(DescribeTakenOverPointSet(isA ? "A" : "B", name));
        }
    m_ownerView->SetBusy(false);
    // The strip rests: no bar, no time left, Cancel disabled (a stopped task leaves it mid-way).
    CViewTaskProgress(*m_ownerView, nullptr).Rest();
    NotifyProjectChanged();
    return kept;
}
