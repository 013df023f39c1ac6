/*
 * Rebuilds a request's point and dimension lists without the listed pairs, starting from a full
 * copy so that the other settings carry over.
 */
#include "morphometrics/RequestWithoutPairs.h"

#include "morphometrics/CRetrodeformationRequest.h"

#include <algorithm>

CRetrodeformationRequest RequestWithoutPairs(const CRetrodeformationRequest& request,
                                             const std::vector<int>& pairs)
{
    CRetrodeformationRequest reduced = request;
    reduced.points.Clear();
    reduced.dimensions.clear();
    // Dropping pair 1 of three keeps points 0, 1, 4 and 5; a last point without a partner is left
    // out.
    for (int j = 0; 2 * j + 1 < request.points.GetCount(); ++j)
    {
        if (std::find(pairs.begin(), pairs.end(), j) != pairs.end())
            continue;
        for (const int i : {2 * j, 2 * j + 1})
            reduced.points.AddPoint(*request.points.GetPoint(i), request.points.IsMissing(i), 0);
        if (j < static_cast<int>(request.dimensions.size()))
            reduced.dimensions.push_back(request.dimensions[j]);
    }
    return reduced;
}
