#include "morphometrics/RunRetrodeformation.h"

#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "morphometrics/RetrodeformClosedForm.h"
#include "morphometrics/RetrodeformSingleAxis.h"
#include "platform/CComError.h"

#include <new>

CRetrodeformationOutcome RunRetrodeformation(const CRetrodeformationRequest& request)
{
    CRetrodeformationOutcome outcome;
    try
    {
        if (request.method == kRetroSimplexSearch)
            RetrodeformBySimplexSearch(request, outcome);
        else if (request.method == kRetroSingleAxis)
            RetrodeformSingleAxis(request, outcome);
        else
            RetrodeformClosedForm(request, outcome);
        JudgeRetrodeformationResult(request, outcome);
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
