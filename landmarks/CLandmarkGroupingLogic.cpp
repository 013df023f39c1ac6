/*
 * Keeps the grouping dialog's lists, selections and button states in step with the landmark set.
 * An edit goes straight to the set, after which the affected lists are fetched from it again and
 * the selection is passed on to the preview pane. Primitives are handled as label texts, which the
 * set takes for assigning groups and CPrimitiveLabel parses for highlighting. Selections are row
 * numbers into the current lists, so they have to be renewed whenever a list is refilled.
 */
#include "landmarks/CLandmarkGroupingLogic.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CLandmarkPaneInterface.h"
#include "landmarks/CPrimitiveLabel.h"

namespace
{
// Drops rows outside the list: with a count of 3, the rows -1, 1 and 3 leave just 1. SelectedTexts
// indexes without a check and relies on this.
std::set<int> Bounded(const std::set<int>& rows, size_t count)
{
    std::set<int> bounded;
    for (int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < count)
            bounded.insert(row);
    return bounded;
}
} // namespace

// Texts come out in ascending row order, because the set is sorted. Every row in selection must
// exist in rows.
std::vector<std::string> CLandmarkGroupingLogic::SelectedTexts(const std::vector<std::string>& rows,
                                                               const std::set<int>& selection)
{
    std::vector<std::string> texts;
    for (int row : selection)
        texts.push_back(rows[row]);
    return texts;
}

void CLandmarkGroupingLogic::Initialize(CLandmarkData* landmarks, CLandmarkPaneInterface* preview)
{
    m_landmarks = landmarks;
    m_preview = preview;
    m_addEnabled = false;
    m_removeEnabled = false;
    m_currentGroup = -1;
    FillPrimitiveList();
    FillGroupCombo();
}

void CLandmarkGroupingLogic::FillPrimitiveList()
{
    m_primitives = m_landmarks ? m_landmarks->GetUngroupedPrimitives() : std::vector<std::string>();
    m_primitiveSelection.clear();
    // Passing the member itself works because Bounded builds a new set before the member is
    // assigned. The empty selection disables adding and leaves the member selection alone.
    SelectPrimitives(m_primitiveSelection);
}

void CLandmarkGroupingLogic::FillGroupCombo()
{
    m_groups.clear();
    m_groupSelection = -1;
    m_editText.clear();
    if (m_landmarks == nullptr)
        return;
    for (int i = 0; i < m_landmarks->GetNumberOfGroups(); ++i)
    {
        const int id = m_landmarks->GetGroupId(i);
        m_groups.push_back(CGroupEntry{m_landmarks->GetGroupName(id), id});
    }
    // A set without groups gets one here. NewGroup calls this method again, and its m_inNewGroup
    // flag stops the two from calling each other endlessly if the list were still empty.
    if (m_groups.empty())
        NewGroup();
    else
        SelectGroup(0);
}

void CLandmarkGroupingLogic::SelectGroup(int entry)
{
    m_selectEditText = false;
    // An entry outside the list becomes -1, which empties the edit text and the member list below.
    m_groupSelection = entry >= 0 && entry < static_cast<int>(m_groups.size()) ? entry : -1;
    m_editText = m_groupSelection >= 0 ? m_groups[m_groupSelection].name : std::string();
    m_currentGroup = m_groupSelection;
    if (m_currentGroup < 0 || m_landmarks == nullptr)
    {
        m_members.clear();
        m_memberSelection.clear();
        UpdateHighlight();
        return;
    }
    m_members = m_landmarks->GetGroupMembers(m_groups[m_currentGroup].id);
    // UpdateHighlight prefers the primitive selection, so it has to be empty for the group's
    // members to show. All members are then selected, which highlights the whole group.
    m_primitiveSelection.clear();
    m_memberSelection.clear();
    for (size_t i = 0; i < m_members.size(); ++i)
        m_memberSelection.insert(static_cast<int>(i));
    UpdateHighlight();
}

void CLandmarkGroupingLogic::NewGroup()
{
    if (m_inNewGroup || m_landmarks == nullptr)
        return;
    m_inNewGroup = true;
    const int id = m_landmarks->AddGroup();
    FillGroupCombo();
    // The new group is found by its id, so its place in the refilled combo does not matter.
    for (size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].id == id)
        {
            SelectGroup(static_cast<int>(i));
            // Must follow SelectGroup, which clears this flag.
            m_selectEditText = true;
        }
    UpdateHighlight();
    m_inNewGroup = false;
}

void CLandmarkGroupingLogic::DeleteGroup()
{
    m_selectEditText = false;
    if (m_groupSelection < 0 || m_landmarks == nullptr)
        return;
    m_landmarks->DeleteGroup(m_groups[m_groupSelection].id);
    // Selects the first remaining group, or a newly made one if the last group was deleted.
    FillGroupCombo();
    // The deleted group's members are ungrouped now and have to appear in this list.
    FillPrimitiveList();
    SelectGroup(m_groupSelection);
    UpdateHighlight();
}

void CLandmarkGroupingLogic::RenameGroup(const std::string& text)
{
    m_selectEditText = false;
    if (m_currentGroup < 0 || m_landmarks == nullptr || m_currentGroup >= static_cast<int>(m_groups.size()))
    {
        UpdateHighlight();
        return;
    }
    const int id = m_groups[m_currentGroup].id;
    // Case-sensitive: a change of letter case is a rename.
    if (text == m_landmarks->GetGroupName(id))
        return;
    // The entry is replaced in place and the set is renamed below, so neither list needs refilling
    // and the selection stays.
    m_groups[m_currentGroup] = CGroupEntry{text, id};
    m_groupSelection = m_currentGroup;
    m_editText = text;
    m_landmarks->SetGroupName(id, text);
}

void CLandmarkGroupingLogic::AddToGroup()
{
    m_selectEditText = false;
    if (m_currentGroup < 0 || m_primitiveSelection.empty() || m_landmarks == nullptr)
        return;
    // The texts are gathered before FillPrimitiveList, which replaces the rows and clears the
    // selection they come from.
    m_landmarks->AssignGroup(SelectedTexts(m_primitives, m_primitiveSelection), m_groups[m_currentGroup].id);
    FillPrimitiveList();
    // Fetches the members again, so the added primitives appear among them, selected with the
    // rest.
    SelectGroup(m_groupSelection);
    UpdateHighlight();
}

void CLandmarkGroupingLogic::RemoveFromGroup()
{
    m_selectEditText = false;
    if (m_memberSelection.empty() || m_landmarks == nullptr)
        return;
    // Group id -1 means no group.
    m_landmarks->AssignGroup(SelectedTexts(m_members, m_memberSelection), -1);
    FillPrimitiveList();
    SelectGroup(m_groupSelection);
    UpdateHighlight();
}

void CLandmarkGroupingLogic::SelectPrimitives(const std::set<int>& rows)
{
    m_selectEditText = false;
    m_primitiveSelection = Bounded(rows, m_primitives.size());
    m_addEnabled = !m_primitiveSelection.empty();
    // The two lists exclude each other: selecting rows here clears the member selection, so one
    // arrow button at most is enabled by a selection. An empty selection leaves the other list
    // untouched.
    if (m_addEnabled)
    {
        m_memberSelection.clear();
        m_removeEnabled = false;
    }
    UpdateHighlight();
}

void CLandmarkGroupingLogic::SelectMembers(const std::set<int>& rows)
{
    m_selectEditText = false;
    m_memberSelection = Bounded(rows, m_members.size());
    m_removeEnabled = !m_memberSelection.empty();
    if (m_removeEnabled)
    {
        m_primitiveSelection.clear();
        m_addEnabled = false;
    }
    UpdateHighlight();
}

void CLandmarkGroupingLogic::UpdateHighlight()
{
    if (m_preview == nullptr)
        return;
    // Selected primitives win over selected members. With neither, the three lists go out empty.
    const bool usePrimitives = !m_primitiveSelection.empty();
    const std::vector<std::string> texts = usePrimitives ? SelectedTexts(m_primitives, m_primitiveSelection)
                                                         : SelectedTexts(m_members, m_memberSelection);
    std::vector<int> singles, curves, patches;
    for (const std::string& text : texts)
    {
        int kind = CPrimitiveLabel::kNone, index = -1;
        // Rows whose text is no primitive label are skipped, and labels of kinds other than the
        // three below are not highlighted.
        if (!CPrimitiveLabel::Parse(text, kind, index))
            continue;
        if (kind == CPrimitiveLabel::kSinglePoint)
            singles.push_back(index);
        else if (kind == CPrimitiveLabel::kCurve)
            curves.push_back(index);
        else if (kind == CPrimitiveLabel::kPatch)
            patches.push_back(index);
    }
    m_preview->SetHighlightedPointLists(singles, curves, patches);
    m_preview->RepaintPane();
}
