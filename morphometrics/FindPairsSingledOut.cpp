#include "morphometrics/FindPairsSingledOut.h"

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/RequestWithoutPairs.h"

namespace
{

bool Complete(const CSimplePointSet& points, int k)
{
    return !points.IsMissing(2 * k) && !points.IsMissing(2 * k + 1);
}

} // namespace

std::vector<int>
FindPairsSingledOut(const CRetrodeformationRequest& request,
                    const std::function<CRetrodeformationOutcome(const CRetrodeformationRequest&)>& run)
{
    int complete = 0;
    for (int k = 0; 2 * k + 1 < request.points.GetCount(); ++k)
        complete += Complete(request.points, k) ? 1 : 0;
    if (complete < 5)
        return {};
    // Every fit that succeeds without one pair must single out the same pairs.
    bool found = false;
    std::vector<int> singled;
    for (int k = 0; 2 * k + 1 < request.points.GetCount(); ++k)
    {
        if (!Complete(request.points, k))
            continue;
        const CRetrodeformationOutcome outcome = run(RequestWithoutPairs(request, {k}));
        if (outcome.failed || outcome.cancelled || !RemovedTheDistortion(request, outcome.matrix))
            continue;
        const std::vector<int> standing = FindMislabelledPairs(request, outcome.matrix);
        if (standing.empty() || (found && standing != singled))
            return {};
        found = true;
        singled = standing;
    }
    return singled;
}
