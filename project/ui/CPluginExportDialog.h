#pragma once

#include "project/ui/CExportDialog.h"

// "Select Atlas for Selected Models": the export dialog shown before a plug-in operation. Only the atlas,
// its Groups button, the primitive options and OK / Cancel are shown; the formats are chosen by the
// operation's type code (landmark points for 0, 2 and 3, the first mesh format for 1, 2 and 3), and an
// operation on meshes alone (1) confirms at once. The caller reads jobs, atlasId and primitiveSelection
// after OK and runs the export in plug-in mode.
class CPluginExportDialog : public CExportDialog
{
public:
    explicit CPluginExportDialog(wxWindow* parent);

    bool TransferDataToWindow() override;

    // In: the operation's type code, set before ShowModal.
    int operationType = 0;

private:
    void PreselectFormats();
};
