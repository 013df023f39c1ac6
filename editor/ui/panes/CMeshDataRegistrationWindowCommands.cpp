// The mesh pane's own commands: Copy, Cut and Paste of selected mesh vertices and the previous or next
// colour set of the mesh.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "project/CMeshData.h"

namespace
{
// Handles the pane's edit commands on mesh vertices and its stepping through the mesh's colour
// sets. Each command id in the event table has both a command handler and an update handler: the
// update handlers grey the menu items out, and the command handlers test the state again before
// they touch the mesh. Copy, Cut and Paste move vertices between the pane's mesh and the clipboard
// mesh, with the vertex selection in the highlight record saying which ones. Handlers that change
// or use the mesh end by asking for a repaint.
constexpr int kPreviousColor = 2150;
constexpr int kNextColor = 2151;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CMeshDataRegistrationWindow, CRegistrationWindow)
    EVT_MENU(wxID_COPY, CMeshDataRegistrationWindow::OnCopy)
    EVT_MENU(wxID_CUT, CMeshDataRegistrationWindow::OnCut)
    EVT_MENU(wxID_PASTE, CMeshDataRegistrationWindow::OnPaste)
    EVT_UPDATE_UI(wxID_COPY, CMeshDataRegistrationWindow::OnUpdateCopyCut)
    EVT_UPDATE_UI(wxID_CUT, CMeshDataRegistrationWindow::OnUpdateCopyCut)
    EVT_UPDATE_UI(wxID_PASTE, CMeshDataRegistrationWindow::OnUpdatePaste)
    EVT_MENU(kPreviousColor, CMeshDataRegistrationWindow::OnColorSetStep)
    EVT_MENU(kNextColor, CMeshDataRegistrationWindow::OnColorSetStep)
    EVT_UPDATE_UI(kPreviousColor, CMeshDataRegistrationWindow::OnUpdateColorSetStep)
    EVT_UPDATE_UI(kNextColor, CMeshDataRegistrationWindow::OnUpdateColorSetStep)
wxEND_EVENT_TABLE()
    // clang-format on

    void CMeshDataRegistrationWindow::OnUpdateCopyCut(wxUpdateUIEvent& event)
{
    // Copy and Cut share this test: both are greyed while a search is pending or when no vertex is
    // selected.
    event.Enable(!m_searchPending && !m_highlight.selectedVertices.empty());
}

void CMeshDataRegistrationWindow::OnUpdatePaste(wxUpdateUIEvent& event)
{
    const CMesh* clipboard = GetClipboardMesh();
    event.Enable(!m_searchPending && clipboard != nullptr && clipboard->GetVertexCount() > 0);
}

void CMeshDataRegistrationWindow::OnCopy(wxCommandEvent& /*event*/)
{
    CMesh* clipboard = GetClipboardMesh();
    if (clipboard == nullptr || m_meshData == nullptr || m_loading || m_highlight.selectedVertices.empty())
        return;
    // The selection has to be read before it is cleared. Once it is empty, a second Copy stops at
    // the check above and leaves the clipboard as it is.
    m_meshData->GetMesh().CopySelection(m_highlight.selectedVertices, *clipboard);
    m_highlight.selectedVertices.clear();
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnCut(wxCommandEvent& /*event*/)
{
    CMesh* clipboard = GetClipboardMesh();
    if (clipboard == nullptr || m_meshData == nullptr || m_loading || m_searchPending ||
        m_highlight.selectedVertices.empty())
        return;
    m_meshData->GetMesh().CutSelection(m_highlight.selectedVertices, *clipboard);
    // Vertex indices chosen before the cut must not be used on the mesh after it, so the selection
    // is dropped here.
    m_highlight.selectedVertices.clear();
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnPaste(wxCommandEvent& /*event*/)
{
    CMesh* clipboard = GetClipboardMesh();
    if (clipboard == nullptr || clipboard->GetVertexCount() == 0 || m_meshData == nullptr || m_loading ||
        m_searchPending)
        return;
    // The clipboard is the source here, so the arguments run the other way from Copy and Cut. The
    // selection is not cleared afterwards: what the call leaves in it stays selected.
    m_meshData->GetMesh().PasteSelection(*clipboard, m_highlight.selectedVertices);
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnUpdateColorSetStep(wxUpdateUIEvent& event)
{
    if (m_meshData == nullptr || m_loading)
    {
        event.Enable(false);
        return;
    }
    const CMesh& mesh = m_meshData->GetMesh();
    const int current = mesh.GetCurrentColorSet();
    // Stepping does not wrap round. With three sets, Previous is enabled at 1 and 2 and Next at 0
    // and 1; with a single set at 0 both are disabled.
    event.Enable(event.GetId() == kPreviousColor ? current > 0 : current < mesh.GetColorSetCount() - 1);
}

void CMeshDataRegistrationWindow::OnColorSetStep(wxCommandEvent& event)
{
    if (m_meshData == nullptr || m_loading)
        return;
    CMesh& mesh = m_meshData->GetMesh();
    // Either command gives a neighbour that may lie outside the range, so it is checked before
    // use: with three sets, Next at 2 gives 3 and the handler returns.
    const int next = mesh.GetCurrentColorSet() + (event.GetId() == kPreviousColor ? -1 : 1);
    if (next < 0 || next >= mesh.GetColorSetCount())
        return;
    mesh.SetCurrentColorSet(next);
    // The request is a toggle, so it is sent only when the colour bit is off; sent while colours
    // are showing, it would ask for them to be hidden.
    if ((GetDisplayFlags() & DisplayFlags::kColor) == 0)
        RequestToggleDisplayFlag(DisplayFlags::kColor);
    Refresh(false);
}
