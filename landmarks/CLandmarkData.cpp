/*
 * Holds the landmark set of one specimen: it clears and copies the set, tracks whether it was
 * modified, looks up primitives by index and manages named groups. Const getters answer a bad
 * index with an empty object, while GetPrimitive and GetCorrespondence answer with null. Groups
 * are joined to primitives only by the group id stored in each primitive, and the group methods
 * pass primitives around as labels such as c3, a kind letter and a 1-based number.
 */
#include "landmarks/CLandmarkData.h"

#include "landmarks/FileTitleKey.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace
{
bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal takes its length from a alone and would run
    // past a shorter b. The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) {
                                                  return std::tolower(static_cast<unsigned char>(x)) ==
                                                         std::tolower(static_cast<unsigned char>(y));
                                              });
}

template <typename T> const T& ElementOrEmpty(const std::vector<T>& list, int i)
{
    // One empty object per type lives until the program ends, so the returned reference stays
    // valid. A caller cannot tell it from a real element that is still empty.
    static const T empty;
    if (i < 0 || i >= static_cast<int>(list.size()))
        return empty;
    return list[static_cast<std::size_t>(i)];
}

template <typename T> T* ElementOrNull(std::vector<T>& list, int i)
{
    if (i < 0 || i >= static_cast<int>(list.size()))
        return nullptr;
    // The pointer leads into the vector, so it must not be kept across a change that adds or
    // removes elements.
    return &list[static_cast<std::size_t>(i)];
}

// Appends the label of every complete primitive of list whose group id is id.
template <typename T>
void AppendGroupLabels(const std::vector<T>& list, char letter, int id, std::vector<std::string>& labels)
{
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        // Incomplete primitives are skipped but still counted, so a number always matches the list
        // position: with the second of three curves incomplete, the labels are c1 and c3.
        if (list[i].IsComplete() && list[i].GetGroupId() == id)
            labels.push_back(letter + std::to_string(i + 1));
    }
}

template <typename T> void AssignIfInside(std::vector<T>& list, int number, int groupId, bool& assigned)
{
    // Labels count from 1, so 0 and numbers above the list size are ignored. The flag is only ever
    // raised here; the caller must start it at false.
    if (number < 1 || number > static_cast<int>(list.size()))
        return;
    list[static_cast<std::size_t>(number - 1)].SetGroupId(groupId);
    assigned = true;
}
} // namespace

CLandmarkData::CLandmarkData() = default;
CLandmarkData::CLandmarkData(const CLandmarkData& other) = default;
CLandmarkData& CLandmarkData::operator=(const CLandmarkData& other) = default;
CLandmarkData::CLandmarkData(CLandmarkData&& other) noexcept = default;
CLandmarkData& CLandmarkData::operator=(CLandmarkData&& other) noexcept = default;
CLandmarkData::~CLandmarkData() = default;

void CLandmarkData::SetModelName(const std::string& name)
{
    m_modelName = name;
    // The key is derived from the name, so the name must be changed through this method to keep
    // the two in step.
    m_modelKey = FileTitleKey(name);
}

void CLandmarkData::Clear()
{
    m_modified = true;
    m_modelName.clear();
    m_modelKey.clear();
    m_points.clear();
    m_singlePoints.clear();
    m_curves.clear();
    m_patches.clear();
    m_flexiblePatches.clear();
    m_dimensions.clear();
    m_unsetFlexiblePoints.clear();
    m_structureChanged = true;
    for (int k = 0; k < 4; ++k)
        m_basePlane.SetPointIndex(k, -1);
    m_correspondences.clear();
    // Here and in AssignFrom the active index goes back to -1 along with the emptied
    // correspondence list, so it cannot select an entry added later.
    m_active = -1;
    m_revision = 0;
    m_bounds = {0, 0, 0, 0, 0, 0};
    m_boundsRevision.reset();
    // The revision starts again at 0, so a kept report could pass for the next specimen's.
    m_checkReportRevision = -1;
}

void CLandmarkData::AssignFrom(const CLandmarkData& other)
{
    // Assigning a set to itself must stop here, or the lines below would empty its atlas link and
    // correspondences.
    if (this == &other)
        return;
    // The pairs index the points about to be replaced, so the link cannot outlive them. For the
    // same reason other must not be this link's nested set, which is emptied here before the lists
    // are copied.
    m_atlas.Clear();
    // The revision counts on from this set's own value instead of taking other's, so a result
    // remembered under the previous number no longer matches. The model name and key are also
    // kept.
    ++m_revision;
    m_structureChanged = true;
    m_modified = true;
    m_points = other.m_points;
    m_singlePoints = other.m_singlePoints;
    m_curves = other.m_curves;
    m_patches = other.m_patches;
    m_flexiblePatches = other.m_flexiblePatches;
    m_dimensions = other.m_dimensions;
    m_basePlane = other.m_basePlane;
    m_groups = other.m_groups;
    m_correspondences.clear();
    m_active = -1;
}

bool CLandmarkData::IsModified() const
{
    const COneWayCurveCorrespondence* active = GetActiveCorrespondence();
    // The active correspondence carries its own modified flag, so an edit to it counts as a change
    // of the set; ClearModified therefore resets both flags.
    return m_modified || (active && active->IsModified());
}

void CLandmarkData::ClearModified()
{
    if (COneWayCurveCorrespondence* active = GetActiveCorrespondence())
        active->SetModified(false);
    m_modified = false;
    ForEachPrimitive([](CLandmarkElement& e) { e.ClearChanged(); });
}

const CSingleLandmarkPoint& CLandmarkData::GetSinglePoint(int i) const
{
    return ElementOrEmpty(m_singlePoints, i);
}

const CCurve& CLandmarkData::GetCurve(int i) const
{
    return ElementOrEmpty(m_curves, i);
}

const CPatch& CLandmarkData::GetPatch(int i) const
{
    return ElementOrEmpty(m_patches, i);
}

const CFlexiblePatch& CLandmarkData::GetFlexiblePatch(int i) const
{
    return ElementOrEmpty(m_flexiblePatches, i);
}

const CDimension& CLandmarkData::GetDimension(int i) const
{
    return ElementOrEmpty(m_dimensions, i);
}

CLandmarkElement* CLandmarkData::GetPrimitive(int kind, int index)
{
    switch (kind)
    {
    case kKindSinglePoint:
        return ElementOrNull(m_singlePoints, index);
    case kKindCurve:
        return ElementOrNull(m_curves, index);
    case kKindPatch:
        return ElementOrNull(m_patches, index);
    case kKindFlexiblePatch:
        return ElementOrNull(m_flexiblePatches, index);
    case kKindDimension:
        return ElementOrNull(m_dimensions, index);
    default:
        return nullptr;
    }
}

const CLandmarkElement* CLandmarkData::GetPrimitive(int kind, int index) const
{
    // Casting away const is harmless because the other overload only looks up the element, and the
    // result becomes const again on return.
    return const_cast<CLandmarkData*>(this)->GetPrimitive(kind, index);
}

const COneWayCurveCorrespondence* CLandmarkData::GetCorrespondence(int i) const
{
    return const_cast<CLandmarkData*>(this)->GetCorrespondence(i);
}

COneWayCurveCorrespondence* CLandmarkData::GetCorrespondence(int i)
{
    return ElementOrNull(m_correspondences, i);
}

bool CLandmarkData::IsPointFloating(int point) const
{
    const auto& floating = m_atlas.GetFloatingPairs();
    return std::any_of(floating.begin(), floating.end(),
                       [point](const CLandmarkAtlasLink::CAtlasPair& p) { return p.ownPoint == point; });
}

int CLandmarkData::AddGroup()
{
    int id = 1;
    // Takes the lowest free id: with 1, 2 and 4 in use the new group gets 3, so ids of deleted
    // groups are used again.
    while (
        std::any_of(m_groups.begin(), m_groups.end(), [id](const CLandmarkGroup& g) { return g.id == id; }))
        ++id;
    int number = 1;
    // The name's number is searched separately from the id and ignores case. If the only group has
    // id 2 and the name "group 1", the new one gets id 1 and the name "Group 2". Numbers 1 to 998
    // are tested; when all are taken, 999 is used without a test.
    for (; number < 999; ++number)
    {
        const std::string name = "Group " + std::to_string(number);
        if (std::none_of(m_groups.begin(), m_groups.end(),
                         [&name](const CLandmarkGroup& g) { return EqualNoCase(g.name, name); }))
            break;
    }
    m_groups.push_back({id, "Group " + std::to_string(number)});
    return id;
}

void CLandmarkData::DeleteGroup(int id)
{
    // The labels from GetGroupMembers feed straight into AssignGroup, which gives each listed
    // primitive the id -1, for no group.
    AssignGroup(GetGroupMembers(id), -1);
    auto found =
        std::find_if(m_groups.begin(), m_groups.end(), [id](const CLandmarkGroup& g) { return g.id == id; });
    if (found != m_groups.end())
        m_groups.erase(found);
}

std::vector<std::string> CLandmarkData::GetGroupMembers(int id) const
{
    std::vector<std::string> labels;
    AppendGroupLabels(m_singlePoints, 's', id, labels);
    AppendGroupLabels(m_curves, 'c', id, labels);
    AppendGroupLabels(m_patches, 'p', id, labels);
    AppendGroupLabels(m_flexiblePatches, 'f', id, labels);
    return labels;
}

void CLandmarkData::SetGroupName(int id, const std::string& name)
{
    for (CLandmarkGroup& group : m_groups)
    {
        if (group.id == id)
        {
            group.name = name;
            // Only a found group marks the set as modified; an unknown id changes nothing. The
            // name is stored as given, without a comparison with the other groups.
            m_modified = true;
            return;
        }
    }
}

std::string CLandmarkData::GetGroupName(int id) const
{
    for (const CLandmarkGroup& group : m_groups)
    {
        if (group.id == id)
            return group.name;
    }
    // An unknown id gives the same empty text as a group whose name is empty.
    return std::string();
}

void CLandmarkData::AssignGroup(const std::vector<std::string>& labels, int groupId)
{
    for (const std::string& label : labels)
    {
        char letter = 0;
        int number = 0;
        // Both parts must be read, so "c" alone or a label with a leading space is skipped. "c12"
        // gives the letter c and the number 12, which is the curve at index 11; text after the
        // digits is ignored.
        if (std::sscanf(label.c_str(), "%c%d", &letter, &number) != 2)
            continue;
        bool assigned = false;
        if (letter == 's')
            AssignIfInside(m_singlePoints, number, groupId, assigned);
        else if (letter == 'c')
            AssignIfInside(m_curves, number, groupId, assigned);
        else if (letter == 'p')
            AssignIfInside(m_patches, number, groupId, assigned);
        else if (letter == 'f')
            AssignIfInside(m_flexiblePatches, number, groupId, assigned);
        // A label with an unknown letter or a number outside its list leaves the modified flag as
        // it was.
        if (assigned)
            m_modified = true;
    }
}
