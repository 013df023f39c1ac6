#include "editor/RetrodeformationWords.h"

#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"

namespace
{
std::string MethodName(int method)
{
    return RetrodeformationMethodName(method);
}
} // namespace

std::string FormatRetrodeformedCaption(const std::string& specimen, int method)
{
    return specimen + " retrodeformed (" + MethodName(method) + ")";
}

std::string FormatUncorrectedCaption(const std::string& specimen, int method)
{
    return specimen + " as found: no correction (" + MethodName(method) + ")";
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

std::string FormatNoCorrectionEnd(const std::string& specimen, int method)
{
    return "Retrodeformation (" + MethodName(method) + "): no correction needed, the chosen pairs of " +
           specimen + " are already mirror images; pane C shows it as found.";
}

std::string FormatNoCorrectionMessage(const std::string& specimen)
{
    return "No correction needed: the chosen pairs of " + specimen +
           " are already mirror images of each other, so they show no distortion to undo. Pane C shows " +
           specimen +
           " as found.\n\nA compaction along the normal of the midline plane, or along a direction within "
           "that plane, leaves a specimen symmetric: no choice of pairs can show one.";
}

std::string FormatAnswerShown(const std::string& answer, bool oneOfMany)
{
    return std::string(oneOfMany ? "Of the many" : "Of the two") +
           " answers that restore the symmetry, pane C shows " + answer + ".";
}

std::string FormatAsymmetrySentence(double before, double after)
{
    std::string text = DescribePairAsymmetry(before, after) + ".";
    text[0] = 'T';
    return text;
}
