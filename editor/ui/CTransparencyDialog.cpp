/*
 * Keeps a slider and the view's opacity in step. The view holds the value: the slider is filled
 * from it on construction and at each showing, and slider moves are written straight back. Without
 * a view the slider moves but changes nothing.
 */
#include "editor/ui/CTransparencyDialog.h"

#include "editor/ui/CRegistrationView.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

CTransparencyDialog::CTransparencyDialog(wxWindow* parent, CRegistrationView* view)
    : wxDialog(parent, wxID_ANY, "Opacity"), m_view(view)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "0%"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_slider = new wxSlider(this, kSliderId, 0, 0, 100, wxDefaultPosition, wxSize(300, -1));
    row->Add(m_slider, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_ANY, "100%"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, wxID_OK, "&Close"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    SetSizerAndFit(row);
    ReadOpacity();
    Bind(wxEVT_SHOW, &CTransparencyDialog::OnShow, this);
    m_slider->Bind(wxEVT_SLIDER, &CTransparencyDialog::OnScroll, this);
    Bind(wxEVT_BUTTON, &CTransparencyDialog::OnClose, this, wxID_OK);
    // Escape hides the modeless dialog like "&Close".
    Bind(wxEVT_BUTTON, &CTransparencyDialog::OnClose, this, wxID_CANCEL);
    SetEscapeId(wxID_OK);
}

void CTransparencyDialog::ReadOpacity()
{
    // SetValue sends no wxEVT_SLIDER, so reading never writes the truncated value back: an opacity
    // of 0.555 shows as 55 and stays 0.555.
    if (m_view != nullptr)
        m_slider->SetValue(static_cast<int>(m_view->GetOpacity() * 100.0f));
}

void CTransparencyDialog::OnShow(wxShowEvent& event)
{
    event.Skip();
    // The event also comes on hiding, when nothing needs reading.
    if (event.IsShown())
        ReadOpacity();
}

void CTransparencyDialog::OnScroll(wxCommandEvent& event)
{
    if (m_view != nullptr)
        m_view->SetOpacity(static_cast<float>(event.GetInt()) / 100.0f);
    event.Skip();
}

void CTransparencyDialog::OnClose(wxCommandEvent& /*event*/)
{
    // Without Skip, wxDialog's own button handling does not run.
    Hide();
}
