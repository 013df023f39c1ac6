#pragma once

#include "project/COverwriteSettings.h"

#include <wx/dialog.h>

// "Overwrite File?": three texts and the buttons Yes, Yes to All, No, No to All and Cancel. ShowModal
// answers the id of the pressed button (COverwriteSettings), 2 also for the close box.
class COverwriteDialog : public wxDialog
{
public:
    // The texts are taken from settings, which the caller may change before.
    explicit COverwriteDialog(wxWindow* parent, const COverwriteSettings& settings = COverwriteSettings());

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};
