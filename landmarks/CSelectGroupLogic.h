#pragma once

#include "landmarks/CPrimitiveSelection.h"

#include <set>
#include <string>
#include <vector>

class CLandmarkData;
class CLandmarkPaneInterface;

// The logic of the "Select Groups" dialog, in which the user picks the primitive groups an export uses:
// the entry "All Landmark Primitives" (id -1) and the specimen's groups by name, the chosen ids, the
// primitives they select (shown highlighted in the preview pane) and whether OK is enabled.
class CSelectGroupLogic
{
public:
    struct CEntry
    {
        std::string name;
        int id = -1;
    };

    // Fills the entries from the set's groups and selects those whose id is in groupIds (-1 selects "All
    // Landmark Primitives"), then runs the selection handler. preview may be null.
    void Initialize(const CLandmarkData& landmarks, CLandmarkPaneInterface* preview,
                    const std::vector<int>& groupIds);
    // The list's selection changed: the ids of the selected entries in list order, stopping after the
    // first -1; the primitives they select; OK enabled while an entry is selected.
    void SetSelection(const std::set<int>& rows);

    const std::vector<CEntry>& GetEntries() const { return m_entries; }
    const std::set<int>& GetSelectedRows() const { return m_selected; }
    const std::vector<int>& GetGroupIds() const { return m_groupIds; }
    const CPrimitiveSelection& GetSelection() const { return m_selection; }
    bool IsOkEnabled() const { return m_okEnabled; }

private:
    const CLandmarkData* m_landmarks = nullptr;
    CLandmarkPaneInterface* m_preview = nullptr;
    std::vector<CEntry> m_entries;
    std::set<int> m_selected;
    std::vector<int> m_groupIds{-1};
    CPrimitiveSelection m_selection;
    bool m_okEnabled = false;
};
