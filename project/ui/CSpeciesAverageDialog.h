#pragma once

#include <wx/dialog.h>

#include <string>
#include <vector>

class wxListBox;
class wxOwnerDrawnComboBox;

// "Species Average": asks for the atlas and the output resolution of a species average. The atlas list
// holds the specimens' names (the average is paired through the atlas and takes its pose and size); the
// resolution rows are "Low Resolution" (50), "Medium Resolution" (150, selected at first), "High
// Resolution" (300) and "Very High Resolution" (400). OK stores the choices in atlas and resolution;
// Cancel and the close box leave them alone.
class CSpeciesAverageDialog : public wxDialog
{
public:
    static constexpr int kListId = 1073;
    static constexpr int kAtlasId = 1074;

    // specimens - the names offered as the atlas, in this order (none: no atlas row); atlas - the row
    // chosen at first (clamped into the list).
    explicit CSpeciesAverageDialog(wxWindow* parent, const std::vector<std::string>& specimens = {},
                                   int atlas = 0);

    // The chosen resolution and atlas row; read them after ShowModal answers wxID_OK.
    int resolution = 150;
    int atlas = 0;

    wxListBox* GetList() const { return m_list; }
    wxOwnerDrawnComboBox* GetAtlasList() const { return m_atlas; }

private:
    void OnOk(wxCommandEvent& event);

    wxListBox* m_list;
    // A CAtlasComboBox.
    wxOwnerDrawnComboBox* m_atlas = nullptr;
};
