/*
 * Keeps the matches between the primitives of two specimens in four lists, one per kind, and moves
 * them to and from a stream. The public methods are thin: shared templates search, change, merge
 * and transfer a list, and the methods add the bookkeeping of the modified and invalid flags.
 * Changing a pair marks the correspondence modified, and setting one also makes it valid again.
 * The main record carries the names and three of the lists, while flexible patches go through
 * their own pair of calls, so a complete save or load needs both.
 */
#include "landmarks/COneWayCurveCorrespondence.h"

#include "landmarks/CountFitsInStream.h"
#include "landmarks/FileTitleKey.h"

#include "toolbox/CGenericFile.h"

namespace
{
constexpr unsigned kVersionSinglePointPairs = 513;

// Scans in list order, and both indices must match. The index returned is good only until the list
// changes, since a removal moves later pairs down.
template <typename P> int FindPair(const std::vector<P>& pairs, int a, int b)
{
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].a == a && pairs[i].b == b)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the vector, so an append or removal may invalidate it; the callers copy
// what they need at once.
template <typename P> const P* FindByA(const std::vector<P>& pairs, int a)
{
    for (const P& pair : pairs)
    {
        if (pair.a == a)
            return &pair;
    }
    return nullptr;
}

// Several pairs may share a B, because SetPair keeps only A unique. The earliest then wins: with
// (0, 4) and (2, 4), searching for B 4 gives the pair with A 0.
template <typename P> const P* FindByB(const std::vector<P>& pairs, int b)
{
    for (const P& pair : pairs)
    {
        if (pair.b == b)
            return &pair;
    }
    return nullptr;
}

// Overwrites the pair whose A is pair.a, else appends it.
template <typename P> void SetPair(std::vector<P>& pairs, const P& pair)
{
    for (P& existing : pairs)
    {
        if (existing.a == pair.a)
        {
            // Replacing in place keeps the pair's position: (1, 5), (2, 6) with the new pair (1,
            // 7) becomes (1, 7), (2, 6).
            existing = pair;
            return;
        }
    }
    pairs.push_back(pair);
}

// Appends each pair of from whose A has no pair in to. Answers whether one was appended.
template <typename P> bool AddUnpaired(std::vector<P>& to, const std::vector<P>& from)
{
    bool added = false;
    for (const P& pair : from)
    {
        // The search covers pairs appended by this same loop, so an A repeated in from is taken
        // once. If both arguments are the same list, every A is found and nothing is appended,
        // which keeps the loop's iterators valid.
        if (FindByA(to, pair.a) == nullptr)
        {
            to.push_back(pair);
            added = true;
        }
    }
    return added;
}

// Answers true only when a pair was erased, so the callers set modified only for a real change.
// Later pairs move down by one, so a caller removing several by index should go from the highest
// to the lowest.
template <typename P> bool RemoveAt(std::vector<P>& pairs, int i)
{
    if (i < 0 || i >= static_cast<int>(pairs.size()))
        return false;
    pairs.erase(pairs.begin() + i);
    return true;
}

template <typename P> bool WritePairs(Toolbox::CGenericFile& file, const std::vector<P>& pairs)
{
    const int count = static_cast<int>(pairs.size());
    if (!file.WriteInt(&count))
        return false;
    for (const P& pair : pairs)
    {
        if (!pair.Write(file))
            return false;
    }
    return true;
}

// Reads a count and that many pairs into a fresh list, which replaces pairs when all were read.
template <typename P> bool ReadPairs(Toolbox::CGenericFile& file, std::vector<P>& pairs)
{
    int count = 0;
    // The check must come before the reserve below, so that a damaged count cannot ask for a huge
    // allocation. The record size is that of the pair type: 10 patch pairs need 10 * 13 = 130
    // bytes.
    if (!file.ReadInt(&count) || !CountFitsInStream(file, count, P::kRecordSize))
        return false;
    std::vector<P> read;
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        P pair;
        if (!pair.Read(file))
            return false;
        read.push_back(pair);
    }
    // Swapping only at the end leaves the old list whole when a pair in the middle fails to read.
    pairs.swap(read);
    return true;
}
} // namespace

bool COneWayCurveCorrespondence::CPairing::Write(Toolbox::CGenericFile& file) const
{
    return file.WriteInt(&a) && file.WriteInt(&b);
}

bool COneWayCurveCorrespondence::CPairing::Read(Toolbox::CGenericFile& file)
{
    return file.ReadInt(&a) && file.ReadInt(&b);
}

bool COneWayCurveCorrespondence::CCurvePairing::Write(Toolbox::CGenericFile& file) const
{
    return CPairing::Write(file) && file.WriteBool(&reversed);
}

bool COneWayCurveCorrespondence::CCurvePairing::Read(Toolbox::CGenericFile& file)
{
    return CPairing::Read(file) && file.ReadBool(&reversed);
}

bool COneWayCurveCorrespondence::CPatchPairing::Write(Toolbox::CGenericFile& file) const
{
    // The base part goes first, so each kind's record starts with A and B. The sizes 4 + 4 + 1 + 4
    // make the 13 of kRecordSize, which must change together with this layout.
    return CPairing::Write(file) && file.WriteBool(&flip) && file.WriteInt(&rotation);
}

bool COneWayCurveCorrespondence::CPatchPairing::Read(Toolbox::CGenericFile& file)
{
    return CPairing::Read(file) && file.ReadBool(&flip) && file.ReadInt(&rotation);
}

void COneWayCurveCorrespondence::SetNameA(const std::string& name)
{
    m_nameA = name;
    // The key must follow each change of the name, or searches that compare keys would miss this
    // record.
    m_keyA = FileTitleKey(name);
    m_modified = true;
}

void COneWayCurveCorrespondence::SetNameB(const std::string& name)
{
    m_nameB = name;
    m_keyB = FileTitleKey(name);
    m_modified = true;
}

bool COneWayCurveCorrespondence::HasPairs() const
{
    // Looks at the lists alone: a correspondence marked invalid still answers true while it holds
    // pairs.
    return !m_singlePointPairs.empty() || !m_curvePairs.empty() || !m_patchPairs.empty() ||
           !m_flexiblePatchPairs.empty();
}

int COneWayCurveCorrespondence::FindSinglePointPair(int a, int b) const
{
    return FindPair(m_singlePointPairs, a, b);
}

int COneWayCurveCorrespondence::FindCurvePair(int a, int b) const
{
    return FindPair(m_curvePairs, a, b);
}

int COneWayCurveCorrespondence::FindPatchPair(int a, int b) const
{
    return FindPair(m_patchPairs, a, b);
}

int COneWayCurveCorrespondence::FindFlexiblePatchPair(int a, int b) const
{
    return FindPair(m_flexiblePatchPairs, a, b);
}

bool COneWayCurveCorrespondence::FindA(int b, int& a) const
{
    const CPairing* pair = FindByB(m_singlePointPairs, b);
    if (pair)
        a = pair->a;
    return pair != nullptr;
}

bool COneWayCurveCorrespondence::FindCurveA(int b, int& a, bool& reversed) const
{
    const CCurvePairing* pair = FindByB(m_curvePairs, b);
    // Leaving before the outputs are touched lets a caller keep its defaults when b has no
    // partner.
    if (!pair)
        return false;
    a = pair->a;
    reversed = pair->reversed;
    return true;
}

bool COneWayCurveCorrespondence::FindPatchA(int b, int& a, bool& flip, int& rotation) const
{
    const CPatchPairing* pair = FindByB(m_patchPairs, b);
    if (!pair)
        return false;
    a = pair->a;
    flip = pair->flip;
    rotation = pair->rotation;
    return true;
}

bool COneWayCurveCorrespondence::FindB(int a, int& b) const
{
    const CPairing* pair = FindByA(m_singlePointPairs, a);
    if (pair)
        b = pair->b;
    return pair != nullptr;
}

bool COneWayCurveCorrespondence::FindCurveB(int a, int& b, bool& reversed) const
{
    const CCurvePairing* pair = FindByA(m_curvePairs, a);
    if (!pair)
        return false;
    b = pair->b;
    reversed = pair->reversed;
    return true;
}

bool COneWayCurveCorrespondence::FindPatchB(int a, int& b, bool& flip, int& rotation) const
{
    const CPatchPairing* pair = FindByA(m_patchPairs, a);
    if (!pair)
        return false;
    b = pair->b;
    flip = pair->flip;
    rotation = pair->rotation;
    return true;
}

bool COneWayCurveCorrespondence::FindFlexiblePatchB(int a, int& b) const
{
    const CPairing* pair = FindByA(m_flexiblePatchPairs, a);
    if (pair)
        b = pair->b;
    return pair != nullptr;
}

void COneWayCurveCorrespondence::RemoveSinglePointPair(int i)
{
    if (RemoveAt(m_singlePointPairs, i))
        m_modified = true;
}

void COneWayCurveCorrespondence::RemoveCurvePair(int i)
{
    if (RemoveAt(m_curvePairs, i))
        m_modified = true;
}

void COneWayCurveCorrespondence::RemovePatchPair(int i)
{
    if (RemoveAt(m_patchPairs, i))
        m_modified = true;
}

void COneWayCurveCorrespondence::RemoveFlexiblePatchPair(int i)
{
    if (RemoveAt(m_flexiblePatchPairs, i))
        m_modified = true;
}

void COneWayCurveCorrespondence::SetSinglePointPair(int a, int b)
{
    SetPair(m_singlePointPairs, CPairing(a, b));
    // Clearing invalid matters for saving: while it is set, Write stores zero counts and the new
    // pair would be lost. Pairs of the other kinds still held here are written again too.
    m_invalid = false;
    m_modified = true;
}

void COneWayCurveCorrespondence::SetCurvePair(int a, int b, bool reversed)
{
    SetPair(m_curvePairs, CCurvePairing(a, b, reversed));
    m_invalid = false;
    m_modified = true;
}

void COneWayCurveCorrespondence::SetPatchPair(int a, int b, bool flip, int rotation)
{
    SetPair(m_patchPairs, CPatchPairing(a, b, flip, rotation));
    m_invalid = false;
    m_modified = true;
}

void COneWayCurveCorrespondence::SetFlexiblePatchPair(int a, int b)
{
    SetPair(m_flexiblePatchPairs, CPairing(a, b));
    m_invalid = false;
    m_modified = true;
}

void COneWayCurveCorrespondence::MergeFrom(const COneWayCurveCorrespondence& other)
{
    // An invalid correspondence is stored without pairs: it has nothing to give.
    if (other.m_invalid)
        return;
    bool added = AddUnpaired(m_singlePointPairs, other.m_singlePointPairs);
    // AddUnpaired stands left of the || so that it runs even when added is already true; with the
    // operands exchanged, the remaining kinds would be skipped after the first success.
    added = AddUnpaired(m_curvePairs, other.m_curvePairs) || added;
    added = AddUnpaired(m_patchPairs, other.m_patchPairs) || added;
    added = AddUnpaired(m_flexiblePatchPairs, other.m_flexiblePatchPairs) || added;
    // A merge that brings nothing new leaves both flags as they were.
    if (added)
    {
        m_invalid = false;
        m_modified = true;
    }
}

bool COneWayCurveCorrespondence::Write(Toolbox::CGenericFile& file) const
{
    if (!file.WriteString(m_nameA) || !file.WriteString(m_nameB))
        return false;
    if (m_invalid)
    {
        // The zeros are the counts of single-point, curve and patch pairs, so Read needs no
        // special case and finds three empty lists. The invalid flag itself is not stored.
        const int zeros[3] = {0, 0, 0};
        return file.WriteIntArray(zeros, 3);
    }
    return WritePairs(file, m_singlePointPairs) && WritePairs(file, m_curvePairs) &&
           WritePairs(file, m_patchPairs);
}

bool COneWayCurveCorrespondence::Read(Toolbox::CGenericFile& file)
{
    if (!file.ReadString(m_nameA) || !file.ReadString(m_nameB))
        return false;
    // The names were read straight into the members, bypassing SetNameA and SetNameB, so the keys
    // are made here; this way loading does not set modified.
    m_keyA = FileTitleKey(m_nameA);
    m_keyB = FileTitleKey(m_nameB);
    // Before version 513 the curve count follows the names directly, and the single-point list
    // keeps what it held.
    if (file.GetVersion() >= kVersionSinglePointPairs && !ReadPairs(file, m_singlePointPairs))
        return false;
    return ReadPairs(file, m_curvePairs) && ReadPairs(file, m_patchPairs);
}

bool COneWayCurveCorrespondence::WriteFlexiblePatchPairs(Toolbox::CGenericFile& file) const
{
    if (m_invalid)
    {
        // The zero count is still written because ReadFlexiblePatchPairs expects a count in every
        // case.
        const int zero = 0;
        return file.WriteInt(&zero);
    }
    return WritePairs(file, m_flexiblePatchPairs);
}

bool COneWayCurveCorrespondence::ReadFlexiblePatchPairs(Toolbox::CGenericFile& file)
{
    return ReadPairs(file, m_flexiblePatchPairs);
}
