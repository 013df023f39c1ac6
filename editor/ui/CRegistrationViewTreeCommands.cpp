// The project view's Tree-menu switches on the shown evolutionary tree: scale all models (2084), Frankfurt
// alignment (2083), "Make &Procrustes Tree..." (2118) and "&Evolutionary Tree..." (2071).
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "editor/ui/CDatabaseTreeView.h"
#include "project/CModelDatabase.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

void CRegistrationView::OnTreeSwitch(wxCommandEvent& event)
{
    CEvolutionaryTreeWindow* window = GetShownTreeWindow(event.GetId() == kScaleAllModels);
    if (window == nullptr)
        return;
    if (event.GetId() == kScaleAllModels)
        window->SetScaleAllModels(!window->IsScaleAllModels());
    else
        window->SetFrankfurtAlignment(!window->IsFrankfurtAlignment());
    if (m_paneC != nullptr)
        m_paneC->Refresh(false);
}

// Scaling: enabled while the tree dialog is visible. Frankfurt alignment: always enabled, acting on a shown
// tree. Both are checked while their switch is on.
void CRegistrationView::OnUpdateTreeSwitch(wxUpdateUIEvent& event)
{
    const bool scale = event.GetId() == kScaleAllModels;
    const CEvolutionaryTreeWindow* window = GetShownTreeWindow(scale);
    event.Enable(!scale || window != nullptr);
    event.Check(window != nullptr && (scale ? window->IsScaleAllModels() : window->IsFrankfurtAlignment()));
}

void CRegistrationView::OnUpdateProcrustesTree(wxUpdateUIEvent& event)
{
    const CEvolutionaryTreeWindow* window = GetShownTreeWindow(false);
    event.Enable(window != nullptr && window->HasTreeExtent());
}

int CRegistrationView::GetChosenTreeItem() const
{
    const CDatabaseTreeView* tree = GetTreeView();
    const CModelDatabase* database = tree != nullptr ? tree->GetDatabase() : nullptr;
    if (database == nullptr)
        return 0;
    const std::vector<wxTreeItemId> chosen = tree->GetSelectedItems();
    const int id = chosen.size() == 1 ? tree->GetItemIdOf(chosen.front()) : 0;
    return id != 0 && database->GetItem(id).GetType() == CModelDatabase::kTypeTree ? id : 0;
}

void CRegistrationView::OnShowTreeDialog(wxCommandEvent& /*event*/)
{
    if (CEvolutionaryTreeWindow* window = GetShownTreeWindow(false))
    {
        // A dialog hidden or behind the project window comes back.
        wxWindow* dialog = window->GetParent();
        dialog->Show();
        dialog->Raise();
        return;
    }
    if (const int item = GetChosenTreeItem(); item != 0 && !IsBlocked())
        ShowEvolutionaryTree(item);
}

void CRegistrationView::OnUpdateShowTreeDialog(wxUpdateUIEvent& event)
{
    const CEvolutionaryTreeWindow* shown = GetShownTreeWindow(false);
    event.Enable(shown != nullptr || (GetChosenTreeItem() != 0 && !IsBlocked()));
    if (event.IsCheckable())
        event.Check(GetShownTreeWindow(true) != nullptr);
}
