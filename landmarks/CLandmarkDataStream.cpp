#include "landmarks/CLandmarkData.h"

#include "landmarks/CountFitsInStream.h"

#include "toolbox/CGenericFile.h"

#include <algorithm>

namespace
{
// The first stream versions that hold each section.
constexpr unsigned kVersionSinglePoints = 513;
constexpr unsigned kVersionDimensions = 517;
constexpr unsigned kVersionRevision = 520;
constexpr unsigned kVersionGroups = 521;
constexpr unsigned kVersionBasePlane = 528;
constexpr unsigned kVersionFlexiblePatches = 530;
constexpr unsigned kVersionAtlas = 532;
constexpr unsigned kVersionFlexiblePatchPairs = 534;

// Smallest stored correspondence: two empty names and two or three counts.
unsigned MinimumCorrespondenceSize(unsigned version)
{
    return 8 + (version >= kVersionSinglePoints ? 12 : 8);
}

template <typename T> bool WriteList(Toolbox::CGenericFile& file, const std::vector<T>& list)
{
    const int count = static_cast<int>(list.size());
    if (!file.WriteInt(&count))
        return false;
    return std::all_of(list.begin(), list.end(), [&file](const T& item) { return item.Write(file); });
}

// Reads a count and that many records. Records already in the list are read in place, the list grows by
// default records as they are read and loses what lies beyond the count.
template <typename T> bool ReadList(Toolbox::CGenericFile& file, std::vector<T>& list, unsigned minimumSize)
{
    int count = 0;
    if (!file.ReadInt(&count) || !CountFitsInStream(file, count, minimumSize))
        return false;
    if (list.size() > static_cast<std::size_t>(count))
        list.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        if (i == static_cast<int>(list.size()))
            list.emplace_back();
        if (!list[static_cast<std::size_t>(i)].Read(file))
            return false;
    }
    return true;
}

// Index checks of freshly read primitives. No program writes an index below -1, nor one past the point
// list in a complete primitive: such records are damaged. Earlier programs could leave an erased point's
// index in an incomplete primitive, so there an index past the list is unset.
template <typename T> bool CheckAndRepairIndices(std::vector<T>& list, int pointCount)
{
    std::vector<int> indices;
    for (T& element : list)
    {
        indices.clear();
        element.CollectPointIndices(indices);
        for (int index : indices)
        {
            if (index < -1 || (index >= pointCount && element.IsComplete()))
                return false;
            if (index >= pointCount)
                element.ReplacePointIndex(index, -1);
        }
    }
    return true;
}
} // namespace

bool CLandmarkData::Write(Toolbox::CGenericFile& file) const
{
    return WriteStream(file, false);
}

bool CLandmarkData::WriteStream(Toolbox::CGenericFile& file, bool nested) const
{
    if (!file.WriteByteOrderMark() || !file.WriteVersion(kStreamVersion) || !file.WriteInt(&m_revision))
        return false;
    if (!WriteList(file, m_points) || !WriteList(file, m_singlePoints) || !WriteList(file, m_curves) ||
        !WriteList(file, m_patches) || !WriteList(file, m_flexiblePatches) ||
        !WriteList(file, m_dimensions) || !WriteList(file, m_correspondences))
        return false;
    const int groups = static_cast<int>(m_groups.size());
    if (!file.WriteInt(&groups))
        return false;
    for (const CLandmarkGroup& group : m_groups)
    {
        if (!file.WriteInt(&group.id) || !file.WriteString(group.name))
            return false;
    }
    if (!m_basePlane.Write(file))
        return false;
    if (nested)
    {
        const bool noAtlas = false;
        if (!file.WriteBool(&noAtlas))
            return false;
    }
    else if (!m_atlas.Write(file))
        return false;
    return WriteFlexiblePatchPairSection(file);
}

bool CLandmarkData::WriteFlexiblePatchPairSection(Toolbox::CGenericFile& file) const
{
    const int count = static_cast<int>(m_correspondences.size());
    if (!file.WriteInt(&count))
        return false;
    return std::all_of(m_correspondences.begin(), m_correspondences.end(),
                       [&file](const COneWayCurveCorrespondence& c)
                       { return c.WriteFlexiblePatchPairs(file); });
}

bool CLandmarkData::Read(Toolbox::CGenericFile& file, bool& newerVersion)
{
    newerVersion = false;
    CLandmarkData result(*this);
    result.m_structureChanged = true;
    result.m_modified = true;
    // Stored correspondences replace the set's: appending them would repeat every pairing on each read.
    result.m_correspondences.clear();
    result.m_active = -1;
    if (!result.ReadStream(file, newerVersion, false))
        return false;
    result.m_duplicatesMergedOnRead = result.MergeDuplicateCorrespondences();
    // Stored flexible-patch points are taken as settled: relaxation starts with the next edit, so a set
    // read and shown without one is written back as it was read.
    result.CollectUnsetFlexiblePoints();
    result.m_flexibleStateStale = false;
    *this = std::move(result);
    return true;
}

bool CLandmarkData::ReadStream(Toolbox::CGenericFile& file, bool& newerVersion, bool nested)
{
    if (!file.ReadByteOrderMark() || !file.ReadVersion())
        return false;
    const unsigned version = file.GetVersion();
    if (version > kStreamVersion)
    {
        newerVersion = true;
        return false;
    }
    if (version >= kVersionRevision && !file.ReadInt(&m_revision))
        return false;
    std::vector<int> kept;
    if (!ReadLists(file, kept))
        return false;
    if (version >= kVersionGroups && !ReadGroups(file))
        return false;
    if (version >= kVersionBasePlane && !m_basePlane.Read(file))
        return false;
    if (version >= kVersionAtlas)
    {
        if (!m_atlas.Read(file, newerVersion) || (nested && m_atlas.HasAtlas()))
            return false;
    }
    if (version >= kVersionFlexiblePatchPairs && !ReadFlexiblePatchPairSection(file, kept))
        return false;
    if (!CheckAndRepairPrimitiveIndices())
        return false;
    RepairBasePlane();
    m_atlas.RemovePairsBeyond(GetNumberOfPoints());
    SyncSelection();
    return true;
}

bool CLandmarkData::ReadLists(Toolbox::CGenericFile& file, std::vector<int>& keptCorrespondences)
{
    const unsigned version = file.GetVersion();
    if (!ReadList(file, m_points, CLandmarkPoint::MinimumRecordSize(version)))
        return false;
    if (!std::all_of(m_points.begin(), m_points.end(), [](const CLandmarkPoint& p) { return p.IsFinite(); }))
        return false;
    if (version >= kVersionSinglePoints &&
        !ReadList(file, m_singlePoints, CSingleLandmarkPoint::MinimumRecordSize(version)))
        return false;
    if (!ReadList(file, m_curves, CCurve::MinimumRecordSize(version)) ||
        !ReadList(file, m_patches, CPatch::MinimumRecordSize(version)))
        return false;
    if (version >= kVersionFlexiblePatches &&
        !ReadList(file, m_flexiblePatches, CFlexiblePatch::MinimumRecordSize(version)))
        return false;
    if (version >= kVersionDimensions &&
        !ReadList(file, m_dimensions, CDimension::MinimumRecordSize(version)))
        return false;
    return ReadCorrespondences(file, keptCorrespondences);
}

bool CLandmarkData::ReadCorrespondences(Toolbox::CGenericFile& file, std::vector<int>& kept)
{
    int count = 0;
    if (!file.ReadInt(&count) ||
        !CountFitsInStream(file, count, MinimumCorrespondenceSize(file.GetVersion())))
        return false;
    kept.assign(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        COneWayCurveCorrespondence correspondence;
        if (!correspondence.Read(file))
            return false;
        if (correspondence.GetNameA().empty() || correspondence.GetNameB().empty())
            continue;
        kept[static_cast<std::size_t>(i)] = GetNumberOfCorrespondences();
        m_correspondences.push_back(correspondence);
    }
    return true;
}

bool CLandmarkData::ReadGroups(Toolbox::CGenericFile& file)
{
    int count = 0;
    if (!file.ReadInt(&count) || !CountFitsInStream(file, count, 8))
        return false;
    std::vector<CLandmarkGroup> groups(static_cast<std::size_t>(count));
    std::set<int> ids;
    for (CLandmarkGroup& group : groups)
    {
        // Group ids are unique within a set; a repeated id is damage.
        if (!file.ReadInt(&group.id) || !file.ReadString(group.name) || !ids.insert(group.id).second)
            return false;
    }
    m_groups.swap(groups);
    return true;
}

bool CLandmarkData::ReadFlexiblePatchPairSection(Toolbox::CGenericFile& file, const std::vector<int>& kept)
{
    int count = 0;
    if (!file.ReadInt(&count) || count != static_cast<int>(kept.size()))
        return false;
    for (int keptIndex : kept)
    {
        COneWayCurveCorrespondence dropped;
        COneWayCurveCorrespondence& target =
            keptIndex >= 0 ? m_correspondences[static_cast<std::size_t>(keptIndex)] : dropped;
        if (!target.ReadFlexiblePatchPairs(file))
            return false;
    }
    return true;
}

bool CLandmarkData::CheckAndRepairPrimitiveIndices()
{
    const int n = GetNumberOfPoints();
    return CheckAndRepairIndices(m_singlePoints, n) && CheckAndRepairIndices(m_curves, n) &&
           CheckAndRepairIndices(m_patches, n) && CheckAndRepairIndices(m_flexiblePatches, n) &&
           CheckAndRepairIndices(m_dimensions, n);
}

void CLandmarkData::RepairBasePlane()
{
    // Earlier programs did not renumber the base plane when points were erased, so stored corners may
    // name points past the end of the list; such corners are unset.
    for (int k = 0; k < 4; ++k)
    {
        if (!IsValidPoint(m_basePlane.GetPointIndex(k)))
            m_basePlane.SetPointIndex(k, -1);
    }
}
