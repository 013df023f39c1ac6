/*
 * Turns group ids into index lists per primitive kind, either by parsing the labels of a group's
 * members or, for id -1, by scanning the whole set. Both ways append to the same selection, which
 * is emptied once at the start.
 */
#include "landmarks/CollectGroupPrimitives.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/CPrimitiveLabel.h"
#include "landmarks/CPrimitiveSelection.h"

namespace
{
// Appends the index itself, not a running number: if only 0 and 2 of three primitives are
// complete, the list gains 0 and 2.
template <typename Get> void AppendComplete(int count, Get get, std::vector<int>& list)
{
    for (int i = 0; i < count; ++i)
        if (get(i).IsComplete())
            list.push_back(i);
}
} // namespace

bool CollectGroupPrimitives(const CLandmarkData& landmarks, const std::vector<int>& groupIds,
                            CPrimitiveSelection& selection)
{
    selection.Clear();
    for (int id : groupIds)
    {
        // Indices gathered from earlier ids stay in the lists, so a complete member of such a
        // group is listed a second time here.
        if (id == -1)
        {
            AppendComplete(
                landmarks.GetNumberOfSinglePoints(),
                [&](int i) -> auto& { return landmarks.GetSinglePoint(i); }, selection.singlePoints);
            AppendComplete(
                landmarks.GetNumberOfCurves(), [&](int i) -> auto& { return landmarks.GetCurve(i); },
                selection.curves);
            AppendComplete(
                landmarks.GetNumberOfPatches(), [&](int i) -> auto& { return landmarks.GetPatch(i); },
                selection.patches);
            return true;
        }
        // Members are taken without the completeness test of the -1 case, and one that belongs to
        // two chosen groups is listed twice.
        for (const std::string& label : landmarks.GetGroupMembers(id))
        {
            int kind = CPrimitiveLabel::kNone, index = -1;
            // A label that does not parse is skipped; one of another kind passes through the chain
            // below without being added.
            if (!CPrimitiveLabel::Parse(label, kind, index))
                continue;
            if (kind == CPrimitiveLabel::kSinglePoint)
                selection.singlePoints.push_back(index);
            else if (kind == CPrimitiveLabel::kCurve)
                selection.curves.push_back(index);
            else if (kind == CPrimitiveLabel::kPatch)
                selection.patches.push_back(index);
        }
    }
    return true;
}
