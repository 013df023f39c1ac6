#pragma once

#include <wx/dialog.h>

class CRegistrationView;
class wxSlider;

// The modeless "Opacity" dialog of a project window: a slider from 0% to 100% that sets the opacity of
// the three panes while it moves, and "&Close", which hides the dialog.
class CTransparencyDialog : public wxDialog
{
public:
    static constexpr int kSliderId = 1049;

    // view - the owning project view (borrowed; may be null).
    CTransparencyDialog(wxWindow* parent, CRegistrationView* view);

    wxSlider* GetSlider() const { return m_slider; }

private:
    void OnShow(wxShowEvent& event);
    void OnScroll(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    // Slider position = the view's opacity x 100, truncated.
    void ReadOpacity();

    CRegistrationView* m_view;
    wxSlider* m_slider = nullptr;
};
