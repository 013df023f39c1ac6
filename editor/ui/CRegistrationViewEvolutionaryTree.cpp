// The project view and a project's evolutionary tree: the tree dialog on the tree item, its mesh loader and
// pane C drawing the loader's shape.
#include "editor/ui/CRegistrationView.h"

#include "editor/CPaneCContent.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/ProjectHints.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "project/CTreeInDatabase.h"
#include "trees/CMeshDoubler.h"
#include "trees/EdgeBlobsComputed.h"
#include "trees/gl/CMeshLoader.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"
#include "trees/ui/CTreeFileDocument.h"
#include "trees/ui/CheckStoredTree.h"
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
    {
        m_paneC->BindTreeLoader(nullptr, nullptr, nullptr);
        // Pane C goes back to the pair's morph at the slider.
        RequestMorphAtSlider(EMorphFollow::PairChanged);
    }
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
    // The dialog's deletion is deferred: it may still receive events after this view went, or after it
    // was replaced. Its handlers hold a weak reference and act only for the view's current dialog.
    wxWeakRef<CRegistrationView> self(this);
    const auto current = [self, &dialog] {
        return self && self->m_evolutionaryTree != nullptr &&
               self->m_evolutionaryTree->dialog.get() == &dialog;
    };
    dialog.Bind(EVT_TREE_REDRAW,
                [self, current](wxCommandEvent& event)
                {
                    event.Skip();
                    if (current())
                        self->OnTreeRedraw();
                });
    dialog.Bind(EVT_TREE_EXTENT,
                [self, current, &dialog](wxCommandEvent& event)
                {
                    event.Skip();
                    if (current())
                        self->OnTreeExtent(dialog.GetTreeWindow().GetTreeExtent().data());
                });
    dialog.Bind(EVT_TREE_NODE_CLICKED,
                [self, current](wxCommandEvent& event)
                {
                    event.Skip();
                    if (current())
                        self->OnTreeNodeClicked();
                });
    // Closing the dialog closes the tree: pane C goes back to the pair's morph. Queued, since closing
    // destroys the dialog; the dialog calls this once it has taken what was typed and answered any box,
    // so the queued close never runs in the loop of a box shown over the dialog.
    dialog.SetClosedHandler(
        [self, current]
        {
            if (current())
                self->CallAfter(
                    [self]
                    {
                        if (self)
                            self->CloseEvolutionaryTree();
                    });
        });
    // ComputeBlob reads the specimens from the project: the panes' unsaved landmarks go there first, and a
    // failed store stops it. Bound after the dialog's own handler, so it runs first.
    dialog.Bind(
        wxEVT_BUTTON,
        [self, current](wxCommandEvent& event)
        {
            if (!current() || self->OnStoreLandmarks("Computing the blobs"))
                event.Skip();
        },
        CEvolutionaryTreeDialog::kComputeBlob);
    // New blobs replace the tree's blob items: the project tree is rebuilt.
    dialog.SetBlobsComputedHandler(
        [self]
        {
            if (wxDocument* document = self ? self->GetDocument() : nullptr)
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
    if (!OnStoreLandmarks("Showing the evolutionary tree"))
        return;
    for (int pane = 0; pane < 3; ++pane)
        if (CRegistrationWindow* shown = GetPane(pane))
            shown->GetTrackball().StopSpin();
    CloseEvolutionaryTree();
    // A stored tree that cannot be read opens no dialog, and one not read whole says so, as a tree file
    // does.
    const std::string treeName = document->GetDatabase().GetItem(itemId).GetName();
    std::unique_ptr<CMeshBlend::CTreeInterface> stored =
        CMeshBlend::CTreeInDatabase::Create(itemId, &document->GetDatabase());
    if (!CheckStoredTree(*stored, "the tree \"" + treeName + "\""))
        return;
    auto state = std::make_unique<CEvolutionaryTreeState>();
    if (ShowTreeOptionsDialog(window))
        state->meshLoader = std::make_unique<CMeshLoader>();
    else
        state->meshLoader = std::make_unique<CMeshDoubler>();
    state->storage = std::move(stored);
    auto* dialog = new CEvolutionaryTreeDialog(window);
    state->dialog = dialog;
    m_evolutionaryTree = state.release();
    BindTreeDialog(*dialog);
    dialog->SetTreeName(treeName);
    dialog->StartLoading(window, m_evolutionaryTree->storage.get(), m_evolutionaryTree->meshLoader.get());
    dialog->Show();
    wxWeakRef<CRegistrationView> self(this);
    m_paneC->BindTreeLoader(
        &dialog->GetTreeWindow(), m_evolutionaryTree->storage.get(), m_evolutionaryTree->meshLoader.get(),
        [self](const CMeshLoadingInterface::CPlace& place)
        { return self ? self->GetTreePlace(place.from, place.to, place.position) : ""; },
        [self]
        {
            // No shape shown: without blobs the pane says what brings them.
            const CEvolutionaryTreeWindow* window = self ? self->GetShownTreeWindow(false) : nullptr;
            return window != nullptr && window->GetStorage() != nullptr &&
                           !HasEdgeBlobs(*window->GetStorage(), window->GetDisplayedTree())
                       ? kComputeBlobNeeded
                       : std::string();
        });
}

std::string CRegistrationView::GetTreePlace(int from, int to, float position) const
{
    const CEvolutionaryTreeWindow* window = GetShownTreeWindow(false);
    if (window == nullptr || from < 0 || to < 0)
        return {};
    const CEvolutionaryTree& tree = window->GetDisplayedTree();
    return FormatTreePlace(tree.GetName(from), tree.GetName(to), position, tree.GetTime(from),
                           tree.GetTime(to));
}
