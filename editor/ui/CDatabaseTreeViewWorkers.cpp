// The project tree's workers: loading an item into pane A or B, and importing files into the project.
// Workers report back with calls sent to the UI thread; a call that arrives after the tree window went
// does nothing.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/DescribePaneAfterLoad.h"
#include "editor/FindOffSurfaceLandmarks.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/ForgetDroppedTreeShapes.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "views/CApplicationServices.h"
#include "views/CViewTaskProgress.h"
#include "landmarks/CLandmarkReadError.h"
#include "morphometrics/TraceSpecimenSamples.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "project/CDeferredMeshSearch.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CMergeOrReplaceSettings.h"
#include "project/CModelDatabase.h"
#include "project/COverwriteSettings.h"
#include "project/ImportFiles.h"
#include "project/LoadIntoMeshData.h"
#include "project/ui/CMergeOrReplaceDialog.h"
#include "project/ui/COverwriteDialog.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/DescribeMeshDrawing.h"
#include "trees/TreesUsingSpecimens.h"

#include <wx/filedlg.h>

#include <atomic>
#include <memory>
#include <optional>

namespace
{
constexpr const char* kImportFilter =
    "Relevant Files (*.ply;*.stl;*.obj;*.dta;*.nts;*.pts)|*.ply;*.stl;*.obj;*.dta;*.nts;*.pts|"
    "PLY Files (*.ply)|*.ply|STL Files (*.stl)|*.stl|NTSys Files (*.dta;*.nts)|*.dta;*.nts|"
    "Point Files (*.pts)|*.pts|Text Files (*.txt)|*.txt|"
    "All Files (*.*)|*.*";

void ReportLoadFailure(const CLoadResult& result)
{
    if (result.landmarkFailure)
        Platform::ShowMessage(CLandmarkReadError::GetText(result.newerVersion, false), {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    else
        Platform::ShowMessage("The item could not be loaded.\r\n\r\n" + result.error, {},
                              Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
}

// Sorts the loaded specimen's triangles for the eye its pane will frame it with (asked of the pane on the UI
// thread), so that the pane's first paint of a transparent surface finds the order made and does not sort.
// A pane that draws the surface opaque answers no eye and nothing is sorted; an eye that changed by the
// paint sorts anew there.
void SortForFirstFrame(CMesh& mesh, CRegistrationView* view, const std::atomic<bool>& alive, bool isA)
{
    if (mesh.GetTriangleCount() == 0)
        return;
    std::optional<Toolbox::CPoint<float>> eye;
    Platform::SendToUiThread(
        [&]()
        {
            CMeshDataRegistrationWindow* pane = alive ? (isA ? view->GetPaneA() : view->GetPaneB()) : nullptr;
            if (pane != nullptr)
                eye = pane->ComputeFramedSortEye();
        });
    if (eye)
        mesh.GetSortedBatch().Sort(*eye);
}
} // namespace

void CDatabaseTreeView::AskHoldingStrip(CQuorlCommonView* strip,
                                        const std::shared_ptr<std::atomic<bool>>& alive,
                                        const std::function<void()>& show)
{
    Platform::SendToUiThread(
        [&]()
        {
            const auto hold = [&](bool held)
            {
                if (strip != nullptr && alive != nullptr && *alive)
                    strip->HoldCancel(held);
            };
            hold(true);
            show();
            hold(false);
        });
}

void CDatabaseTreeView::SetUpQuestions(CImportQuestions& questions, CQuorlCommonView* strip,
                                       std::shared_ptr<std::atomic<bool>> alive)
{
    // A question is shown on the UI thread with the strip's Cancel held: the question's own Cancel stops
    // the import, and nothing behind it can take back half of what its answer asked for.
    const auto ask = [strip, alive](const std::function<void()>& show)
    { AskHoldingStrip(strip, alive, show); };
    questions.mergeQuestion = [ask](const std::string& text, int* answer)
    {
        ask(
            [&]()
            {
                CMergeOrReplaceSettings settings;
                settings.text = text;
                CMergeOrReplaceDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, settings);
                *answer = CMergeOrReplaceSettings::ToMergeAnswer(dialog.ShowModal());
            });
    };
    questions.overwriteQuestion = [ask](const std::string& first, const std::string& middle,
                                        const std::string& last, bool* yesToAll, bool* noToAll, bool* cancel)
    {
        *cancel = false;
        if (*noToAll)
            return false;
        if (*yesToAll)
            return true;
        bool yes = false;
        ask(
            [&]()
            {
                COverwriteSettings settings;
                settings.middleText = middle;
                if (!first.empty())
                    settings.firstText = first;
                if (!last.empty())
                    settings.lastText = last;
                COverwriteDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, settings);
                yes = COverwriteSettings::Interpret(dialog.ShowModal(), *yesToAll, *noToAll, *cancel);
            });
        return yes;
    };
    questions.choose = [ask](const std::string& text)
    {
        Platform::MessageAnswer answer = Platform::MessageAnswer::Cancel;
        ask(
            [&]()
            {
                answer = Platform::ShowMessage(text, "Import", Platform::MessageButtons::YesNoCancel,
                                               Platform::MessageIcon::Question);
            });
        return answer;
    };
    // Failures come marked as errors, notes on what was imported as information.
    questions.report = [](const std::string& text)
    { Platform::ShowMessage(text, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Error); };
    questions.note = [](const std::string& text) {
        Platform::ShowMessage(text, "Import", Platform::MessageButtons::Ok,
                              Platform::MessageIcon::Information);
    };
}

bool CDatabaseTreeView::OfferToReadAgain(const std::string& changed, const std::string& dropped)
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr)
        return false;
    const std::string question = changed +
                                 "\r\n\r\nRead the project again now? The tree then shows the project as it "
                                 "is now, and panes A and B are emptied.";
    const bool again = Platform::ShowMessage(question, {}, Platform::MessageButtons::YesNo,
                                             Platform::MessageIcon::Question) == Platform::MessageAnswer::Yes;
    if (again)
    {
        document->ReadAgain();
        for (const bool isA : {true, false})
            m_ownerView->OnMeshLoaded(isA);
    }
    if (!dropped.empty())
        Platform::ShowMessage(dropped + (again
                                             ? " The project was read again: start the command again to use "
                                               "it as it is now."
                                             : " The project was not read again."),
                              {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Information);
    return again;
}

bool CDatabaseTreeView::RefuseIfChangedSinceRead(bool bytesOnly, const std::string& dropped)
{
    CRegistrationDocument* document = GetProjectDocument();
    std::string changed;
    if (document == nullptr)
        return false;
    const CModelDatabase& database = document->GetDatabase();
    if (!(bytesOnly ? database.HaveBytesChangedSinceRead(changed) : database.HasChangedSinceRead(changed)))
        return false;
    OfferToReadAgain(changed, dropped);
    return true;
}

void CDatabaseTreeView::LoadIntoPane(bool isA)
{
    CRegistrationDocument* document = GetProjectDocument();
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    if (document == nullptr || m_ownerView == nullptr || selected.size() != 1)
        return;
    // A read-only project that another window changed holds other items where this one read them: it is
    // read again first (the user picks the item anew from the tree as it is now), or nothing is loaded.
    if (RefuseIfChangedSinceRead())
        return;
    LoadItemIntoPane(isA, GetItemIdOf(selected.front()));
}

bool CDatabaseTreeView::LoadItemIntoPane(bool isA, int id)
{
    CRegistrationDocument* document = GetProjectDocument();
    CMeshDataRegistrationWindow* pane = m_ownerView == nullptr ? nullptr
                                        : isA                  ? m_ownerView->GetPaneA()
                                                               : m_ownerView->GetPaneB();
    if (document == nullptr || pane == nullptr)
        return false;
    CMeshBlend::CMeshData& target = isA ? document->GetMeshDataA() : document->GetMeshDataB();
    // Unsaved edits of the specimen now in the pane reach the project first; a pane showing the item
    // gives it up. When they cannot be written, nothing is loaded and the panes keep their edits.
    if (!document->IsReadOnly() && !pane->WritePaneLandmarks())
    {
        m_ownerView->ReportWriteFailure(isA ? "A" : "B");
        return false;
    }
    if (!UnloadItemFromPanes(id))
        return false;
    pane->SetLoading(true);
    CProgressManager progress;
    m_ownerView->InitProgressManager(progress);
    CModelDatabase* database = &document->GetDatabase();
    CRegistrationView* view = m_ownerView;
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    m_workers.Start(
        [database, id, &target, progress, view, alive, isA]()
        {
            // The pane shows the specimen first; the search over its mesh follows, built over a copy so
            // that nothing here touches the specimen once the pane has it.
            const CLoadResult result = LoadIntoMeshData(*database, id, target, progress, false);
            if (!result.loaded)
            {
                // The pane draws its empty box with the word first; the message box waits over it.
                const std::string said = DescribePaneAfterLoad(database->GetItem(id).GetName(), result, {});
                Platform::SendToUiThread(
                    [&]()
                    {
                        if (!*alive)
                            return;
                        view->OnMeshLoaded(isA, said);
                        ReportLoadFailure(result);
                    });
                return;
            }
            std::unique_ptr<CDeferredMeshSearch> search = CDeferredMeshSearch::Copy(target.GetMesh());
            if (!search) // no triangle, or one with a corner not set: built in place, now
                target.GetMeshSearch().Build(target.GetMesh());
            SortForFirstFrame(target.GetMesh(), view, *alive, isA);
            if (!search)
            {
                Platform::SendToUiThread(
                    [&]()
                    {
                        if (*alive)
                            view->OnMeshLoaded(isA, {}, result.note);
                    });
                return;
            }
            // The hand-off is posted, not waited for: the search is built while the pane draws its first
            // frame. The ticket is the UI thread's alone (the second call runs after the first).
            std::shared_ptr<CDeferredMeshSearch> building = std::move(search);
            auto ticket = std::make_shared<int>(0);
            Platform::PostToUiThread(
                [view, alive, isA, ticket, note = result.note]()
                {
                    if (!*alive)
                        return;
                    *ticket = view->BeginSearchWait(isA);
                    view->OnMeshLoaded(isA, {}, note);
                });
            building->Build();
            // Published on the UI thread only: a pane that has moved on (another load, closed) drops it.
            Platform::SendToUiThread(
                [&]()
                {
                    if (*alive && *ticket != 0)
                        view->OnSearchReady(isA, *ticket, *building);
                });
        },
        // A load cut short leaves the pane empty, as a failed load does.
        [&target, view, alive, isA]()
        {
            if (!*alive)
                return;
            view->EndSearchWait(isA);
            target.Clear();
            view->OnMeshLoaded(isA);
        });
    return true;
}

void CDatabaseTreeView::ReloadReplacedMeshes()
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr)
        return;
    for (const bool isA : {true, false})
    {
        CMeshDataRegistrationWindow* pane = isA ? m_ownerView->GetPaneA() : m_ownerView->GetPaneB();
        const CMeshBlend::CMeshData& meshData = isA ? document->GetMeshDataA() : document->GetMeshDataB();
        const auto* storage = dynamic_cast<const CMeshBlend::CMeshDatabase*>(meshData.GetStorage());
        if (pane == nullptr || pane->IsLoading() || storage == nullptr || !storage->IsMeshReplaced())
            continue;
        // The pane's edits go with the model (an import over a model keeps its landmarks); the pane's
        // word after the load says when the new mesh could not be read.
        const std::string name = storage->GetName();
        if (LoadItemIntoPane(isA, storage->GetItemId()))
            m_ownerView->ShowPaneNews(DescribeReplacedMesh(isA ? "A" : "B", name));
    }
}

void CDatabaseTreeView::OnImportCommand(wxCommandEvent& event)
{
    if (!TreeCommandRules::IsEnabled(event.GetId(), GetCommandState()) ||
        RefuseIfReadOnly("Nothing can be imported"))
        return;
    wxFileDialog dialog(nullptr, "Open", Platform::PathToWx(Platform::GetFileDialogFolder()), wxEmptyString,
                        kImportFilter, wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    // Files whose names are not UTF-8 (from a zip made on Windows) are listed by their extension and
    // imported under their own names; the import names their items as it names such labels.
    Platform::LetFiltersMatchStoredNames(dialog, kImportFilter);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::vector<std::string> files = Platform::GetChosenPaths(dialog);
    if (!files.empty())
        Platform::RememberFileDialogFolder(files[0]);
    ImportFiles(files);
}

void CDatabaseTreeView::ImportFiles(const std::vector<std::string>& paths)
{
    CRegistrationDocument* document = GetProjectDocument();
    if (document == nullptr || m_ownerView == nullptr || paths.empty() ||
        RefuseIfReadOnly("Nothing can be imported"))
        return;
    // The panes' unsaved edits reach the project first; when they cannot, nothing is imported.
    if (!m_ownerView->OnStoreLandmarks("The import"))
        return;
    m_ownerView->SetBusy(true);
    const std::vector<wxTreeItemId> selected = GetSelectedItems();
    const int place = selected.size() == 1 ? GetItemIdOf(selected.front()) : 0;
    // The strip's Cancel stops the run between files and skips the check of the landmarks against their
    // surfaces; what was imported stays.
    CProgressManager progress;
    std::shared_ptr<CViewTaskProgress> strip = CViewTaskProgress::Start(*m_ownerView, nullptr, progress);
    CModelDatabase* database = &document->GetDatabase();
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    const auto* app = CApplicationServices::Get();
    const std::string missingValue = app ? app->GetMissingValue() : std::string("9999");
    m_workers.Start(
        [this, database, paths, place, progress, strip, alive, missingValue, view = m_ownerView]()
        {
            CImportQuestions questions;
            SetUpQuestions(questions, view, alive);
            questions.describeOffSurface =
                [database, &progress](const std::vector<int>& items, const CImportedMesh& held)
            { return DescribeOffSurfaceSpecimens(*database, items, held, progress); };
            questions.traceSamples = [database](int item) { return TraceSpecimenSamples(*database, item); };
            // A tree using a model whose mesh was overwritten loses the shapes computed from the old mesh;
            // the question to overwrite it names such trees first.
            questions.describeOverwrite = [database](int item)
            { return DescribeTreesUsingOverwrittenMesh(*database, item); };
            bool treeShapesDropped = false;
            questions.meshOverwritten = [database, &treeShapesDropped](int item)
            {
                std::string words = DropBlobsOfTreesUsingOverwrittenMesh(*database, item);
                treeShapesDropped = treeShapesDropped || !words.empty();
                return words;
            };
            ::ImportFiles(*database, paths, place, questions, missingValue, progress,
                          [&alive]() -> bool { return alive->load(); });
            Platform::SendToUiThread(
                [&]()
                {
                    if (!*alive)
                        return;
                    if (treeShapesDropped)
                        ForgetDroppedTreeShapes(view);
                    OnProjectTaskFinished("the import");
                });
        },
        [this, alive]()
        {
            if (*alive)
                OnProjectTaskFinished("the import");
        });
}
