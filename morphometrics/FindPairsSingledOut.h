#pragma once

#include <functional>
#include <vector>

struct CRetrodeformationOutcome;
struct CRetrodeformationRequest;

// The pairs that a refused fit singles out by leaving pairs out: for each complete pair k of the request
// (points 2k and 2k + 1), run answers the request without pair k. Where such a run succeeds and removes
// the distortion of all the pairs (RemovedTheDistortion), the pairs its correction singles out
// (FindMislabelledPairs: they stand out after it, and they alone after a fit made without them) are the
// evidence. Every such run must single out the same pairs, and none may single out nothing; otherwise
// none is named. Where no run without one pair succeeds (two pairs spoiled, as by two landmarks of one
// side swapped), the same is asked of runs without two pairs, every two of them (with six complete pairs
// at least, 24 at most). Empty with fewer than five complete pairs. Indices are the request's pair order.
// Cost: one run per complete pair, n (n - 1) / 2 more where none of those succeeds, and for each that
// succeeds a few closed-form fits.
std::vector<int>
FindPairsSingledOut(const CRetrodeformationRequest& request,
                    const std::function<CRetrodeformationOutcome(const CRetrodeformationRequest&)>& run);
