/*
 * Builds one report line from the model name and the pair counts of the active correspondence.
 */
#include "morphometrics/FormatPrimitiveSummary.h"

#include "landmarks/CLandmarkData.h"

#include <cstdio>

std::string FormatPrimitiveSummary(const CLandmarkData& data)
{
    const COneWayCurveCorrespondence* c = data.GetActiveCorrespondence();
    const int singles = c ? c->GetNumberOfSinglePointPairs() : 0;
    const int curves = c ? c->GetNumberOfCurvePairs() : 0;
    const int patches = c ? c->GetNumberOfPatchPairs() : 0;
    const int flexible = c ? c->GetNumberOfFlexiblePatchPairs() : 0;
    // Four ints of up to 11 characters and the fixed text stay below 128; the name is appended
    // outside the buffer, so its length cannot cut the counts.
    char counts[128];
    std::snprintf(counts, sizeof counts, ": single points (%d)  curves (%d)  patches (%d)  flexible (%d)",
                  singles, curves, patches, flexible);
    return data.GetModelName() + counts;
}
