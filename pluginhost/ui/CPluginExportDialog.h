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
    // The selected item pane A shows (0: none), set before ShowModal: a template operation offers it first.
    int shownInPaneA = 0;

protected:
    // A template operation preselects the template PluginCommandRules::DefaultTemplate names.
    int DefaultCandidate(const std::vector<CExportAtlasCandidate>& candidates, int best) const override;

private:
    void PreselectFormats();
    // OK without a template, or with one that carries onto nothing but itself, is refused with the reason;
    // the dialog stays.
    void OnOk(wxCommandEvent& event);
};
