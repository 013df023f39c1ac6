// The project view's primitive dialogs: "Correspondences..." and "Edit Primitives..." show and hide one
// modeless dialog each; landmark changes (hint 3) and primitive changes (hint 5) refresh them.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/ProjectHints.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CMeshPaneLandmarks.h"
#include "landmarks/ui/CCorrespondenceDialog.h"
#include "landmarks/ui/CEditPrimitivesDialog.h"

// Manages two modeless dialogs that work on the landmarks of panes A and B. The adapters made here
// wrap both panes, so the panes must exist first, and this must run before either command attaches
// a dialog to them. Each command creates its dialog on first use and afterwards toggles it between
// hidden and shown. Changes reach the open dialogs through the hint kinds, and destroying the
// dialogs clears both fields, so a later command starts afresh.
void CRegistrationView::ConnectPrimitiveDialogs(wxWindow* client)
{
    m_landmarksA = std::make_unique<CMeshPaneLandmarks>(*m_paneA);
    m_landmarksB = std::make_unique<CMeshPaneLandmarks>(*m_paneB);
    client->Bind(EVT_PANE_PRIMITIVES_CHANGED, [this](wxCommandEvent&) { OnPrimitivesChanged(); });
}

CCorrespondenceDialog* CRegistrationView::GetCorrespondenceDialog() const
{
    // The field is held as a plain window; the cast is valid because OnCorrespondences puts a
    // CCorrespondenceDialog there.
    return static_cast<CCorrespondenceDialog*>(m_correspondenceDialog.get());
}

CEditPrimitivesDialog* CRegistrationView::GetEditPrimitivesDialog() const
{
    return static_cast<CEditPrimitivesDialog*>(m_editPrimitivesDialog.get());
}

void CRegistrationView::RefreshPrimitiveDialogs(int hintKind)
{
    // A landmark change refreshes both dialogs, a primitive change the correspondence lists alone;
    // other kinds do nothing.
    if (hintKind == CProjectHint::kLandmarksChanged)
        UpdatePrimitiveDialogs();
    else if (CCorrespondenceDialog* dialog = GetCorrespondenceDialog();
             dialog != nullptr && hintKind == CProjectHint::kPrimitivesChanged)
        dialog->UpdateLists();
}

void CRegistrationView::UpdatePrimitiveDialogs()
{
    if (CCorrespondenceDialog* dialog = GetCorrespondenceDialog())
        dialog->UpdateLists();
    if (CEditPrimitivesDialog* dialog = GetEditPrimitivesDialog())
        dialog->UpdateModelList();
}

void CRegistrationView::DestroyPrimitiveDialogs()
{
    for (wxWindow* dialog : {m_correspondenceDialog.get(), m_editPrimitivesDialog.get()})
        if (dialog != nullptr)
            dialog->Destroy();
    // Cleared at once, so the getters return null and no refresh reaches a dialog that is going
    // away.
    m_correspondenceDialog = nullptr;
    m_editPrimitivesDialog = nullptr;
}

void CRegistrationView::RaisePrimitiveDialogs()
{
    // A hidden dialog is passed over and stays hidden.
    for (wxWindow* dialog : {m_correspondenceDialog.get(), m_editPrimitivesDialog.get()})
        if (dialog != nullptr && dialog->IsShown())
            dialog->Raise();
}

void CRegistrationView::OnCorrespondences(wxCommandEvent&)
{
    CCorrespondenceDialog* dialog = GetCorrespondenceDialog();
    if (dialog == nullptr)
    {
        dialog = new CCorrespondenceDialog(GetFrame());
        m_correspondenceDialog = dialog;
        // Pane C follows what the dialog pairs.
        dialog->Bind(EVT_CORRESPONDENCES_CHANGED, [this](wxCommandEvent&) { FollowPairInPaneC(); });
        // Attached after the binding above, so a change sent during Attach would already reach
        // pane C.
        dialog->Attach(m_landmarksA.get(), m_landmarksB.get());
        dialog->Show();
        return;
    }
    if (dialog->IsShown())
    {
        // Cleared before hiding, so that no highlight outlives the visible dialog.
        dialog->ClearHighlights();
        dialog->Hide();
    }
    else
        dialog->Show();
}

void CRegistrationView::OnUpdateCorrespondences(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_correspondenceDialog != nullptr && m_correspondenceDialog->IsShown());
}

void CRegistrationView::OnEditPrimitives(wxCommandEvent&)
{
    CEditPrimitivesDialog* dialog = GetEditPrimitivesDialog();
    if (dialog == nullptr)
    {
        dialog = new CEditPrimitivesDialog(GetFrame());
        m_editPrimitivesDialog = dialog;
        dialog->Show();
    }
    else if (dialog->IsShown())
    {
        dialog->ClearPaneHighlights();
        dialog->Hide();
    }
    else
        dialog->Show();
    // Runs on every toggle, hiding included, so the dialog has the current adapters and a fresh
    // model list each time, unlike the correspondence dialog, which is attached once.
    dialog->Attach(m_landmarksA.get(), m_landmarksB.get());
    dialog->UpdateModelList();
}

void CRegistrationView::OnUpdateEditPrimitives(wxUpdateUIEvent& event)
{
    event.Enable(true);
    // The mark follows visibility: a dialog that exists but is hidden shows unchecked.
    event.Check(m_editPrimitivesDialog != nullptr && m_editPrimitivesDialog->IsShown());
}
