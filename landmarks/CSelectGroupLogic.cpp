/*
 * Keeps the dialog's entries, chosen group ids, selected primitives and OK state in step.
 * Initialize builds the entries and passes the matching rows to SetSelection, which derives
 * everything else from them and refreshes the preview.
 */
#include "landmarks/CSelectGroupLogic.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkPaneInterface.h"
#include "landmarks/CollectGroupPrimitives.h"

#include <algorithm>

void CSelectGroupLogic::Initialize(const CLandmarkData& landmarks, CLandmarkPaneInterface* preview,
                                   const std::vector<int>& groupIds)
{
    // Only the addresses are kept, so the landmark set and the preview must outlive later
    // SetSelection calls.
    m_landmarks = &landmarks;
    m_preview = preview;
    m_entries = {CEntry{"All Landmark Primitives", -1}};
    for (int i = 0; i < landmarks.GetNumberOfGroups(); ++i)
    {
        const int id = landmarks.GetGroupId(i);
        m_entries.push_back(CEntry{landmarks.GetGroupName(id), id});
    }
    std::set<int> rows;
    for (size_t row = 0; row < m_entries.size(); ++row)
        if (std::find(groupIds.begin(), groupIds.end(), m_entries[row].id) != groupIds.end())
            rows.insert(static_cast<int>(row));
    SetSelection(rows);
}

void CSelectGroupLogic::SetSelection(const std::set<int>& rows)
{
    m_selected.clear();
    for (int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < m_entries.size())
            m_selected.insert(row);
    m_groupIds.clear();
    m_okEnabled = !m_selected.empty();
    for (int row : m_selected)
    {
        m_groupIds.push_back(m_entries[row].id);
        // Row 0 holds -1 and the set is ascending, so rows {0, 2} give the ids {-1} alone, while
        // both rows stay in m_selected.
        if (m_entries[row].id == -1)
            break;
    }
    if (m_landmarks != nullptr)
        CollectGroupPrimitives(*m_landmarks, m_groupIds, m_selection);
    if (m_preview != nullptr)
    {
        m_preview->SetHighlightedPointLists(m_selection.singlePoints, m_selection.curves,
                                            m_selection.patches);
        m_preview->RepaintPane();
    }
}
