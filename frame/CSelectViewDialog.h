#pragma once

#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/docview.h>

#include <vector>

// "Select view": lets the user pick another open view of a given class, listed by its window title.
// Views of the calling view's own document are left out. The image view uses it to choose the second
// picture of a difference or warp.
class CSelectViewDialog : public wxDialog
{
public:
    static constexpr int kLabelId = 1015;
    static constexpr int kListId = 1014;

    // One row of the list: the view and the text shown for it.
    struct CRow
    {
        wxView* view;
        wxString title;
    };

    // In: viewClass - the class listed views must belong to; callingView - whose document is left out
    // (its frame is the parent); caption, label - replace "Select view" and "&Select:" when not empty.
    CSelectViewDialog(wxClassInfo* viewClass, wxView* callingView, const wxString& caption = wxEmptyString,
                      const wxString& label = wxEmptyString);

    // The rows for `views` in their order: views of `viewClass` whose document differs from the calling
    // view's. The title is the view's frame title, or its document's name when it has no frame.
    static std::vector<CRow> ListViews(const std::vector<wxView*>& views, wxClassInfo* viewClass,
                                       const wxView* callingView);

    // Every view of every open document, in the document manager's order.
    static std::vector<wxView*> AllOpenViews();

    // The view to select when the dialog opens, and after OK the chosen view; null for none.
    void SetChosenView(wxView* view) { m_chosenView = view; }
    wxView* GetChosenView() const { return m_chosenView; }

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void OnClose(wxCloseEvent& event);

    wxClassInfo* m_viewClass;
    wxView* m_callingView;
    wxView* m_chosenView = nullptr;
    std::vector<CRow> m_rows;
    wxListBox* m_list = nullptr;
};
