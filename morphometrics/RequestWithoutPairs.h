#pragma once

#include <vector>

struct CRetrodeformationRequest;

// The request without the given pairs (indices in its pair order: points 2k and 2k + 1 and dimension k):
// their points and dimensions dropped, everything else kept.
CRetrodeformationRequest RequestWithoutPairs(const CRetrodeformationRequest& request,
                                             const std::vector<int>& pairs);
