#include "pluginhost/ui/CPluginExportDialog.h"

#include "project/CExportSelection.h"

#include <wx/listbox.h>
#include <wx/sizer.h>

#include <cstdint>

namespace
{
constexpr int kAtlasLabelId = 1059;
// Labels and controls of formats, file names and folder.
constexpr int kHiddenIds[] = {1078,
                              CExportDialog::kFormatsId,
                              1056,
                              CExportDialog::kProjectCopyNameId,
                              1058,
                              CExportDialog::kNtsysNameId,
                              1079,
                              CExportDialog::kFolderId,
                              CExportDialog::kBrowseId};
} // namespace

CPluginExportDialog::CPluginExportDialog(wxWindow* parent) : CExportDialog(parent)
{
    SetTitle("Select Atlas for Selected Models");
}

bool CPluginExportDialog::TransferDataToWindow()
{
    if (!CExportDialog::TransferDataToWindow())
        return false;
    for (int id : kHiddenIds)
    {
        if (wxWindow* window = FindWindow(id))
            window->Hide();
    }
    PreselectFormats();
    // Operations on meshes and landmark sets carry the atlas's landmarks onto the other models: the atlas
    // is their template.
    if (wxWindow* label = FindWindow(kAtlasLabelId); label != nullptr && (typeCode == 2 || typeCode == 3))
        label->SetLabel("&Template (atlas):");
    // The dialog shrinks around what is left (the atlas row, the options and the buttons) once it is
    // shown and its controls know their sizes.
    CallAfter(
        [this]()
        {
            if (wxWindow* atlas = FindWindow(kAtlasId))
            {
                atlas->InvalidateBestSize();
                atlas->SetMinSize(atlas->GetBestSize());
            }
            SetMinSize(wxDefaultSize);
            GetSizer()->SetSizeHints(this);
            Layout();
        });
    return true;
}

void CPluginExportDialog::PreselectFormats()
{
    auto* formats = dynamic_cast<wxListBox*>(FindWindow(kFormatsId));
    if (formats == nullptr)
        return;
    const bool points = typeCode == 0 || typeCode == 2 || typeCode == 3;
    const bool meshes = typeCode == 1 || typeCode == 2 || typeCode == 3;
    bool meshChosen = false;
    for (unsigned i = 0; i < formats->GetCount(); ++i)
    {
        const int code = static_cast<int>(reinterpret_cast<std::intptr_t>(formats->GetClientData(i)));
        const bool isMesh = code == CExportSelection::kFlagPly || code == CExportSelection::kFlagStl ||
                            code == CExportSelection::kFlagObj;
        if ((points && code == CExportSelection::kFlagPoints) || (meshes && isMesh && !meshChosen))
        {
            formats->SetSelection(static_cast<int>(i));
            meshChosen = meshChosen || isMesh;
        }
    }
    // Lets the dialog enable OK and the options for the chosen formats.
    wxCommandEvent changed(wxEVT_LISTBOX, kFormatsId);
    changed.SetEventObject(formats);
    GetEventHandler()->ProcessEvent(changed);
}
