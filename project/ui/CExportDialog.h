#pragma once

#include "landmarks/CPrimitiveSelection.h"
#include "project/FindExportAtlases.h"
#include "project/CExportSelection.h"

#include <wx/dialog.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class CModelDatabase;
class wxButton;
class wxCheckBox;
class wxListBox;
class wxMouseEvent;
class wxOwnerDrawnComboBox;
class wxStaticText;
class wxTextCtrl;

// "Export": the formats, folder, file names, atlas and primitive kinds of an export of project items.
// What it offers and the job list it answers come from CExportSelection; the dialog moves them in and out
// of its controls. The caller sets the members before ShowModal and reads them after OK.
class CExportDialog : public wxDialog
{
public:
    static constexpr int kFormatsId = 1051;
    static constexpr int kProjectCopyNameId = 1057;
    static constexpr int kNtsysNameId = 1043;
    static constexpr int kAtlasId = 1050;
    static constexpr int kGroupsId = 1036;
    static constexpr int kFolderId = 1023;
    static constexpr int kBrowseId = 1035;
    static constexpr int kAllowDuplicatesId = 1106;
    static constexpr int kSinglePointsId = 1107;
    static constexpr int kCurvesId = 1108;
    static constexpr int kPatchesId = 1109;
    static constexpr int kFlexiblePatchesId = 1110;
    static constexpr int kCalibratedId = 1111;

    explicit CExportDialog(wxWindow* parent);

    // Finds the atlases the chosen specimens (database, selectedItems) are paired with, before ShowModal:
    // a study of thousands shows a progress box with Cancel meanwhile, which would take the window's hold
    // away from a dialog already on the screen (the toolkit's modality does not survive the dialog being
    // disabled under the box). Answers false when the command ends here: Cancel was pressed in the box, or
    // the specimens share no atlas (the user is told). ShowModal runs it itself when it has not run.
    bool FindAtlases();

    // Fills the controls from the members and the application settings. Ends the dialog with Cancel when
    // FindAtlases, run here when it has not run, answers false. The offered project-copy name is never a
    // project file the program has open; OK refuses such a target (with a message naming the open project)
    // and keeps the dialog open.
    bool TransferDataToWindow() override;

    // In: set before ShowModal.
    CModelDatabase* database = nullptr;
    std::vector<int> selectedItems;
    // In and out: empty texts get "database.tess", "landmarks.dta" and the documents folder.
    std::string folder;
    std::string projectFileName;
    std::string ntsysFileName;
    // Out, after OK.
    std::vector<std::pair<int, int>> jobs;
    int atlasId = 0;
    CPrimitiveSelection primitiveSelection;
    // The landmark groups of the chosen atlas that the primitive selection holds (-1: every primitive).
    std::vector<int> groupList{-1};
    // The check box "Use calibrated coordinates ...": the exported coordinates are scaled by each
    // specimen's calibration factor.
    bool useCalibratedCoordinates = false;

protected:
    // The item id of the atlas chosen in the list (0: none chosen, or "none"), and its name as listed.
    int ChosenAtlasId() const;
    std::string ChosenAtlasName() const;
    // The candidate the list preselects, given the one the search ranks first (best) among candidates;
    // -1 preselects none. The export takes best.
    virtual int DefaultCandidate(const std::vector<CExportAtlasCandidate>& candidates, int best) const
    {
        (void)candidates;
        return best;
    }

private:
    void FillAtlasList();
    // Sizes the format list so that every entry shows without scrolling.
    void ShowAllFormats();
    std::vector<int> GetSelectedCodes() const;
    void OnSelchangeFormats(wxCommandEvent& event);
    // A click on a format toggles it, whatever else is chosen.
    void OnFormatsClick(wxMouseEvent& event);
    void OnSelchangeAtlas(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    // "&Groups": the select-group dialog on the chosen atlas; OK takes its groups and primitives.
    void OnGroups(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void UpdateEnabling();
    void SelectAtlas();

    CExportSelection m_selection;
    // What FindAtlases found: whether it ran and whether there were specimens, the atlases offered and the
    // index of the one preselected.
    bool m_searched = false;
    bool m_hasSpecimens = false;
    std::vector<CExportAtlasCandidate> m_candidates;
    int m_bestCandidate = -1;
    // The groups chosen per atlas item id, kept while the dialog lives.
    std::map<int, std::vector<int>> m_groupsPerAtlas;
    wxListBox* m_formats = nullptr;
    wxTextCtrl* m_projectCopyName = nullptr;
    wxTextCtrl* m_ntsysName = nullptr;
    wxTextCtrl* m_folder = nullptr;
    // A CAtlasComboBox.
    wxOwnerDrawnComboBox* m_atlas = nullptr;
    wxButton* m_groups = nullptr;
    wxStaticText* m_projectCopyLabel = nullptr;
    wxStaticText* m_ntsysLabel = nullptr;
    wxStaticText* m_atlasLabel = nullptr;
    wxCheckBox* m_checks[6] = {};
};
