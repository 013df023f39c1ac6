// The main frame's "&Blend Meshes..." command.
#include "frame/CMainFrame.h"

#include "trees/ui/CBlendDialog.h"

void CMainFrame::OnBlendMeshes(wxCommandEvent& /*event*/)
{
    CBlendDialog dialog(nullptr);
    dialog.ShowModal();
}
