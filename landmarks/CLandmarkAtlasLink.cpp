/*
 * Maintains the pairs that tie a landmark set's points to those of an atlas, together with an
 * owned copy of the atlas set, and moves both through a stream. A landmark set holds such a link
 * and the link holds a landmark set, so SetAtlas strips the copy's own link to end the nesting
 * after one level. Pairs refer to points by index, which is why Read checks the atlas side and the
 * erase and trim methods look after the own side.
 */
#include "landmarks/CLandmarkAtlasLink.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CountFitsInStream.h"

#include "toolbox/CGenericFile.h"

#include <algorithm>

namespace
{
using CAtlasPair = CLandmarkAtlasLink::CAtlasPair;

bool WritePairs(Toolbox::CGenericFile& file, const std::vector<CAtlasPair>& pairs)
{
    for (const CAtlasPair& pair : pairs)
    {
        if (!file.WriteInt(&pair.atlasPoint) || !file.WriteInt(&pair.ownPoint))
            return false;
    }
    return true;
}

bool ReadPairs(Toolbox::CGenericFile& file, int count, std::vector<CAtlasPair>& pairs)
{
    // The pairs go into a local list that is swapped in only when complete, so a failed read
    // leaves the caller's list alone. The count must not be negative, as the cast would make it
    // huge.
    std::vector<CAtlasPair> read(static_cast<std::size_t>(count));
    for (CAtlasPair& pair : read)
    {
        if (!file.ReadInt(&pair.atlasPoint) || !file.ReadInt(&pair.ownPoint))
            return false;
    }
    pairs.swap(read);
    return true;
}

bool AtlasPointsWithin(const std::vector<CAtlasPair>& pairs, int count)
{
    return std::all_of(pairs.begin(), pairs.end(),
                       [count](const CAtlasPair& p) { return p.atlasPoint >= 0 && p.atlasPoint < count; });
}

void RemoveIf(std::vector<CAtlasPair>& pairs, auto predicate)
{
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), predicate), pairs.end());
}
} // namespace

// These are defaulted here because unique_ptr needs the complete CLandmarkData to destroy it, and
// the header only declares that class.
CLandmarkAtlasLink::CLandmarkAtlasLink() = default;
CLandmarkAtlasLink::~CLandmarkAtlasLink() = default;
CLandmarkAtlasLink::CLandmarkAtlasLink(CLandmarkAtlasLink&& other) noexcept = default;
CLandmarkAtlasLink& CLandmarkAtlasLink::operator=(CLandmarkAtlasLink&& other) noexcept = default;

CLandmarkAtlasLink::CLandmarkAtlasLink(const CLandmarkAtlasLink& other)
    : m_scale(other.m_scale), m_placedPairs(other.m_placedPairs), m_floatingPairs(other.m_floatingPairs),
      m_hasAtlas(other.m_hasAtlas),
      m_atlasData(other.m_atlasData ? std::make_unique<CLandmarkData>(*other.m_atlasData) : nullptr)
{
}

CLandmarkAtlasLink& CLandmarkAtlasLink::operator=(const CLandmarkAtlasLink& other)
{
    if (this != &other)
    {
        // The copy is finished before anything is replaced, so an exception while copying leaves
        // this link as it was.
        CLandmarkAtlasLink copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void CLandmarkAtlasLink::Clear()
{
    if (m_atlasData)
        m_atlasData->Clear();
    m_placedPairs.clear();
    m_floatingPairs.clear();
    m_hasAtlas = false;
}

void CLandmarkAtlasLink::SetAtlas(const CLandmarkData& atlas, float scale)
{
    // The copy is made before Clear because atlas may be the very set this link holds, which Clear
    // would empty.
    auto copy = std::make_unique<CLandmarkData>(atlas);
    copy->GetAtlasLink() = CLandmarkAtlasLink();
    Clear();
    m_atlasData = std::move(copy);
    m_scale = scale;
    m_hasAtlas = true;
}

bool CLandmarkAtlasLink::Write(Toolbox::CGenericFile& file) const
{
    if (!file.WriteBool(&m_hasAtlas))
        return false;
    if (!m_hasAtlas)
        return true;
    const int placed = static_cast<int>(m_placedPairs.size());
    const int floating = static_cast<int>(m_floatingPairs.size());
    if (!file.WriteFloat(&m_scale) || !file.WriteInt(&placed) || !file.WriteInt(&floating))
        return false;
    if (!WritePairs(file, m_placedPairs) || !WritePairs(file, m_floatingPairs))
        return false;
    const CLandmarkData empty;
    // A link with the flag set but no nested set writes an empty one, so the section keeps the
    // layout Read expects.
    const CLandmarkData& atlas = m_atlasData ? *m_atlasData : empty;
    const bool littleEndian = file.IsLittleEndian();
    const unsigned version = file.GetVersion();
    const bool written = atlas.WriteStream(file, true);
    // The nested stream may change the file's byte order and version, so both are put back even
    // after a failure, before the outer stream goes on.
    file.SetLittleEndian(littleEndian);
    file.SetVersion(version);
    return written;
}

bool CLandmarkAtlasLink::Read(Toolbox::CGenericFile& file, bool& newerVersion)
{
    bool hasAtlas = false;
    if (!file.ReadBool(&hasAtlas))
        return false;
    if (!hasAtlas)
    {
        Clear();
        return true;
    }
    m_hasAtlas = true;
    // The nested set is read afresh: read in place it would keep, and repeat, what it held before.
    m_atlasData = std::make_unique<CLandmarkData>();
    int placed = 0, floating = 0;
    if (!file.ReadFloat(&m_scale) || !file.ReadInt(&placed) || !file.ReadInt(&floating))
        return false;
    // The sum is formed as long long because two large counts can overflow an int. Each pair takes
    // two 4-byte integers, hence 8, and the check comes before ReadPairs allocates by these
    // counts.
    if (placed < 0 || floating < 0 || !CountFitsInStream(file, static_cast<long long>(placed) + floating, 8))
        return false;
    if (!ReadPairs(file, placed, m_placedPairs) || !ReadPairs(file, floating, m_floatingPairs))
        return false;
    const bool littleEndian = file.IsLittleEndian();
    const unsigned version = file.GetVersion();
    const bool read = m_atlasData->ReadStream(file, newerVersion, true);
    file.SetLittleEndian(littleEndian);
    file.SetVersion(version);
    if (!read)
        return false;
    // The pairs precede the nested set in the stream, so their atlas indices can be checked only
    // now: with 10 atlas points, 0 to 9 pass.
    const int atlasPoints = m_atlasData->GetNumberOfPoints();
    return AtlasPointsWithin(m_placedPairs, atlasPoints) && AtlasPointsWithin(m_floatingPairs, atlasPoints);
}

void CLandmarkAtlasLink::RemovePairsBeyond(int pointCount)
{
    auto outside = [pointCount](const CAtlasPair& p) { return p.ownPoint < 0 || p.ownPoint >= pointCount; };
    RemoveIf(m_placedPairs, outside);
    RemoveIf(m_floatingPairs, outside);
}

void CLandmarkAtlasLink::OnPointErased(int point)
{
    for (std::vector<CAtlasPair>* pairs : {&m_placedPairs, &m_floatingPairs})
    {
        // Dropping comes before renumbering. With point 4 erased, a pair on 5 would otherwise
        // become 4 and be dropped too; as it stands, 4 goes, 5 becomes 4 and 3 stays.
        RemoveIf(*pairs, [point](const CAtlasPair& p) { return p.ownPoint == point; });
        for (CAtlasPair& pair : *pairs)
        {
            if (pair.ownPoint > point)
                --pair.ownPoint;
        }
    }
}
