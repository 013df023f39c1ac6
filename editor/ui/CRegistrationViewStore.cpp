// The project view's stores of the panes' landmarks into the project file: before a project task, on
// Save and Save As, and before the project closes. What cannot be written is said, and nothing is dropped
// without the user's word.
#include "editor/ui/CRegistrationView.h"

#include "editor/CPaneStoreReport.h"
#include "editor/ui/CDatabaseTreeView.h"
#include "editor/ui/CRegistrationDocument.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "platform/Reporter.h"
#include "platform/wx/FileDialogFolder.h"
#include "platform/wx/ChosenFilePaths.h"
#include "project/DescribeReadOnlyRefusal.h"
#include "project/ProjectSaveAsPath.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

namespace
{

std::vector<CPaneStoreReport::CPaneStore> PaneStores(CMeshDataRegistrationWindow* paneA,
                                                     CMeshDataRegistrationWindow* paneB)
{
    std::vector<CPaneStoreReport::CPaneStore> stores;
    if (paneA != nullptr)
        stores.push_back({"A", [paneA] { return paneA->WritePaneLandmarks(); }});
    if (paneB != nullptr)
        stores.push_back({"B", [paneB] { return paneB->WritePaneLandmarks(); }});
    return stores;
}

// The stores' boxes are shown through view, with its strip's Cancel held: they may come while a task runs.
Platform::MessageAnswer Ask(CQuorlCommonView& view, const std::string& text, Platform::MessageButtons buttons,
                            bool defaultNo)
{
    Platform::CMessage message;
    message.text = text;
    message.buttons = buttons;
    message.icon = Platform::MessageIcon::Warning;
    message.defaultNo = defaultNo;
    return view.ShowHoldingCancel(message);
}

void ShowError(CQuorlCommonView& view, const std::string& text)
{
    Platform::CMessage message;
    message.text = text;
    message.icon = Platform::MessageIcon::Error;
    view.ShowHoldingCancel(message);
}

} // namespace

bool CRegistrationView::OnStoreLandmarks(const std::string& task)
{
    CRegistrationDocument* document = GetRegistrationDocument();
    // A read-only project takes no edits and no writes: there is nothing to store.
    if (document == nullptr || document->IsReadOnly())
        return true;
    CPaneStoreReport report;
    report.Run(document->GetDatabase(), PaneStores(m_paneA, m_paneB), false);
    if (report.IsFileGone() &&
        Ask(*this, report.DescribeSaveAsOffer(task), Platform::MessageButtons::YesNo, false) ==
            Platform::MessageAnswer::Yes &&
        SaveProjectAsChosen())
        return true;
    if (report.IsComplete())
        return true;
    if (!report.IsFileGone())
        ShowError(*this, task.empty() ? report.Describe() : report.DescribeTaskStopped(task));
    if (!task.empty())
        ShowStatusText(report.DescribeTaskStatus(task));
    return false;
}

void CRegistrationView::ReportWriteFailure(const char* pane)
{
    CRegistrationDocument* document = GetRegistrationDocument();
    if (document == nullptr)
        return;
    CPaneStoreReport report;
    report.Run(document->GetDatabase(), {{pane, [] { return false; }}}, false);
    if (report.IsFileGone())
    {
        if (Ask(*this, report.DescribeSaveAsOffer({}), Platform::MessageButtons::YesNo, false) ==
            Platform::MessageAnswer::Yes)
            SaveProjectAsChosen();
        return;
    }
    ShowError(*this, report.Describe());
}

void CRegistrationView::OnReadOnlyEdit()
{
    CRegistrationDocument* document = GetRegistrationDocument();
    if (document == nullptr || !document->IsReadOnly())
        return;
    const std::string text =
        DescribeReadOnlyRefusal(document->GetDatabase(), "The landmarks cannot be placed or changed");
    ShowStatusText(text);
    if (m_readOnlyEditTold)
        return;
    m_readOnlyEditTold = true;
    // After the click's own handling: the pane lets go of the mouse before the box takes it.
    CallAfter(
        [text]
        { Platform::ShowMessage(text, {}, Platform::MessageButtons::Ok, Platform::MessageIcon::Warning); });
}

bool CRegistrationView::ApproveClose()
{
    CRegistrationDocument* document = GetRegistrationDocument();
    if (document == nullptr || document->IsReadOnly())
        return true;
    CPaneStoreReport report;
    report.Run(document->GetDatabase(), PaneStores(m_paneA, m_paneB), true);
    if (report.IsComplete())
        return true;
    if (report.IsFileGone())
    {
        const Platform::MessageAnswer answer =
            Ask(*this, report.DescribeCloseSaveAsQuestion(), Platform::MessageButtons::YesNoCancel, false);
        if (answer == Platform::MessageAnswer::No)
            return true;
        // Saved elsewhere, the project is asked about again: the stores now go into the new file.
        return answer == Platform::MessageAnswer::Yes && SaveProjectAsChosen() && ApproveClose();
    }
    return Ask(*this, report.DescribeCloseQuestion(), Platform::MessageButtons::YesNo, true) ==
           Platform::MessageAnswer::Yes;
}

bool CRegistrationView::SaveProjectAsChosen()
{
    CRegistrationDocument* document = GetRegistrationDocument();
    if (document == nullptr)
        return false;
    // A read-only copy whose file another window wrote would copy item headers that no longer describe
    // the bytes: it is read again first. A file only renamed, moved or given other permissions holds the
    // bytes read, and is copied.
    if (CDatabaseTreeView* tree = GetTreeView();
        tree != nullptr && tree->RefuseIfChangedSinceRead(
                               true, "Nothing was saved: a copy of the project as it was read here can no longer "
                                     "be made, as its file now holds other bytes."))
        return false;
    CModelDatabase& database = document->GetDatabase();
    std::string why;
    const bool fileGone = !database.IsFileInPlace(why);
    // The panes' unsaved edits go with the project. While its file is in place they are stored first, and
    // when they cannot be, nothing is saved; a project whose file is gone takes them after the copy.
    if (!fileGone && !database.IsReadOnly())
    {
        CPaneStoreReport report;
        report.Run(database, PaneStores(m_paneA, m_paneB), false);
        if (!report.IsComplete())
        {
            ShowError(*this, report.Describe() + "\r\n\r\nThe project was not saved under another name.");
            return false;
        }
    }
    const wxFileName current(Platform::PathToWx(database.GetPath()));
    wxString folder =
        Platform::PathToWx(Platform::GetFileDialogFolder(Platform::PathFromWx(current.GetPath())));
    wxString name = Platform::ShownFileName(current.GetName()) + " copy.tess";
    std::string target;
    // A name the project must not be written under is refused in words, and the chooser comes back with
    // the project's extension in its place.
    for (;;)
    {
        wxFileDialog dialog(GetFrame(), "Save Project As", folder, name,
                            "Project files (*.tess)|*.tess|All files (*)|*",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const std::string chosen = Platform::GetChosenPath(dialog);
        Platform::RememberFileDialogFolder(chosen);
        std::string why;
        target = ProjectSaveAsPath(chosen, why);
        if (!target.empty())
            break;
        ShowError(*this, why);
        wxFileName proposed(Platform::PathToWx(chosen));
        proposed.SetExt("tess");
        folder = proposed.GetPath();
        name = Platform::ShownFileName(proposed.GetFullName());
    }
    if (!document->SaveProjectAs(target))
        return false;
    if (fileGone)
        OnStoreLandmarks();
    return true;
}
