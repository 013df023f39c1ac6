#pragma once

#include "project/CMergeOrReplaceSettings.h"

#include <wx/dialog.h>

// "Merge or Replace": a question and the buttons Merge, Replace and Cancel. ShowModal answers the id of the
// pressed button (CMergeOrReplaceSettings), 2 also for the close box.
class CMergeOrReplaceDialog : public wxDialog
{
public:
    CMergeOrReplaceDialog(wxWindow* parent, const CMergeOrReplaceSettings& settings);

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};
