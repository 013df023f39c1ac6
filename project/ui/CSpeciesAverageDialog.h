#pragma once

#include <wx/dialog.h>

class wxListBox;

// "Species Average": asks for the output resolution of a species average. The rows "Low Resolution" (50),
// "Medium Resolution" (150, selected at first), "High Resolution" (300) and "Very High Resolution" (400);
// OK stores the selected row's value in resolution, Cancel and the close box leave it alone.
class CSpeciesAverageDialog : public wxDialog
{
public:
    static constexpr int kListId = 1073;

    explicit CSpeciesAverageDialog(wxWindow* parent);

    // The chosen resolution; read it after ShowModal answers wxID_OK.
    int resolution = 150;

    wxListBox* GetList() const { return m_list; }

private:
    void OnOk(wxCommandEvent& event);

    wxListBox* m_list;
};
