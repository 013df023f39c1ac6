/*
 * Fills a list box with open views and turns the selected row back into a view. wxWidgets calls
 * TransferDataToWindow when the dialog is initialised; it passes AllOpenViews through ListViews
 * into m_rows and appends the titles in the same order. TransferDataFromWindow relies on that
 * order, using the list index directly as an index into m_rows. The rows hold plain view pointers,
 * so the views must outlive their use here.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "frame/CSelectViewDialog.h"

namespace
{

wxWindow* ParentOf(wxView* view)
{
    return view != nullptr ? view->GetFrame() : nullptr;
}

} // namespace

CSelectViewDialog::CSelectViewDialog(wxClassInfo* viewClass, wxView* callingView, const wxString& caption,
                                     const wxString& label)
    : wxDialog(ParentOf(callingView), wxID_ANY, caption.empty() ? wxString("Select view") : caption),
      m_viewClass(viewClass), m_callingView(callingView)
{
    wxStaticText* labelControl =
        new wxStaticText(this, kLabelId, label.empty() ? wxString("&Select:") : label);
    m_list = new wxListBox(this, kListId, wxDefaultPosition, wxSize(300, 180));
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(labelControl, 0, wxLEFT | wxRIGHT | wxTOP, 10);
    column->Add(m_list, 1, wxEXPAND | wxALL, 10);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    Bind(wxEVT_CLOSE_WINDOW, &CSelectViewDialog::OnClose, this);
}

std::vector<CSelectViewDialog::CRow> CSelectViewDialog::ListViews(const std::vector<wxView*>& views,
                                                                  wxClassInfo* viewClass,
                                                                  const wxView* callingView)
{
    const wxDocument* callingDocument = callingView != nullptr ? callingView->GetDocument() : nullptr;
    std::vector<CRow> rows;
    for (wxView* view : views)
    {
        // Without a calling view callingDocument is null, so this test then drops only views that
        // have no document.
        if (view->GetDocument() == callingDocument || !view->IsKindOf(viewClass))
            continue;
        wxString title = view->GetFrame() != nullptr ? view->GetFrame()->GetLabel() : wxString();
        if (title.empty() && view->GetDocument() != nullptr)
            title = view->GetDocument()->GetUserReadableName();
        rows.push_back({view, title});
    }
    return rows;
}

std::vector<wxView*> CSelectViewDialog::AllOpenViews()
{
    std::vector<wxView*> views;
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    if (manager == nullptr)
        return views;
    for (wxDocument* document : manager->GetDocumentsVector())
    {
        for (wxView* view : document->GetViewsVector())
            views.push_back(view);
    }
    return views;
}

bool CSelectViewDialog::TransferDataToWindow()
{
    m_rows = ListViews(AllOpenViews(), m_viewClass, m_callingView);
    m_list->Clear();
    // Row 0 is the fallback when m_chosenView is null or no longer listed; if it is the third row,
    // selected becomes 2.
    int selected = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
    {
        m_list->Append(m_rows[i].title);
        if (m_rows[i].view == m_chosenView)
            selected = static_cast<int>(i);
    }
    if (!m_rows.empty())
        m_list->SetSelection(selected);
    return true;
}

bool CSelectViewDialog::TransferDataFromWindow()
{
    const int selected = m_list->GetSelection();
    // With nothing selected, as in an empty list, m_chosenView keeps the value it had before.
    if (selected != wxNOT_FOUND && selected < static_cast<int>(m_rows.size()))
        m_chosenView = m_rows[static_cast<std::size_t>(selected)].view;
    return true;
}

void CSelectViewDialog::OnClose(wxCloseEvent& event)
{
    // Closing the window stores the current selection too; Skip then lets wxDialog's own close
    // handling run.
    TransferDataFromWindow();
    event.Skip();
}
