// The project view and a project's evolutionary tree: the tree dialog on the tree item, its mesh loader and
// pane C drawing the loader's shape.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/ProjectHints.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "project/CTreeInDatabase.h"
#include "trees/CMeshDoubler.h"
#include "trees/gl/CMeshLoader.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/ui/TreeWindowEvents.h"

#include <wx/weakref.h>

// What the view keeps of the tree it shows.
struct CEvolutionaryTreeState
{
    std::unique_ptr<CMeshLoadingInterface> meshLoader;
    std::unique_ptr<CMeshBlend::CTreeInterface> storage;
    // The dialog is a child of the view's window and may go with it first (its workers are joined then).
    wxWeakRef<CEvolutionaryTreeDialog> dialog;
};

void CRegistrationView::CloseEvolutionaryTree()
{
    if (m_evolutionaryTree == nullptr)
        return;
    // No worker may fill the loader once it goes.
    if (m_evolutionaryTree->dialog)
        m_evolutionaryTree->dialog->GetTreeWindow().StopAndJoin();
    // Pane C may be gone already when the program closes its windows before its documents.
    if (m_paneC != nullptr && m_paneCAlive)
        m_paneC->BindTreeLoader(nullptr, nullptr, nullptr);
    if (m_evolutionaryTree->dialog)
        m_evolutionaryTree->dialog->Destroy();
    delete m_evolutionaryTree;
    m_evolutionaryTree = nullptr;
}

CEvolutionaryTreeWindow* CRegistrationView::GetShownTreeWindow(bool visibleOnly) const
{
    if (m_evolutionaryTree == nullptr || !m_evolutionaryTree->dialog)
        return nullptr;
    CEvolutionaryTreeDialog* dialog = m_evolutionaryTree->dialog.get();
    if (visibleOnly && !dialog->IsShown())
        return nullptr;
    return &dialog->GetTreeWindow();
}

void CRegistrationView::BindTreeDialog(CEvolutionaryTreeDialog& dialog)
{
    // Bound on the dialog, which is made anew for every tree shown: each message has one handler. The
    // events then go on to the view's window (the dialog's owner).
    dialog.Bind(EVT_TREE_REDRAW,
                [this](wxCommandEvent& event)
                {
                    OnTreeRedraw();
                    event.Skip();
                });
    dialog.Bind(EVT_TREE_EXTENT,
                [this, &dialog](wxCommandEvent& event)
                {
                    OnTreeExtent(dialog.GetTreeWindow().GetTreeExtent().data());
                    event.Skip();
                });
    dialog.Bind(EVT_TREE_NODE_CLICKED,
                [this](wxCommandEvent& event)
                {
                    OnTreeNodeClicked();
                    event.Skip();
                });
    // ComputeBlob reads the specimens from the project: the panes' unsaved landmarks go there first, and a
    // failed store stops it. Bound after the dialog's own handler, so it runs first.
    dialog.Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& event)
        {
            if (OnStoreLandmarks())
                event.Skip();
        },
        CEvolutionaryTreeDialog::kComputeBlob);
    const auto* app = CApplicationServices::Get();
    dialog.SetUseTpsSliding(app != nullptr && app->GetSettings().Get().useTpsSliding);
    // New blobs replace the tree's blob items: the project tree is rebuilt.
    dialog.SetBlobsComputedHandler(
        [this]
        {
            if (wxDocument* document = GetDocument())
            {
                CProjectHint hint(CProjectHint::kProjectChanged);
                document->UpdateAllViews(nullptr, &hint);
            }
        });
}

void CRegistrationView::ShowEvolutionaryTree(int itemId)
{
    CRegistrationDocument* document = GetRegistrationDocument();
    wxWindow* window = GetViewWindow();
    if (document == nullptr || window == nullptr || m_paneC == nullptr)
        return;
    // The tree's specimens are read from the project: the panes' unsaved landmarks go there first.
    if (!OnStoreLandmarks())
        return;
    CloseEvolutionaryTree();
    auto state = std::make_unique<CEvolutionaryTreeState>();
    if (ShowTreeOptionsDialog(window))
        state->meshLoader = std::make_unique<CMeshLoader>();
    else
        state->meshLoader = std::make_unique<CMeshDoubler>();
    state->storage = CMeshBlend::CTreeInDatabase::Create(itemId, &document->GetDatabase());
    auto* dialog = new CEvolutionaryTreeDialog(window);
    state->dialog = dialog;
    BindTreeDialog(*dialog);
    dialog->StartLoading(window, state->storage.get(), state->meshLoader.get());
    dialog->Show();
    m_paneC->BindTreeLoader(&dialog->GetTreeWindow(), state->storage.get(), state->meshLoader.get());
    m_evolutionaryTree = state.release();
}
