#include "editor/ui/ForgetDroppedTreeShapes.h"

#include "editor/ui/CRegistrationView.h"
#include "trees/ui/CEvolutionaryTreeDialog.h"
#include "trees/ui/CEvolutionaryTreeWindow.h"

void ForgetDroppedTreeShapes(CRegistrationView* view)
{
    CEvolutionaryTreeWindow* window = view ? view->GetShownTreeWindow(false) : nullptr;
    if (auto* dialog = window ? dynamic_cast<CEvolutionaryTreeDialog*>(window->GetParent()) : nullptr)
        dialog->ForgetDroppedBlobs();
}
