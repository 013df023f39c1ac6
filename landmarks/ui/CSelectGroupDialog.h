#pragma once

#include "landmarks/CSelectGroupLogic.h"
#include "landmarks/ui/CSpecimenPreview.h"

#include <wx/dialog.h>

class wxListBox;

// The modal dialog "Select Groups" (dialog 193): the user picks which primitive groups of a specimen an
// export uses, with a preview pane that highlights the chosen groups' primitives. The caller fills the
// specimen (GetMeshData) and the starting ids, calls Initialize and shows the dialog; after OK
// GetGroupIds holds the choice (-1 for all primitives).
class CSelectGroupDialog : public wxDialog
{
public:
    static constexpr int kGroupList = 1068;
    static constexpr int kPreview = 1072;
    // The dialog template's OK and Cancel buttons.
    static constexpr int kOk = wxID_OK;
    static constexpr int kCancel = wxID_CANCEL;

    explicit CSelectGroupDialog(wxWindow* parent);
    ~CSelectGroupDialog() override;

    CMeshBlend::CMeshData& GetMeshData() { return m_preview.GetMeshData(); }
    void SetWritable(bool writable) { m_preview.SetWritable(writable); }
    // The chosen ids before Initialize (default: -1 alone).
    void SetGroupIds(const std::vector<int>& ids) { m_startIds = ids; }
    // Creates the preview pane and fills the list.
    void Initialize();
    const std::vector<int>& GetGroupIds() const { return m_logic.GetGroupIds(); }
    const CPrimitiveSelection& GetSelection() const { return m_logic.GetSelection(); }
    CMeshDataRegistrationWindow* GetPreviewWindow() const { return m_preview.GetWindow(); }

private:
    void ShowState();
    void OnSelect(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);

    CSpecimenPreview m_preview;
    CSelectGroupLogic m_logic;
    std::vector<int> m_startIds{-1};
    wxListBox* m_list = nullptr;
};
