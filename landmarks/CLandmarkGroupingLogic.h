#pragma once

#include <set>
#include <string>
#include <vector>

class CLandmarkData;
class CLandmarkPaneInterface;

// The logic of the "Landmark Grouping" dialog, which sorts one specimen's primitives into named groups.
// It holds what the controls show (the ungrouped primitives, the groups of the combo box with its edit
// text, the members of the current group, the selections and which arrow buttons are enabled), edits the
// landmark set's groups at once and highlights the selected primitives in the preview pane.
class CLandmarkGroupingLogic
{
public:
    // A combo entry: the group's name and id.
    struct CGroupEntry
    {
        std::string name;
        int id = -1;
    };

    // Binds the set being edited and the preview pane (may be null), then fills the lists; a set without
    // groups gets its first group at once.
    void Initialize(CLandmarkData* landmarks, CLandmarkPaneInterface* preview);

    // ---- The dialog's notifications ----
    // The combo's selection changed to entry (-1 none).
    void SelectGroup(int entry);
    // "&New": a new group, selected, its name ready to be typed over.
    void NewGroup();
    // "&Delete": the current group goes; its members become ungrouped.
    void DeleteGroup();
    // The combo's edit text when it loses the focus or drops down: renames the current group.
    void RenameGroup(const std::string& text);
    // ">>": the selected ungrouped primitives join the current group.
    void AddToGroup();
    // "<<": the selected members leave their group.
    void RemoveFromGroup();
    // The selections of the primitive list and the member list (row numbers).
    void SelectPrimitives(const std::set<int>& rows);
    void SelectMembers(const std::set<int>& rows);

    const std::vector<std::string>& GetPrimitiveRows() const { return m_primitives; }
    const std::set<int>& GetPrimitiveSelection() const { return m_primitiveSelection; }
    const std::vector<CGroupEntry>& GetGroups() const { return m_groups; }
    int GetGroupSelection() const { return m_groupSelection; }
    int GetCurrentGroup() const { return m_currentGroup; }
    const std::string& GetEditText() const { return m_editText; }
    // True right after New (until the next notification): the dialog selects the whole edit text so that
    // typing replaces the name.
    bool IsEditTextSelected() const { return m_selectEditText; }
    const std::vector<std::string>& GetMemberRows() const { return m_members; }
    const std::set<int>& GetMemberSelection() const { return m_memberSelection; }
    bool IsAddEnabled() const { return m_addEnabled; }
    bool IsRemoveEnabled() const { return m_removeEnabled; }

private:
    void FillPrimitiveList();
    void FillGroupCombo();
    void UpdateHighlight();
    static std::vector<std::string> SelectedTexts(const std::vector<std::string>& rows,
                                                  const std::set<int>& sel);

    CLandmarkData* m_landmarks = nullptr;
    CLandmarkPaneInterface* m_preview = nullptr;
    std::vector<std::string> m_primitives;
    std::set<int> m_primitiveSelection;
    std::vector<CGroupEntry> m_groups;
    int m_groupSelection = -1;
    int m_currentGroup = -1;
    std::string m_editText;
    bool m_selectEditText = false;
    std::vector<std::string> m_members;
    std::set<int> m_memberSelection;
    bool m_addEnabled = false;
    bool m_removeEnabled = false;
    bool m_inNewGroup = false;
};
