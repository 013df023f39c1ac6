// The project view's own commands: caption buttons, pane layouts, File Save.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "editor/ui/panes/CPointSetRegistrationWindow.h"
#include "views/CommandIds.h"
#include "platform/wx/ChosenFilePaths.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/Reporter.h"
#include "project/TreeCommandRules.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

// clang-format off
wxBEGIN_EVENT_TABLE(CRegistrationView, CQuorlCommonView)
    EVT_MENU(CRegistrationView::kViewA, CRegistrationView::OnLayoutCommand)
    EVT_MENU(CRegistrationView::kViewB, CRegistrationView::OnLayoutCommand)
    EVT_MENU(CRegistrationView::kViewC, CRegistrationView::OnLayoutCommand)
    EVT_MENU(CRegistrationView::kViewAll, CRegistrationView::OnLayoutCommand)
    EVT_UPDATE_UI(CRegistrationView::kViewA, CRegistrationView::OnUpdateLayoutCommand)
    EVT_UPDATE_UI(CRegistrationView::kViewB, CRegistrationView::OnUpdateLayoutCommand)
    EVT_UPDATE_UI(CRegistrationView::kViewC, CRegistrationView::OnUpdateLayoutCommand)
    EVT_UPDATE_UI(CRegistrationView::kViewAll, CRegistrationView::OnUpdateLayoutCommand)
    EVT_MENU(CommandId::FileSave, CRegistrationView::OnFileSave)
    EVT_UPDATE_UI(CommandId::FileSave, CRegistrationView::OnUpdateFileSave)
    EVT_UPDATE_UI(CommandId::FileSaveAs, CRegistrationView::OnUpdateFileSaveAs)
    EVT_MENU(CommandId::FileSaveAs, CRegistrationView::OnFileSaveAs)
    EVT_MENU(CRegistrationView::kExportSurfaces, CRegistrationView::OnExportSurfaces)
    EVT_UPDATE_UI(CRegistrationView::kExportSurfaces, CRegistrationView::OnUpdateExportSurfaces)
    EVT_MENU(CRegistrationView::kCorrespondences, CRegistrationView::OnCorrespondences)
    EVT_UPDATE_UI(CRegistrationView::kCorrespondences, CRegistrationView::OnUpdateCorrespondences)
    EVT_MENU(CRegistrationView::kEditPrimitives, CRegistrationView::OnEditPrimitives)
    EVT_UPDATE_UI(CRegistrationView::kEditPrimitives, CRegistrationView::OnUpdateEditPrimitives)
    EVT_MENU(CRegistrationView::kPrecomputeTpsData, CRegistrationView::OnPrecomputeTpsData)
    EVT_UPDATE_UI(CRegistrationView::kPrecomputeTpsData, CRegistrationView::OnUpdatePrecomputeTpsData)
    EVT_MENU(TreeCommandRules::kRetrodeform, CRegistrationView::OnRetrodeform)
    EVT_UPDATE_UI(TreeCommandRules::kRetrodeform, CRegistrationView::OnUpdateRetrodeform)
    EVT_MENU(CRegistrationView::kScaleAllModels, CRegistrationView::OnTreeSwitch)
    EVT_UPDATE_UI(CRegistrationView::kScaleAllModels, CRegistrationView::OnUpdateTreeSwitch)
    EVT_MENU(CRegistrationView::kFrankfurtAlignment, CRegistrationView::OnTreeSwitch)
    EVT_UPDATE_UI(CRegistrationView::kFrankfurtAlignment, CRegistrationView::OnUpdateTreeSwitch)
    EVT_MENU(CRegistrationView::kProcrustesTree, CRegistrationView::OnNoCommand)
    EVT_UPDATE_UI(CRegistrationView::kProcrustesTree, CRegistrationView::OnUpdateProcrustesTree)
    EVT_MENU(CRegistrationView::kEvolutionaryTreeDialog, CRegistrationView::OnShowTreeDialog)
    EVT_UPDATE_UI(CRegistrationView::kEvolutionaryTreeDialog, CRegistrationView::OnUpdateShowTreeDialog)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{
    // Turns a layout command into the pane mode it stands for. kViewAll has no case of its own and
    // takes the default, as would an id that is not a layout command. OnLayoutCommand and
    // OnUpdateLayoutCommand both use this mapping, so the ticked entry agrees with the one that
    // was chosen.
    CPaneLayout::Mode ModeOf(int command)
    {
        switch (command)
        {
        case CRegistrationView::kViewA:
            return CPaneLayout::kOnlyA;
        case CRegistrationView::kViewB:
            return CPaneLayout::kOnlyB;
        case CRegistrationView::kViewC:
            return CPaneLayout::kOnlyC;
        default:
            return CPaneLayout::kAll;
        }
    }
} // namespace

// Gives the pane with the keyboard focus the first try at menu commands and at their enable and
// tick updates, before this view's own table is searched. Both event types take the same way, so a
// command that a pane handles also gets its menu state from that pane. Events of other types go
// straight to the base class.
bool CRegistrationView::TryBefore(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)
    {
        const wxWindow* focus = wxWindow::FindFocus();
        // The null test comes first because GetPane can return null for a pane that does not
        // exist, and a null focus would then match it and be dereferenced.
        // ProcessWindowEventLocally keeps the event from climbing to the pane's parents; if the
        // pane does not take it, the base class gets its turn.
        for (int pane = 0; pane < 3; ++pane)
            if (focus != nullptr && focus == GetPane(pane))
                return GetPane(pane)->ProcessWindowEventLocally(event) || CQuorlCommonView::TryBefore(event);
    }
    return CQuorlCommonView::TryBefore(event);
}

// The button ids run in pane order from kButtonA, so kButtonA + 2 gives pane 2, and ids outside 0
// to 2 are ignored.
void CRegistrationView::OnCaptionButton(wxCommandEvent& event)
{
    const int pane = event.GetId() - kButtonA;
    if (pane < 0 || pane > 2)
        return;
    // The panes are rebuilt and laid out only when the press changed something, as PressButton
    // reports.
    if (m_layout.PressButton(pane))
    {
        ResetPanes();
        RecalcLayout();
    }
    // The focus moves even when the layout stayed as it was, because TryBefore and the commands
    // that work on the focused pane depend on it. The pane is looked up after ResetPanes, so the
    // pointer reflects the new layout.
    if (CRegistrationWindow* window = GetPane(pane))
        window->SetFocus();
}

// Unlike a caption button, a layout command recalculates the layout even when ChooseLayout returns
// false; only the reset of the panes depends on its answer.
void CRegistrationView::OnLayoutCommand(wxCommandEvent& event)
{
    if (m_layout.ChooseLayout(ModeOf(event.GetId())))
        ResetPanes();
    RecalcLayout();
}

void CRegistrationView::OnUpdateLayoutCommand(wxUpdateUIEvent& event)
{
    event.Enable(true);
    event.Check(m_layout.GetMode() == ModeOf(event.GetId()));
}

// Tests for a missing or read-only document again, so the command does not rely on the menu state
// having been refreshed.
void CRegistrationView::OnFileSave(wxCommandEvent& /*event*/)
{
    CRegistrationDocument* document = GetRegistrationDocument();
    if (document == nullptr || document->IsReadOnly())
        return;
    // Landmarks are stored before the database file is updated, so that the file receives the
    // current ones. When OnStoreLandmarks returns false, the file is not touched and this handler
    // shows no message.
    if (OnStoreLandmarks())
    {
        std::string error;
        if (!document->GetDatabase().UpdateFile(error))
            Platform::ShowMessage("The project could not be saved.\r\n\r\n" + error, {},
                                  Platform::MessageButtons::Ok, Platform::MessageIcon::Error);
    }
}

void CRegistrationView::OnUpdateFileSave(wxUpdateUIEvent& event)
{
    const CRegistrationDocument* document = GetRegistrationDocument();
    event.Enable(document != nullptr && !document->IsReadOnly());
}

// Does nothing while the view is busy or while pane A or B is still loading. The loading test is
// made at the moment of the command, in addition to the busy test that the update handler shares.
void CRegistrationView::OnFileSaveAs(wxCommandEvent& /*event*/)
{
    if (IsBusy() || (m_paneA && m_paneA->IsLoading()) || (m_paneB && m_paneB->IsLoading()))
        return;
    SaveProjectAsChosen();
}

void CRegistrationView::OnUpdateFileSaveAs(wxUpdateUIEvent& event)
{
    event.Enable(GetRegistrationDocument() != nullptr && !IsBusy());
}

void CRegistrationView::OnUpdateDisabled(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

// Takes the kProcrustesTree command and does nothing with it. As the event is not skipped, the
// search for a handler ends here.
void CRegistrationView::OnNoCommand(wxCommandEvent& /*event*/)
{
}

// Offered only while pane C shows a surface: with none, the export would write empty files.
void CRegistrationView::OnUpdateExportSurfaces(wxUpdateUIEvent& event)
{
    event.Enable(HasPaneCSurface());
}

// One mesh with vertices is enough. With 0 red and 500 blue vertices the answer is true, and the
// export then offers the blue file alone. A true answer also guarantees that pane C exists, which
// OnExportSurfaces relies on when it uses m_paneC without a test of its own.
bool CRegistrationView::HasPaneCSurface() const
{
    // While a tree shape is shown, the red and blue surfaces are hidden: they are not what pane C shows.
    return m_paneC != nullptr && m_paneC->GetContent().GetKind() != CPaneCContent::EKind::Tree &&
           (m_paneC->GetRedMesh().GetVertexCount() > 0 || m_paneC->GetBlueMesh().GetVertexCount() > 0);
}

// Yes writes both surfaces to one file, No opens one dialog for red and then one for blue, and
// Cancel writes nothing.
void CRegistrationView::OnExportSurfaces(wxCommandEvent& /*event*/)
{
    if (!HasPaneCSurface())
        return;
    // A result (a species average, a reflected specimen, a plug-in result) is one surface: only it is
    // offered, so no file of an empty surface is written.
    const bool red = m_paneC->GetRedMesh().GetVertexCount() > 0;
    const bool blue = m_paneC->GetBlueMesh().GetVertexCount() > 0;
    // With a single surface there is no question to ask, so the answer is set to No, which leads
    // to the separate-file steps below.
    const Platform::MessageAnswer answer =
        red && blue
            ? Platform::ShowMessage("Put both surfaces in one file?", {},
                                    Platform::MessageButtons::YesNoCancel, Platform::MessageIcon::Question)
            : Platform::MessageAnswer::No;
    if (answer == Platform::MessageAnswer::Cancel)
        return;
    // Each file is chosen in its own dialog; Cancel there skips that file only.
    auto exportOne =
        [this](const char* initialName, bool (CPointSetRegistrationWindow::*save)(const std::string&))
    {
        wxFileDialog dialog(GetFrame(), wxFileSelectorPromptStr,
                            Platform::PathToWx(Platform::GetFileDialogFolder()), initialName,
                            "Relevant Files (*.ply; *.stl; *.obj)|*.ply;*.stl;*.obj|PLY Files (*.ply)|*.ply|"
                            "STL Files (*.stl)|*.stl|OBJ Files (*.obj)|*.obj|All Files (*.*)|*.*",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return;
        // Folder and name, as the dialog keeps them whether or not the system's chooser was shown; a name
        // that is not UTF-8 text reaches the program whole only through the chooser.
        std::string path =
            Platform::PathFromWx(wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath());
        // The path put together from folder and name is replaced by the chooser's own path when
        // the name is empty or when DescribeLostFileName has something to report about it.
        if (dialog.GetFilename().empty() || !Platform::DescribeLostFileName(path).empty())
            path = Platform::GetChosenPath(dialog);
        // The folder is remembered before the write, so the next dialog opens there even if the
        // write fails.
        Platform::RememberFileDialogFolder(path);
        if (!(m_paneC->*save)(path))
            Platform::ShowMessage("Could not write file");
    };
    // Yes can come only from the question above, so both surfaces are known to have vertices here.
    if (answer == Platform::MessageAnswer::Yes)
    {
        exportOne("both.ply", &CPointSetRegistrationWindow::SaveBothSurfaces);
        return;
    }
    // Reached with the answer No, either chosen by the user or set because one surface is empty.
    // Only the second case needs the status text, which explains why a single dialog follows.
    if (!red || !blue)
        ShowStatusText("Pane C holds one surface (" + m_paneC->GetOverlayText() + "): it is written alone.");
    if (red)
        exportOne("red.ply", &CPointSetRegistrationWindow::SaveRedSurface);
    if (blue)
        exportOne("blue.ply", &CPointSetRegistrationWindow::SaveBlueSurface);
}
