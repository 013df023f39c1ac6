#include "morphometrics/FindPairsSingledOut.h"

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/RequestWithoutPairs.h"

#include <optional>

namespace
{

using Run = std::function<CRetrodeformationOutcome(const CRetrodeformationRequest&)>;

// Pairs are left out two at a time only up to this many complete pairs (276 runs); more pairs hold a fit
// without one of two spoiled pairs well enough for the runs without one pair.
constexpr std::size_t kMostPairsLeftOutInTwos = 24;

std::vector<int> CompletePairs(const CSimplePointSet& points)
{
    std::vector<int> complete;
    for (int k = 0; 2 * k + 1 < points.GetCount(); ++k)
        if (!points.IsMissing(2 * k) && !points.IsMissing(2 * k + 1))
            complete.push_back(k);
    return complete;
}

// The pairs that every run without one of the sets leftOut singles out, where one succeeds and removes the
// distortion; nothing (no evidence) where none does; empty where two disagree or one singles out none.
std::optional<std::vector<int>> SingledOutWithout(const CRetrodeformationRequest& request, const Run& run,
                                                  const std::vector<std::vector<int>>& leftOut)
{
    std::optional<std::vector<int>> singled;
    for (const std::vector<int>& pairs : leftOut)
    {
        const CRetrodeformationOutcome outcome = run(RequestWithoutPairs(request, pairs));
        if (outcome.failed || outcome.cancelled || !RemovedTheDistortion(request, outcome.matrix))
            continue;
        const std::vector<int> standing = FindMislabelledPairs(request, outcome.matrix);
        if (standing.empty() || (singled && standing != *singled))
            return std::vector<int>();
        singled = standing;
    }
    return singled;
}

} // namespace

std::vector<int> FindPairsSingledOut(const CRetrodeformationRequest& request, const Run& run)
{
    const std::vector<int> complete = CompletePairs(request.points);
    if (complete.size() < 5)
        return {};
    std::vector<std::vector<int>> ones;
    for (const int k : complete)
        ones.push_back({k});
    if (const auto singled = SingledOutWithout(request, run, ones))
        return *singled;
    // No fit without one pair removed the distortion: two landmarks of one side swapped spoil two pairs,
    // and a fit without one still holds the other. Left out two at a time (n (n - 1) / 2 runs), with at
    // least four pairs kept, where the pairs are few.
    if (complete.size() < 6 || complete.size() > kMostPairsLeftOutInTwos)
        return {};
    std::vector<std::vector<int>> twos;
    for (std::size_t a = 0; a < complete.size(); ++a)
        for (std::size_t b = a + 1; b < complete.size(); ++b)
            twos.push_back({complete[a], complete[b]});
    return SingledOutWithout(request, run, twos).value_or(std::vector<int>());
}
