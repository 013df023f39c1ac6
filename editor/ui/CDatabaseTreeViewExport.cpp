// The project tree's export: the export dialog, then RunExport on a worker with progress in the project
// view's strip; Cancel there, or closing the project, stops it. The run ends with a message of what it
// wrote.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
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
#include "project/RunExport.h"
#include "project/ui/CExportDialog.h"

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
    std::shared_ptr<std::atomic<bool>> alive;

    // Shows the step in the strip; answers false once Cancel was pressed since the start (whatever phase
    // began after the press) or the project is closing.
    static bool OnProgress(int step, int total, void* userData)
    {
        auto* run = static_cast<CExportRun*>(userData);
        return run->strip->Report(step, total) && *run->alive;
    }
};

// The worker: writes the export's files, then reports the end on the UI thread.
void ExportWorkerThread(CExportRun& run, const std::function<void()>& finished)
{
    RunExport(run.parameters);
    // The end of the run says what it wrote, unless the user stopped it before anything was written.
    if (*run.alive && (!run.parameters.questions.cancelled || !run.parameters.written.empty()))
        Platform::ShowMessage(FormatExportSummary(run.parameters));
    Platform::SendToUiThread(finished);
}
// Empties a pane whose item the task removed (a point set a model took over on import): its landmarks
// were stored before the task and now belong to the model, and there is nothing left to read back.
void ReleaseRemovedItems(CRegistrationDocument& document, CRegistrationView& view)
{
    for (bool isA : {true, false})
    {
        CMeshBlend::CMeshData& meshData = isA ? document.GetMeshDataA() : document.GetMeshDataB();
        CMeshDataRegistrationWindow* pane = isA ? view.GetPaneA() : view.GetPaneB();
        const auto* storage = dynamic_cast<const CMeshBlend::CMeshDatabase*>(meshData.GetStorage());
        if (pane == nullptr || pane->IsLoading() || storage == nullptr)
            continue;
        const CModelDatabase::CDataItem& item = document.GetDatabase().GetItem(storage->GetItemId());
        if (item.GetId() != 0 && item.GetType() != CModelDatabase::kTypeHole)
            continue;
        meshData.Clear();
        view.OnMeshLoaded(isA);
    }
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
    dialog.projectFileName = database->GetName() + ".tess";
    dialog.ntsysFileName = database->GetName() + ".dta";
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
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_lastExportFolder = dialog.folder;
    if (app != nullptr && !projectPath.empty())
        app->GetSettings().SetExportFolder(projectPath, dialog.folder);

    m_ownerView->SetBusy(true);
    auto run = std::make_shared<CExportRun>();
    run->strip = std::make_unique<CViewTaskProgress>(*m_ownerView, nullptr);
    run->alive = m_alive;
    CExportParameters& p = run->parameters;
    p.progress.SetProgressCallback(&CExportRun::OnProgress, run.get());
    p.database = database;
    p.folder = dialog.folder;
    p.projectFileName = dialog.projectFileName;
    p.ntsysFileName = dialog.ntsysFileName;
    p.jobs = dialog.jobs;
    p.atlasId = dialog.atlasId;
    p.useCalibratedCoordinates = dialog.useCalibratedCoordinates;
    run->selection = dialog.primitiveSelection;
    p.selection = &run->selection;
    p.ask = [](const std::string& text)
    {
        return Platform::ShowMessage(text, {}, Platform::MessageButtons::YesNo,
                                     Platform::MessageIcon::Question) == Platform::MessageAnswer::Yes;
    };
    p.findOffSurface = [database](const std::vector<int>& items)
    { return FindOffSurfaceSpecimens(*database, items); };
    const bool allowDuplicates = app ? app->GetSettings().Get().allowDuplicates : true;
    if (app)
        p.missingValue = app->GetMissingValue();
    SetUpQuestions(p.questions);
    p.extractPoints = MakeExportPointExtraction(&run->selection, allowDuplicates, p.progress, false,
                                                [](const std::string& text) { Platform::ShowMessage(text); });
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    auto finished = [this, alive]()
    {
        if (*alive)
            OnProjectTaskFinished("the export");
    };
    m_workers.Start([run, finished]() { ExportWorkerThread(*run, finished); }, finished);
}

std::vector<CKeptPaneLandmarks> CDatabaseTreeView::OnProjectTaskFinished(const std::string& task)
{
    if (m_ownerView == nullptr || m_ownerView->IsClosing())
        return {};
    if (CRegistrationDocument* document = GetProjectDocument())
        ReleaseRemovedItems(*document, *m_ownerView);
    // The panes settle their landmarks with the store first (keeping edits made meanwhile, taking what
    // the task stored, asking where both changed): a pane whose model got a new mesh writes what it holds
    // before it loads that mesh, which must not be the landmarks from before the task.
    std::vector<CKeptPaneLandmarks> kept = m_ownerView->OnReloadLandmarks(task);
    ReloadReplacedMeshes();
    m_ownerView->SetBusy(false);
    // The strip rests: no bar, no time left, Cancel disabled (a stopped task leaves it mid-way).
    CViewTaskProgress(*m_ownerView, nullptr).Rest();
    NotifyProjectChanged();
    return kept;
}
