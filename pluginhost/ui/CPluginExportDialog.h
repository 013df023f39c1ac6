#pragma once

#include "project/ui/CExportDialog.h"

// The export dialog cut down to the choice of the atlas, shown before a plug-in operation runs: formats,
// file names and folder are hidden; the formats the operation's type needs are preselected. Captioned
// "Select Atlas for Selected Models".
class CPluginExportDialog : public CExportDialog
{
public:
    explicit CPluginExportDialog(wxWindow* parent);

    bool TransferDataToWindow() override;

    // The operation's type code (0..3), set before ShowModal.
    int typeCode = 0;

private:
    void PreselectFormats();
    // OK with a template that carries onto nothing but itself is refused with the reason; the dialog stays.
    void OnOk(wxCommandEvent& event);
};
