#include "project/ui/CAtlasComboBox.h"

CAtlasComboBox::CAtlasComboBox(wxWindow* parent, wxWindowID id)
    : wxOwnerDrawnComboBox(parent, id, "", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY)
{
    // The key reaches this control before the dialog, whose own handler would take Escape as Cancel.
    Bind(wxEVT_CHAR_HOOK, &CAtlasComboBox::OnCharHook, this);
}

CAtlasComboBox::~CAtlasComboBox()
{
    // Closing the list gives focus back and redraws its rows: done here, while this is still the whole
    // control, not from the base class's destructor.
    if (IsPopupShown())
        Dismiss();
}

void CAtlasComboBox::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && IsPopupShown())
        Dismiss();
    else
        event.Skip();
}
