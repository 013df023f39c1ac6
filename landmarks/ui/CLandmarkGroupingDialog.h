#pragma once

#include "landmarks/CLandmarkGroupingLogic.h"
#include "landmarks/ui/CSpecimenPreview.h"

#include <wx/dialog.h>

class wxComboBox;
class wxListBox;

// The modal dialog "Landmark Grouping" (dialog 192): sorts one specimen's primitives into named groups,
// with a preview pane that highlights the selected primitives. The caller fills the specimen
// (GetMeshData, with its storage back end), calls Initialize and shows the dialog; the groups reach the
// project when the dialog is destroyed, through the specimen's back end.
class CLandmarkGroupingDialog : public wxDialog
{
public:
    static constexpr int kPrimitiveList = 1069;
    static constexpr int kAdd = 1035;
    static constexpr int kRemove = 1036;
    static constexpr int kGroupCombo = 1067;
    static constexpr int kMemberList = 1068;
    static constexpr int kNew = 1071;
    static constexpr int kDelete = 1070;
    static constexpr int kPreview = 1072;
    // "Close": the dialog template's OK button.
    static constexpr int kClose = wxID_OK;

    explicit CLandmarkGroupingDialog(wxWindow* parent);
    ~CLandmarkGroupingDialog() override;

    CMeshBlend::CMeshData& GetMeshData() { return m_preview.GetMeshData(); }
    // Nothing is written back when the dialog goes (a read-only project).
    void SetWritable(bool writable) { m_preview.SetWritable(writable); }
    // Creates the preview pane and fills the lists; a specimen without groups gets its first group.
    void Initialize();
    CMeshDataRegistrationWindow* GetPreviewWindow() const { return m_preview.GetWindow(); }
    const CLandmarkGroupingLogic& GetLogic() const { return m_logic; }

private:
    void ShowState();
    void OnButton(wxCommandEvent& event);
    void OnPrimitives(wxCommandEvent& event);
    void OnMembers(wxCommandEvent& event);
    void OnGroup(wxCommandEvent& event);
    void OnRename(wxEvent& event);

    CSpecimenPreview m_preview;
    CLandmarkGroupingLogic m_logic;
    wxListBox* m_primitives = nullptr;
    wxComboBox* m_groups = nullptr;
    wxListBox* m_members = nullptr;
};
