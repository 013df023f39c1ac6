// The project tree's plug-in commands: the information entry, and an operation run on the selected items
// on a worker, with its progress in the project view's strip, its messages and results on the UI thread.
#include "editor/ui/CDatabaseTreeView.h"

#include "editor/DescribeCarriedPairs.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/CRegistrationView.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CApplicationServices.h"
#include "views/CQuorlCommonView.h"
#include "views/CommandIds.h"
#include "views/CViewTaskProgress.h"
#include "landmarks/CLandmarkData.h"
#include "landmarks/CarryNewPairs.h"
#include "landmarks/AlignKeptPairs.h"
#include "landmarks/CPrimitiveLabel.h"
#include "platform/Reporter.h"
#include "platform/UiThread.h"
#include "pluginhost/CPluginLibrary.h"
#include "pluginhost/CPluginOperationHelperV3.h"
#include "pluginhost/CPluginRunWatch.h"
#include "pluginhost/PluginCommandRules.h"
#include "pluginhost/PluginManagerTexts.h"
#include "pluginhost/RunPluginOperation.h"
#include "pluginhost/ui/CPluginExportDialog.h"
#include "project/CMeshData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "toolbox/CMesh.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace
{
constexpr const char* kMessageCaption = "Tessorel Plugin Message";

const std::vector<std::unique_ptr<CPluginLibrary>>* GetPlugins()
{
    const auto* app = CApplicationServices::Get();
    return app != nullptr ? &app->GetPlugins() : nullptr;
}

// One running operation: its host object and what its progress reports consult to learn whether to go on.
struct CPluginRun
{
    CPluginOperationHelperV3 host;
    CPluginOperationRequest request;
    CPrimitiveSelection selection;
    std::unique_ptr<CViewTaskProgress> strip; // the project view's strip and its Cancel
    CRegistrationView* view = nullptr;
    std::shared_ptr<std::atomic<bool>> alive;

    // Cancel counts from the start: a press just before a new phase is not lost.
    bool GoOn() const { return *alive && !strip->IsStopped(); }

    // A report that ends a phase would grey Cancel: the strip starts again at once, so that Cancel is
    // offered as long as the operation runs (the plug-in may go on without reporting).
    static bool OnProgress(int step, int total, void* userData)
    {
        auto* run = static_cast<CPluginRun*>(userData);
        const bool goOn = run->strip->Report(step, total);
        if (step >= total)
            run->strip->Report(0, 1);
        return goOn && *run->alive;
    }

    // The plug-in's status text goes to the strip's status field, sent so that the text outlives the call.
    static bool OnText(const char* text, void* userData)
    {
        auto* run = static_cast<CPluginRun*>(userData);
        const std::string shown = text != nullptr ? text : "";
        Platform::SendToUiThread(
            [run, &shown]()
            {
                if (*run->alive && !run->view->IsClosing())
                    run->view->ShowStatusText(shown);
            });
        return run->GoOn();
    }
};
// What carrying the run's pairings into the panes did, by pane ("A", "B"): the closing box's words when
// the pane's landmarks are kept.
struct CPaneCarry
{
    std::string words;
    bool joined = false;             // the pane received a primitive or a pair of the run
    bool joinedPairingsOnly = false; // it received no primitive
};

// A pane whose specimen the run wrote back into while the pane was changed keeps the pairings the run
// wrote, whichever way the user then settles the two: they join the pane's landmarks where the pane's
// changes left their primitives (CarryNewPairs).
std::map<std::string, CPaneCarry> CarryRunPairsIntoPanes(const CPluginOperationHelperImplementation& host,
                                                         const CRegistrationView& view)
{
    std::map<std::string, CPaneCarry> carriedByPane;
    for (CMeshDataRegistrationWindow* pane : {view.GetPaneA(), view.GetPaneB()})
    {
        if (pane == nullptr || pane->IsLoading() || pane->GetMeshData() == nullptr ||
            !pane->GetMeshData()->HasUnstoredEdits())
            continue;
        CMeshBlend::CMeshData& specimen = *pane->GetMeshData();
        const std::string letter = pane == view.GetPaneA() ? "A" : "B";
        for (const auto& [id, written] : host.GetLandmarksWritten())
        {
            if (!specimen.RefersToItem(id))
                continue;
            const CCarriedPairs carried =
                CarryNewPairs(specimen.GetLandmarks(), written.before, written.after);
            carriedByPane[letter] = {
                DescribeCarriedPairs(carried, specimen.GetName(), letter, "the plug-in operation"),
                carried.AddedAny(), carried.joined == 0};
        }
    }
    return carriedByPane;
}

// The words for the pairs a kept pane made during the run with landmarks of a partner the run then
// replaced (AlignKeptPairs).
std::string DescribeDroppedOwnPairs(const std::string& letter, const std::string& specimen,
                                    const std::string& partner,
                                    const std::vector<CAlignedPairs::CDropped>& dropped)
{
    std::string text;
    for (const CAlignedPairs::CDropped& pair : dropped)
        text += "The pairing of " + pair.label + " of \"" + specimen + "\" with " + pair.partnerLabel +
                " of \"" + partner + "\", made in pane " + letter +
                " while the plug-in operation ran, was dropped: the changes to \"" + partner +
                "\" were not kept, and its " + pair.partnerLabel +
                " is now the landmark the plug-in operation stored there.\r\n\r\n";
    return text;
}

// Once the user kept a pane's landmarks over the run's (kept): the records of the other specimens the run
// wrote are made to agree with the kept pane's, in the other pane when it shows that specimen, else in the
// project (AlignKeptPairs), so that every pairing is held on both sides. Pairs the kept pane had to drop
// are said in the pane's words. Returns whether a pane's landmarks changed; a record that cannot be written
// is reported.
bool AlignPartnersPairs(const CPluginOperationHelperImplementation& host, CRegistrationView& view,
                        std::map<std::string, CPaneCarry>& carriedByPane,
                        const std::vector<CKeptPaneLandmarks>& kept)
{
    bool paneChanged = false;
    for (const CKeptPaneLandmarks& pane : kept)
    {
        if (pane.specimen == nullptr)
            continue;
        const auto& written = host.GetLandmarksWritten();
        const auto own =
            std::find_if(written.begin(), written.end(),
                         [&](const auto& entry) { return pane.specimen->RefersToItem(entry.first); });
        if (own == written.end())
            continue;
        CMeshDataRegistrationWindow* mine = pane.pane == "A" ? view.GetPaneA() : view.GetPaneB();
        if (mine == nullptr || mine->GetMeshData() != pane.specimen)
            continue;
        CMeshDataRegistrationWindow* other = pane.pane == "A" ? view.GetPaneB() : view.GetPaneA();
        const std::string otherLetter = pane.pane == "A" ? "B" : "A";
        const bool otherKept = std::any_of(
            kept.begin(), kept.end(), [&](const CKeptPaneLandmarks& k) { return k.pane == otherLetter; });
        const CAlignSide keptSide{mine->GetMeshData()->GetLandmarks(), own->second.before, own->second.after,
                                  true};
        for (const auto& [id, record] : written)
        {
            if (id == own->first)
                continue;
            if (other != nullptr && other->GetMeshData() != nullptr && other->GetMeshData()->RefersToItem(id))
            {
                const CAlignedPairs aligned = AlignKeptPairs(
                    keptSide, {other->GetMeshData()->GetLandmarks(), record.before, record.after, otherKept});
                carriedByPane[pane.pane].words += DescribeDroppedOwnPairs(
                    pane.pane, pane.specimen->GetName(), other->GetMeshData()->GetName(), aligned.dropped);
                if (aligned.keptChanged && !mine->WritePaneLandmarks())
                    view.ReportWriteFailure(pane.pane.c_str());
                if (aligned.partnerChanged && !other->WritePaneLandmarks())
                    view.ReportWriteFailure(otherLetter.c_str());
                paneChanged = paneChanged || aligned.keptChanged || aligned.partnerChanged;
                continue;
            }
            std::unique_ptr<CMeshBlend::CMeshDatabase> item(
                CMeshBlend::CMeshDatabase::Create(id, host.database));
            CLandmarkData partner;
            bool newerVersion = false;
            bool failed = !item || !item->ReadLandmarks(partner, newerVersion);
            if (!failed)
            {
                // Its records are found by its name, which the stored landmarks need not carry.
                const std::string storedName = partner.GetModelName();
                partner.SetModelName(item->GetName());
                const bool changed =
                    AlignKeptPairs(keptSide, {partner, record.before, record.after, false}).partnerChanged;
                partner.SetModelName(storedName);
                failed = changed && !item->WriteLandmarks(partner);
            }
            if (failed)
                Platform::ShowMessage("The pairings of the landmarks of \"" + pane.specimen->GetName() +
                                          "\" kept in pane " + pane.pane + " could not be matched in " +
                                          (item ? "\"" + item->GetName() + "\"" : std::string("a specimen")) +
                                          ": its landmarks could not be read or written.",
                                      kMessageCaption, Platform::MessageButtons::Ok,
                                      Platform::MessageIcon::Warning);
        }
    }
    return paneChanged;
}
} // namespace

void CDatabaseTreeView::BindPluginCommands()
{
    Bind(wxEVT_MENU, &CDatabaseTreeView::OnPluginCommand, this, CommandId::PluginCommandFirst,
         CommandId::PluginCommandLast);
    Bind(wxEVT_UPDATE_UI, &CDatabaseTreeView::OnUpdatePluginCommand, this, CommandId::PluginCommandFirst,
         CommandId::PluginCommandLast);
}

void CDatabaseTreeView::OnUpdatePluginCommand(wxUpdateUIEvent& event)
{
    const auto* plugins = GetPlugins();
    event.Enable(plugins != nullptr && m_ownerView != nullptr &&
                 PluginCommandRules::IsEnabled(event.GetId(), GetCommandState(), *plugins));
}

void CDatabaseTreeView::OnPluginCommand(wxCommandEvent& event)
{
    const auto* plugins = GetPlugins();
    CRegistrationDocument* document = GetProjectDocument();
    if (plugins == nullptr || document == nullptr || m_ownerView == nullptr)
        return;
    const TreeCommandRules::CState state = GetCommandState();
    if (!PluginCommandRules::IsEnabled(event.GetId(), state, *plugins))
        return;
    const PluginCommandRules::CCommand command = PluginCommandRules::Decode(event.GetId());
    const CPluginLibrary& plugin = *(*plugins)[static_cast<std::size_t>(command.plugin)];
    if (command.operation < 0)
    {
        Platform::ShowMessage(PluginManagerTexts::InformationEntry(plugin));
        return;
    }
    const CPluginOperation& operation = *plugin.GetOperation(static_cast<std::size_t>(command.operation));
    if (RefuseIfChangedSinceRead())
        return;
    // The panes' unsaved landmark edits reach the project before the operation reads it; a failed store
    // stops the operation (the panes keep their edits).
    if (!m_ownerView->OnStoreLandmarks("The plug-in operation"))
        return;
    CModelDatabase* database = &document->GetDatabase();
    CPluginExportDialog dialog(this);
    dialog.database = database;
    dialog.typeCode = operation.type;
    dialog.selectedItems = PluginCommandRules::CountingItems(state, operation);
    // A template operation offers first the selected specimen pane A shows.
    if (const CMeshDataRegistrationWindow* paneA = m_ownerView->GetPaneA();
        paneA != nullptr && !paneA->IsLoading())
        for (const int id : dialog.selectedItems)
            if (document->GetMeshDataA().RefersToItem(id))
                dialog.shownInPaneA = id;
    // A meshes-only operation of type code 1 needs no atlas: the dialog is not shown. The atlases are
    // found before the dialog shows (see CExportDialog::FindAtlases).
    if (operation.type != 1 && (!dialog.FindAtlases() || dialog.ShowModal() != wxID_OK))
        return;
    const auto jobs =
        operation.type == 1 ? MakePluginJobs(*database, operation.type, dialog.selectedItems) : dialog.jobs;
    // The menu lists only the operations the loader offered: the plug-in's own number runs.
    StartPluginOperation(plugin, plugin.GetOperationNumber(static_cast<std::size_t>(command.operation)),
                         operation, dialog.selectedItems, dialog.atlasId, dialog.primitiveSelection, jobs);
}

void CDatabaseTreeView::StartPluginOperation(const CPluginLibrary& plugin, int number,
                                             const CPluginOperation& operation, const std::vector<int>& items,
                                             int atlasId, const CPrimitiveSelection& selection,
                                             const std::vector<std::pair<int, int>>& jobs)
{
    auto run = std::make_shared<CPluginRun>();
    run->view = m_ownerView;
    run->alive = m_alive;
    run->strip = std::make_unique<CViewTaskProgress>(*m_ownerView, nullptr);
    run->selection = selection;
    run->request.operation = operation;
    run->request.selection = &run->selection;
    run->request.jobs = jobs;
    CPluginOperationHelperV3& host = run->host;
    host.mainWindow = wxTheApp->GetTopWindow();
    host.progress.SetProgressCallback(&CPluginRun::OnProgress, run.get());
    host.progress.SetMessageCallback(&CPluginRun::OnText, run.get());
    host.plugin = &plugin;
    host.operationIndex = number;
    host.database = &GetProjectDocument()->GetDatabase();
    host.itemIds = items;
    host.atlasId = atlasId;
    std::shared_ptr<std::atomic<bool>> alive = m_alive;
    host.callbacks.showMessage = [](const std::string& text)
    { Platform::ShowMessage(text, kMessageCaption); };
    host.callbacks.askYesNo = [](const std::string& text)
    {
        return Platform::ShowMessage(text, kMessageCaption, Platform::MessageButtons::YesNo,
                                     Platform::MessageIcon::Question) == Platform::MessageAnswer::Yes;
    };
    // The host lives in the run: the run outlives every call of its callbacks.
    host.callbacks.isStopAsked = [running = run.get()]() { return running->strip->IsStopped(); };
    host.callbacks.showResult =
        [this, alive](const CMesh* mesh, const CLandmarkData* landmarks, bool reset, const std::string& note)
    {
        Platform::SendToUiThread(
            [&]()
            {
                if (*alive && m_ownerView != nullptr && !m_ownerView->IsClosing())
                    m_ownerView->GetPaneC()->SetMesh(
                        mesh ? *mesh : CMesh(), landmarks ? *landmarks : CLandmarkData(), reset,
                        "Plugin Result", note.empty() ? note : "Plugin Result: " + note);
            });
    };
    host.callbacks.projectChanged = [this, alive]()
    {
        Platform::SendToUiThread(
            [&]()
            {
                if (*alive)
                    RefreshTree();
            });
    };

    auto watch = std::make_shared<CPluginRunWatch>(host.DescribeOperation());
    m_pluginRun = watch;
    m_leavePluginRun = [weak = std::weak_ptr<CPluginRun>(run)]
    {
        const std::shared_ptr<CPluginRun> running = weak.lock();
        return running == nullptr || running->host.Leave();
    };
    if (wxWindow* cancel = m_ownerView->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId))
        cancel->Bind(wxEVT_BUTTON, &CDatabaseTreeView::OnPluginCancel, this);
    m_ownerView->SetBusy(true);
    m_ownerView->ShowStatusText(CPluginRunWatch::DescribeRunning(host.DescribeOperation()));
    // Cancel is offered from the start, also to an operation that never reports its progress.
    run->strip->Report(0, 1);
    m_workers.Start(
        [this, run, alive, watch]()
        {
            std::string report;
            const bool succeeded = RunPluginOperation(run->host, run->request, report);
            watch->SetFinished();
            // The words are made once the panes have settled with the project: a pane's landmarks kept
            // over those written back are what the project holds.
            std::map<std::string, CPaneCarry> carriedByPane;
            auto describe = [&](const std::vector<CKeptPaneLandmarks>& kept)
            {
                std::string droppedPairs;
                for (const CKeptPaneLandmarks& pane : kept)
                {
                    for (const int id : run->host.itemIds)
                        if (pane.specimen != nullptr && pane.specimen->RefersToItem(id))
                            run->host.NotePaneKept(id, pane.pane, pane.specimen->GetLandmarks(), pane.joined,
                                                   pane.joinedPairingsOnly);
                    if (const auto said = carriedByPane.find(pane.pane);
                        said != carriedByPane.end() && !said->second.words.empty())
                        droppedPairs += said->second.words + "\r\n\r\n";
                }
                if (m_ownerView != nullptr)
                    droppedPairs += m_ownerView->GetLostPairingWords();
                std::string text = droppedPairs + DescribePluginRunEnd(succeeded, run->strip->IsStopped(),
                                                                       run->host.DescribeOperation(), report,
                                                                       run->host.GetClosingWords(!succeeded),
                                                                       run->host.invoked);
                if (run->host.HasDroppedOnLeave())
                    text +=
                        "\r\n\r\nNothing of its result was kept: it was left when the program was to end.";
                return text;
            };
            Platform::SendToUiThread(
                [&]()
                {
                    if (!*alive)
                        return;
                    if (m_ownerView != nullptr && !m_ownerView->IsClosing())
                        carriedByPane = CarryRunPairsIntoPanes(run->host, *m_ownerView);
                    CJoinedPanes joined;
                    for (const auto& [pane, carried] : carriedByPane)
                        if (carried.joined)
                            joined[pane] = carried.joinedPairingsOnly;
                    OnPluginOperationFinished(
                        describe,
                        [&](const std::vector<CKeptPaneLandmarks>& kept)
                        { return AlignPartnersPairs(run->host, *m_ownerView, carriedByPane, kept); },
                        joined);
                });
        },
        [this, alive, watch]()
        {
            watch->SetFinished();
            if (*alive)
                OnPluginOperationFinished([](const std::vector<CKeptPaneLandmarks>&)
                                          { return DescribePluginRunEnd(false, false, {}, {}); });
        });
}

void CDatabaseTreeView::OnPluginCancel(wxCommandEvent& event)
{
    // The view's own handler counts the press after this one: the plug-in learns of it at its next report.
    event.Skip();
    if (m_pluginRun == nullptr || m_pluginRun->IsFinished() || m_ownerView == nullptr)
        return;
    m_pluginRun->AskStop();
    // A plug-in that never reports does not end at once: the strip says so instead of an estimate.
    CQuorlCommonView::OnProgressStep(1, 1, m_ownerView);
    m_ownerView->ShowStatusText(m_pluginRun->DescribeStopNotAnswered());
}

void CDatabaseTreeView::OnPluginOperationFinished(
    const std::function<std::string(const std::vector<CKeptPaneLandmarks>&)>& describe,
    const std::function<bool(const std::vector<CKeptPaneLandmarks>&)>& settle, const CJoinedPanes& joined)
{
    if (m_ownerView != nullptr)
        if (wxWindow* cancel = m_ownerView->GetViewPanel()->FindWindow(CQuorlCommonView::kCancelButtonId))
            cancel->Unbind(wxEVT_BUTTON, &CDatabaseTreeView::OnPluginCancel, this);
    m_pluginRun.reset();
    m_leavePluginRun = nullptr;
    if (m_ownerView == nullptr || m_ownerView->IsClosing())
        return;
    // The project is free again before the box waits for the user.
    m_ownerView->ShowStatusText("");
    const std::vector<CKeptPaneLandmarks> kept =
        OnProjectTaskFinished("the plug-in operation", settle, joined);
    Platform::ShowMessage(describe(kept));
}

bool CDatabaseTreeView::ApproveCloseWhilePluginRuns()
{
    // Kept here: the operation may end while the question waits.
    const std::shared_ptr<CPluginRunWatch> run = m_pluginRun;
    if (run == nullptr || run->IsFinished())
        return true;
    const Platform::MessageAnswer answer = Platform::ShowMessage(
        run->DescribeCloseQuestion(), {}, Platform::MessageButtons::YesNo, Platform::MessageIcon::Question);
    if (answer == Platform::MessageAnswer::Yes)
        return false; // the user closes again once it has ended
    if (run->IsFinished())
        return true; // ended meanwhile: the project closes as usual
    // The plug-in has the worker and cannot be stopped from here: the program ends around it. Nothing the
    // operation stored stays in the project, and nothing it stores from now on reaches it.
    if (m_leavePluginRun && !m_leavePluginRun())
    {
        CRegistrationDocument* document = GetProjectDocument();
        Platform::ShowMessage(
            "The results the plug-in operation stored so far could not be removed from the "
            "project.\r\n\r\n" +
                (document != nullptr ? document->GetDatabase().GetLastError() : std::string()),
            {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    }
    if (CApplicationServices* app = CApplicationServices::Get())
        app->LeaveWithRunningWorkers();
    return false;
}
