// The project view's "Re&trodeform..." command: the pairs dialog shown and hidden, checked while shown.
#include "editor/ui/CRegistrationView.h"

#include "editor/ui/CViewRetrodeformation.h"

CViewRetrodeformation& CRegistrationView::GetRetrodeformation()
{
    if (!m_retrodeformation)
        m_retrodeformation = std::make_unique<CViewRetrodeformation>(*this);
    return *m_retrodeformation;
}

void CRegistrationView::OnRetrodeform(wxCommandEvent& /*event*/)
{
    GetRetrodeformation().Toggle();
}

void CRegistrationView::OnUpdateRetrodeform(wxUpdateUIEvent& event)
{
    CViewRetrodeformation& retrodeformation = GetRetrodeformation();
    event.Enable(retrodeformation.IsAvailable());
    if (event.IsCheckable())
        event.Check(retrodeformation.IsDialogShown());
}
