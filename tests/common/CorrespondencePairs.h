#pragma once

// A landmark set's correspondence to another specimen as one comparable text.
#include "landmarks/CLandmarkData.h"

#include <string>

// The pairs of set's correspondence to other, every kind, as one text ("none" when it has none): single
// point pairs "a>b", then the counts of curve, patch and flexible patch pairs.
inline std::string CorrespondencePairs(const CLandmarkData& set, const std::string& other)
{
    const int c = set.FindCorrespondence(other);
    if (c < 0)
        return "none";
    const COneWayCurveCorrespondence& record = *set.GetCorrespondence(c);
    std::string text;
    for (int i = 0; i < record.GetNumberOfSinglePointPairs(); ++i)
        text += std::to_string(record.GetSinglePointPair(i).a) + ">" +
                std::to_string(record.GetSinglePointPair(i).b) + " ";
    return text + "| " + std::to_string(record.GetNumberOfCurvePairs()) + " curves " +
           std::to_string(record.GetNumberOfPatchPairs()) + " patches " +
           std::to_string(record.GetNumberOfFlexiblePatchPairs()) + " flexible";
}
