// The project view's Tree-menu switches on the shown evolutionary tree: scale all models (2084), Frankfurt
// alignment (2083) and "Make &Procrustes Tree..." (2118).
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/panes/CPointSetRegistrationWindow.h"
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
