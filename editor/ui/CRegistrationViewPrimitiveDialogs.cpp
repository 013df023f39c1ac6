// The project view's primitive dialogs: "Correspondences..." and "Edit Primitives..." show and hide one
// modeless dialog each; landmark changes (hint 3) and primitive changes (hint 5) refresh them.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CMeshPaneLandmarks.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "landmarks/ui/CEditPrimitivesDialog.h"

void CRegistrationView::ConnectPrimitiveDialogs(wxWindow* client)
{
    m_landmarksA = std::make_unique<CMeshPaneLandmarks>(*m_paneA);
    m_landmarksB = std::make_unique<CMeshPaneLandmarks>(*m_paneB);
    client->Bind(EVT_PANE_PRIMITIVES_CHANGED, [this](wxCommandEvent&) { OnPrimitivesChanged(); });
}

void CRegistrationView::RefreshPrimitiveDialogs(int hintKind)
{
    if (hintKind != CProjectHint::kLandmarksChanged && hintKind != CProjectHint::kPrimitivesChanged)
        return;
    if (m_correspondenceDialog != nullptr)
        m_correspondenceDialog->UpdateLists();
    if (hintKind == CProjectHint::kLandmarksChanged && m_editPrimitivesDialog != nullptr)
        m_editPrimitivesDialog->UpdateModelList();
}

void CRegistrationView::DestroyPrimitiveDialogs()
{
    if (m_correspondenceDialog != nullptr)
        m_correspondenceDialog->Destroy();
    if (m_editPrimitivesDialog != nullptr)
        m_editPrimitivesDialog->Destroy();
    m_correspondenceDialog = nullptr;
    m_editPrimitivesDialog = nullptr;
}

void CRegistrationView::OnCorrespondences(wxCommandEvent&)
{
    if (m_correspondenceDialog == nullptr)
    {
        m_correspondenceDialog = new CCorrespondenceDialog(GetFrame());
        m_correspondenceDialog->Attach(m_landmarksA.get(), m_landmarksB.get());
        m_correspondenceDialog->Show();
        return;
    }
    if (m_correspondenceDialog->IsShown())
    {
        m_correspondenceDialog->ClearHighlights();
        m_correspondenceDialog->Hide();
    }
    else
        m_correspondenceDialog->Show();
}

void CRegistrationView::OnUpdateCorrespondences(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_correspondenceDialog != nullptr && m_correspondenceDialog->IsShown());
}

void CRegistrationView::OnEditPrimitives(wxCommandEvent&)
{
    if (m_editPrimitivesDialog == nullptr)
    {
        m_editPrimitivesDialog = new CEditPrimitivesDialog(GetFrame());
        m_editPrimitivesDialog->Show();
    }
    else if (m_editPrimitivesDialog->IsShown())
    {
        m_editPrimitivesDialog->ClearPaneHighlights();
        m_editPrimitivesDialog->Hide();
    }
    else
        m_editPrimitivesDialog->Show();
    m_editPrimitivesDialog->Attach(m_landmarksA.get(), m_landmarksB.get());
    m_editPrimitivesDialog->UpdateModelList();
}

void CRegistrationView::OnUpdateEditPrimitives(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_editPrimitivesDialog != nullptr && m_editPrimitivesDialog->IsShown());
}
