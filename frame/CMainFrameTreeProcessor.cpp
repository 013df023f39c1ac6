// "Tree Processor...": the edge blobs of a tree file outside any project.
#include "frame/CMainFrame.h"

#include "trees/ui/CTreeProcessorDialog.h"

void CMainFrame::OnTreeProcessor(wxCommandEvent& /*event*/)
{
    CTreeProcessorDialog dialog(nullptr);
    dialog.ShowModal();
}
