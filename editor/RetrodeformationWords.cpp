#include "editor/RetrodeformationWords.h"

#include "morphometrics/CRetrodeformationRequest.h"

namespace
{
std::string MethodName(int method)
{
    switch (method)
    {
    case kRetroSimplexSearch:
        return "Motani method";
    case kRetroClosedForm:
        return "closed form";
    case kRetroSingleAxis:
        return "single axis";
    default:
        return "unknown method";
    }
}
} // namespace

std::string FormatRetrodeformedCaption(const std::string& specimen, int method)
{
    return specimen + " retrodeformed (" + MethodName(method) + ")";
}

std::string FormatEarlierRetrodeformationCaption(const std::string& caption)
{
    return caption + " (earlier run)";
}

std::string FormatRetrodeformationEnd(const std::string& specimen, int method, bool failed, bool cancelled,
                                      bool warned)
{
    const std::string run = "Retrodeformation (" + MethodName(method) + ")";
    if (cancelled)
        return run + " cancelled: pane C is as it was.";
    if (failed)
        return run + " failed: pane C is as it was.";
    if (warned)
        return run + " ended with a warning: pane C shows " + specimen +
               " retrodeformed, but the result may be far off (see the message).";
    return run + " done: pane C shows " + specimen + " retrodeformed.";
}

std::string FormatAnswerShown(const std::string& answer)
{
    return "Of the two answers that restore the symmetry, pane C shows " + answer + ".";
}
