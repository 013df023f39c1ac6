/*
 * Passes project changes on to the dialog that holds the view's shown tree, and does nothing when
 * there is none.
 */
#include "editor/ui/ForgetDroppedTreeShapes.h"

#include "editor/ui/CRegistrationView.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

namespace
{
CEvolutionaryTreeDialog* ShownTreeDialog(CRegistrationView* view)
{
    CEvolutionaryTreeWindow* window = view ? view->GetShownTreeWindow(false) : nullptr;
    // A tree window whose parent is another kind of window gives null, so both callers leave it
    // alone.
    return window ? dynamic_cast<CEvolutionaryTreeDialog*>(window->GetParent()) : nullptr;
}
} // namespace

void ForgetDroppedTreeShapes(CRegistrationView* view)
{
    if (CEvolutionaryTreeDialog* dialog = ShownTreeDialog(view))
        dialog->ForgetDroppedBlobs();
}

void RefreshShownTreeModels(CRegistrationView* view)
{
    if (CEvolutionaryTreeDialog* dialog = ShownTreeDialog(view))
        dialog->RefreshModels();
}
