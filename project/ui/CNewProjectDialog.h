#pragma once

#include "project/CNewProjectSettings.h"

#include <wx/dialog.h>

class wxTextCtrl;

// "New Project": the name and folder of a new project file. The logic (defaults, extension, folders,
// the overwrite question) is CNewProjectSettings; the dialog moves its texts in and out.
class CNewProjectDialog : public wxDialog
{
public:
    static constexpr int kNameId = 1009;
    static constexpr int kFolderId = 1023;
    static constexpr int kBrowseId = 1035;

    // The caller may fill settings before ShowModal and reads them after OK.
    explicit CNewProjectDialog(wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    CNewProjectSettings settings;

private:
    void OnBrowse(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_folder = nullptr;
};
