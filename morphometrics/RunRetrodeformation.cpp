#include "morphometrics/RunRetrodeformation.h"

#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/FindPairsSingledOut.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "morphometrics/RetrodeformSingleAxis.h"
#include "platform/CComError.h"

#include <new>

namespace
{

// The request's method with its result measured against the pairs (JudgeRetrodeformationResult).
CRetrodeformationOutcome RunAndJudge(const CRetrodeformationRequest& request)
{
    CRetrodeformationOutcome outcome;
    if (request.method == kRetroSimplexSearch)
        RetrodeformBySimplexSearch(request, outcome);
    else if (request.method == kRetroSingleAxis)
        RetrodeformSingleAxis(request, outcome);
    else
        RetrodeformClosedForm(request, outcome);
    JudgeRetrodeformationResult(request, outcome);
    return outcome;
}

// The words on the pairs whose leaving out lets the closed form fit the rest (FindPairsSingledOut); empty
// where none is singled out.
std::string PairsSingledOutByClosedForm(const CRetrodeformationRequest& request)
{
    CRetrodeformationRequest closed = request;
    closed.method = kRetroClosedForm;
    return DescribePairsSingledOut(closed, FindPairsSingledOut(closed, RunAndJudge));
}

} // namespace

CRetrodeformationOutcome RunRetrodeformation(const CRetrodeformationRequest& request)
{
    CRetrodeformationOutcome outcome;
    try
    {
        outcome = RunAndJudge(request);
        // A closed form that refused its fit may have been led astray by a slipped pair: the pairs whose
        // leaving out lets it succeed are named. (Cheap for the closed form; the search would take a
        // whole run per pair.)
        if (outcome.failed && outcome.refused && request.method != kRetroSimplexSearch &&
            request.method != kRetroSingleAxis)
        {
            const std::string singled = PairsSingledOutByClosedForm(request);
            // The pairs named say what to do: the advice to try another method goes.
            if (!singled.empty() && outcome.message.ends_with(kClosedFormTryOthers))
                outcome.message.resize(outcome.message.size() - std::size(kClosedFormTryOthers) + 1);
            if (!singled.empty())
                outcome.message += "\n\n" + singled;
        }
        // A Motani result that left the distortion is blamed on the limits that held variables; where
        // the closed form fits every pair but a slipped one, that pair explains it better, and is named
        // first.
        else if (request.method == kRetroSimplexSearch && !outcome.failed && !outcome.cancelled &&
                 !outcome.noCorrection && !RemovedTheDistortion(request, outcome.matrix))
        {
            const std::string singled = PairsSingledOutByClosedForm(request);
            if (!singled.empty())
                outcome.warning = singled + (outcome.warning.empty() ? "" : "\n\n" + outcome.warning);
        }
    }
    catch (const Platform::CComError& error)
    {
        outcome.Fail(std::string("Retrodeformation failed: ") + error.what());
    }
    catch (const std::bad_alloc&)
    {
        outcome.Fail("Retrodeformation failed: Out of memory.");
    }
    return outcome;
}
