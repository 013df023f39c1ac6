/*
 * Picks the document template for a new document, asking the user only when there is a real
 * choice. The template pointers must not be null, as each is asked for its document name.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/choicdlg.h>
#include <wx/docview.h>

#include "frame/CNewTypeDlg.h"

wxDocTemplate* CNewTypeDlg::Choose(wxWindow* parent, const std::vector<wxDocTemplate*>& templates)
{
    std::vector<wxDocTemplate*> listed;
    wxArrayString names;
    for (wxDocTemplate* candidate : templates)
    {
        if (candidate->GetDocumentName().empty())
            continue;
        // Both lists grow together, so the dialog's selected row is also the index into listed.
        listed.push_back(candidate);
        names.Add(candidate->GetDocumentName());
    }
    if (listed.empty())
        return nullptr;
    if (listed.size() == 1)
        return listed.front();
    wxSingleChoiceDialog dialog(parent, "New", "New", names);
    dialog.SetSelection(0);
    if (dialog.ShowModal() != wxID_OK || dialog.GetSelection() < 0)
        return nullptr;
    return listed[static_cast<std::size_t>(dialog.GetSelection())];
}
