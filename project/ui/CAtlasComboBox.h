#pragma once

#include <wx/odcombo.h>

// The read-only list of atlas names in the dialogs that offer one. It is drawn by the toolkit's generic list
// (the native one costs seconds for thousands of names). Escape while the list is open closes the list only,
// not the dialog; an open list is closed before the control is torn down, so its drawing and measuring never
// reach a half-destroyed control.
class CAtlasComboBox : public wxOwnerDrawnComboBox
{
public:
    // An empty list with no selection, sized by its parent's sizer.
    CAtlasComboBox(wxWindow* parent, wxWindowID id);
    ~CAtlasComboBox() override;

private:
    void OnCharHook(wxKeyEvent& event);
};
