/*
 * Turns the export dialog into an atlas chooser by hiding the rows a plug-in does not need and
 * choosing the formats itself. The hidden controls stay alive: PreselectFormats selects rows in
 * the hidden list and sends the list's event, so the base class reacts as it would to a click. For
 * operation 1 the dialog then presses its own OK.
 */
#include "project/ui/CPluginExportDialog.h"

#include "project/CExportSelection.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>

#include <cstdint>

namespace
{
// The label, field and button ids of the rows a plug-in export does not show: formats, project-copy name,
// NTSys name and folder.
constexpr int kHiddenIds[] = {1078,
                              CExportDialog::kFormatsId,
                              1056,
                              CExportDialog::kProjectCopyNameId,
                              1058,
                              CExportDialog::kNtsysNameId,
                              1079,
                              CExportDialog::kFolderId,
                              CExportDialog::kBrowseId};
} // namespace

CPluginExportDialog::CPluginExportDialog(wxWindow* parent) : CExportDialog(parent)
{
    SetTitle("Select Atlas for Selected Models");
    for (int id : kHiddenIds)
        if (wxWindow* window = FindWindow(id))
            window->Hide();
    // The dialog shrinks to what is left.
    SetMinSize(wxDefaultSize);
    GetSizer()->SetSizeHints(this);
    Layout();
}

bool CPluginExportDialog::TransferDataToWindow()
{
    if (!CExportDialog::TransferDataToWindow())
        return false;
    PreselectFormats();
    // The dialog is still being initialized here, before its modal loop runs; CallAfter puts the
    // click off until pending events are handled.
    if (operationType == 1)
        CallAfter(
            [this]()
            {
                // The queued call may find the dialog not modal, and then no click is sent.
                if (!IsModal())
                    return;
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(FindWindow(wxID_OK));
                ProcessWindowEvent(ok);
            });
    return true;
}

void CPluginExportDialog::PreselectFormats()
{
    auto* formats = static_cast<wxListBox*>(FindWindow(kFormatsId));
    const bool points = operationType == 0 || operationType == 2 || operationType == 3;
    const bool meshes = operationType == 1 || operationType == 2 || operationType == 3;
    // Keeps the choice to one mesh format, the first in list order. With rows points, STL, PLY,
    // operation 2 selects points and STL and passes over PLY; operation 1 selects STL alone.
    bool meshChosen = false;
    for (unsigned i = 0; i < formats->GetCount(); ++i)
    {
        const int code = static_cast<int>(reinterpret_cast<std::intptr_t>(formats->GetClientData(i)));
        const bool isMesh = code == CExportSelection::kFlagPly || code == CExportSelection::kFlagStl ||
                            code == CExportSelection::kFlagObj;
        if ((points && code == CExportSelection::kFlagPoints) || (meshes && isMesh && !meshChosen))
        {
            // Selecting a row from code raises no event, which is why one is sent by hand after
            // the loop.
            formats->SetSelection(static_cast<int>(i));
            meshChosen = meshChosen || isMesh;
        }
    }
    // The format list's own handler enables OK and the options the formats need.
    wxCommandEvent changed(wxEVT_LISTBOX, kFormatsId);
    changed.SetEventObject(formats);
    formats->ProcessWindowEvent(changed);
}
