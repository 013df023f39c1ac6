#include "pluginhost/PairsWithTemplate.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/PairLandmarkSets.h"

CTemplatePairs PairsWithTemplate(const CLandmarkData& atlas, const CLandmarkData& target,
                                 const CPrimitiveSelection* selection)
{
    CLandmarkData atlasView = atlas;
    CLandmarkData view = target;
    PairLandmarkSets(atlasView, view, selection, nullptr);
    CTemplatePairs pairs;
    const COneWayCurveCorrespondence* c = view.GetActiveCorrespondence();
    if (c == nullptr)
        return pairs;
    for (int i = 0; i < c->GetNumberOfSinglePointPairs(); ++i)
        pairs[0].emplace(c->GetSinglePointPair(i).a, c->GetSinglePointPair(i).b);
    for (int i = 0; i < c->GetNumberOfCurvePairs(); ++i)
        pairs[1].emplace(c->GetCurvePair(i).a, c->GetCurvePair(i).b);
    for (int i = 0; i < c->GetNumberOfPatchPairs(); ++i)
        pairs[2].emplace(c->GetPatchPair(i).a, c->GetPatchPair(i).b);
    return pairs;
}
