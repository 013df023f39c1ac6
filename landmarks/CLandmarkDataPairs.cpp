#include "landmarks/CLandmarkData.h"

#include "landmarks/SameFileTitle.h"

#include <algorithm>

namespace
{
using CCorrespondence = COneWayCurveCorrespondence;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Removes, from the end down, every pair i of a kind for which drop(i) holds.
template <typename Count, typename Drop, typename Remove>
void RemovePairsWhere(Count count, Drop drop, Remove remove)
{
    for (int i = count() - 1; i >= 0; --i)
    {
        if (drop(i))
            remove(i);
    }
}

template <typename T> void InsertComplete(const std::vector<T>& list, std::set<int>& indices)
{
    indices.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].IsComplete())
            indices.insert(static_cast<int>(i));
    }
}
} // namespace

bool CLandmarkData::IsOwnCorrespondence(int i) const
{
    const CCorrespondence* c = GetCorrespondence(i);
    return c != nullptr && SameFileTitle(c->GetNameA(), m_modelName);
}

int CLandmarkData::FindCorrespondence(const std::string& name) const
{
    for (int i = 0; i < GetNumberOfCorrespondences(); ++i)
    {
        if (IsOwnCorrespondence(i) &&
            SameFileTitle(m_correspondences[static_cast<std::size_t>(i)].GetNameB(), name))
            return i;
    }
    return -1;
}

void CLandmarkData::SelectCorrespondence(const std::string& name)
{
    m_active = FindCorrespondence(name);
    if (m_active >= 0 || name.empty())
        return;
    CCorrespondence correspondence;
    correspondence.SetNameA(m_modelName);
    correspondence.SetNameB(name);
    if (SameFileTitle(m_modelName, name))
    {
        // A set paired with itself: every complete primitive is its own partner.
        correspondence.SetInvalid(true);
        for (int i = 0; i < GetNumberOfSinglePoints(); ++i)
        {
            if (m_singlePoints[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetSinglePointPair(i, i);
        }
        for (int i = 0; i < GetNumberOfCurves(); ++i)
        {
            if (m_curves[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetCurvePair(i, i, false);
        }
        for (int i = 0; i < GetNumberOfPatches(); ++i)
        {
            if (m_patches[static_cast<std::size_t>(i)].IsComplete())
                correspondence.SetPatchPair(i, i, false, 0);
        }
    }
    m_correspondences.push_back(correspondence);
    m_active = GetNumberOfCorrespondences() - 1;
}

int CLandmarkData::MergeDuplicateCorrespondences()
{
    int removed = 0;
    for (std::size_t i = 0; i < m_correspondences.size(); ++i)
    {
        for (std::size_t j = i + 1; j < m_correspondences.size();)
        {
            if (!SameFileTitle(m_correspondences[i].GetNameA(), m_correspondences[j].GetNameA()) ||
                !SameFileTitle(m_correspondences[i].GetNameB(), m_correspondences[j].GetNameB()))
            {
                ++j;
                continue;
            }
            m_correspondences[i].MergeFrom(m_correspondences[j]);
            m_correspondences.erase(m_correspondences.begin() + static_cast<std::ptrdiff_t>(j));
            const int erased = static_cast<int>(j);
            if (m_active == erased)
                m_active = static_cast<int>(i);
            else if (m_active > erased)
                --m_active;
            ++removed;
        }
    }
    if (removed > 0)
        m_modified = true;
    if (CLandmarkData* nested = m_atlas.GetAtlasData())
        removed += nested->MergeDuplicateCorrespondences();
    return removed;
}

void CLandmarkData::RemoveSinglePointPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfSinglePointPairs(); },
                         [&](int i) { return c.GetSinglePointPair(i).a == index; },
                         [&](int i) { c.RemoveSinglePointPair(i); });
}

void CLandmarkData::RemoveCurvePairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfCurvePairs(); },
                         [&](int i) { return c.GetCurvePair(i).a == index; },
                         [&](int i) { c.RemoveCurvePair(i); });
}

void CLandmarkData::RemovePatchPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfPatchPairs(); },
                         [&](int i) { return c.GetPatchPair(i).a == index; },
                         [&](int i) { c.RemovePatchPair(i); });
}

void CLandmarkData::RemoveFlexiblePatchPairs(int index)
{
    if (index < 0)
        return;
    for (CCorrespondence& c : m_correspondences)
        RemovePairsWhere([&] { return c.GetNumberOfFlexiblePatchPairs(); },
                         [&](int i) { return c.GetFlexiblePatchPair(i).a == index; },
                         [&](int i) { c.RemoveFlexiblePatchPair(i); });
}

void CLandmarkData::RestrictPairsToSelection(const CPrimitiveSelection* selection, bool sideA)
{
    CCorrespondence* c = GetActiveCorrespondence();
    if (!selection || !c)
        return;
    auto side = [sideA](const CCorrespondence::CPairing& p) { return sideA ? p.a : p.b; };
    RemovePairsWhere([&] { return c->GetNumberOfSinglePointPairs(); },
                     [&](int i)
                     { return !Contains(selection->singlePoints, side(c->GetSinglePointPair(i))); },
                     [&](int i) { c->RemoveSinglePointPair(i); });
    RemovePairsWhere([&] { return c->GetNumberOfCurvePairs(); },
                     [&](int i) { return !Contains(selection->curves, side(c->GetCurvePair(i))); },
                     [&](int i) { c->RemoveCurvePair(i); });
    RemovePairsWhere([&] { return c->GetNumberOfPatchPairs(); },
                     [&](int i) { return !Contains(selection->patches, side(c->GetPatchPair(i))); },
                     [&](int i) { c->RemovePatchPair(i); });
}

void CLandmarkData::GetPairedPrimitives(CPrimitiveSelection* selection) const
{
    if (!selection)
        return;
    selection->Clear();
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    selection->singlePoints.reserve(static_cast<std::size_t>(c->GetNumberOfSinglePointPairs()));
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        selection->singlePoints.push_back(c->GetSinglePointPair(i).a);
    selection->curves.reserve(static_cast<std::size_t>(c->GetNumberOfCurvePairs()));
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        selection->curves.push_back(c->GetCurvePair(i).a);
    selection->patches.reserve(static_cast<std::size_t>(c->GetNumberOfPatchPairs()));
    for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        selection->patches.push_back(c->GetPatchPair(i).a);
    selection->flexiblePatches.reserve(static_cast<std::size_t>(c->GetNumberOfFlexiblePatchPairs()));
    for (int i = 0; i < c->GetNumberOfFlexiblePatchPairs(); ++i)
        selection->flexiblePatches.push_back(c->GetFlexiblePatchPair(i).a);
}

void CLandmarkData::GetUnpairedPrimitives(std::set<int>& singlePoints, std::set<int>& curves,
                                          std::set<int>& patches, std::set<int>& flexiblePatches) const
{
    InsertComplete(m_singlePoints, singlePoints);
    InsertComplete(m_curves, curves);
    InsertComplete(m_patches, patches);
    InsertComplete(m_flexiblePatches, flexiblePatches);
    CPrimitiveSelection paired;
    GetPairedPrimitives(&paired);
    for (int i : paired.singlePoints)
        singlePoints.erase(i);
    for (int i : paired.curves)
        curves.erase(i);
    for (int i : paired.patches)
        patches.erase(i);
    for (int i : paired.flexiblePatches)
        flexiblePatches.erase(i);
}

void CLandmarkData::GetSinglePointPairs(std::vector<CCorrespondence::CPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfSinglePointPairs()));
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        pairs.push_back(c->GetSinglePointPair(i));
}

void CLandmarkData::GetCurvePairList(std::vector<CCorrespondence::CCurvePairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfCurvePairs()));
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        pairs.push_back(c->GetCurvePair(i));
}

void CLandmarkData::GetPatchPairList(std::vector<CCorrespondence::CPatchPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfPatchPairs()));
    for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        pairs.push_back(c->GetPatchPair(i));
}

void CLandmarkData::GetFlexiblePatchPairList(std::vector<CCorrespondence::CPairing>& pairs) const
{
    const CCorrespondence* c = GetActiveCorrespondence();
    if (!c)
        return;
    pairs.clear();
    pairs.reserve(static_cast<std::size_t>(c->GetNumberOfFlexiblePatchPairs()));
    for (int i = 0; i < c->GetNumberOfFlexiblePatchPairs(); ++i)
        pairs.push_back(c->GetFlexiblePatchPair(i));
}
