/*
 * Builds the texts that report a retrodeformation: captions, stored names, status lines and the
 * closing message. Captions carry the specimen's name in full, while names to be stored go through
 * NameWithSuffix, which shortens the specimen's part to fit. FormatRetrodeformationMessage picks
 * the closing text from the outcome's flags and draws on the other formatters for its parts.
 */
#include "editor/RetrodeformationWords.h"

#include "morphometrics/CRetrodeformationOutcome.h"
#include "morphometrics/CRetrodeformationRequest.h"
#include "morphometrics/JudgeRetrodeformationResult.h"
#include "morphometrics/RetrodeformBySimplexSearch.h"
#include "morphometrics/UniaxialStretch.h"

#include "project/WhyNameCannotBeStored.h"
#include "toolbox/CutUtf8.h"

#include <cctype>
#include <cstdio>

namespace
{
std::string MethodName(int method)
{
    return RetrodeformationMethodName(method);
}

// The specimen's name cut so that it, the suffix and a number that keeps it apart fit the name field.
std::string NameWithSuffix(const std::string& specimen, const std::string& suffix)
{
    // Room for " (9999)", the number that keeps the name apart from others of its name.
    constexpr std::size_t kNumberRoom = 7;
    // Counted in bytes, not characters. Only the specimen's name gives way; the suffix stays
    // whole, so the method and any stretch factor remain readable.
    const std::size_t room = kMaxNameBytes - kNumberRoom - suffix.size();
    return CutUtf8(specimen, room) + suffix;
}
} // namespace

std::string FormatRetrodeformedCaption(const std::string& specimen, int method)
{
    return specimen + " retrodeformed (" + MethodName(method) + ")";
}

std::string FormatRetrodeformedName(const std::string& specimen, int method,
                                    const MathMatrixBase<float>& correction)
{
    std::string answer;
    // Only the single-axis method has one factor to show: 1.25 gives ", stretch by 1.25", 0.8
    // gives ", shrink to 0.80", and exactly 1 counts as a stretch.
    if (method == kRetroSingleAxis)
    {
        const double factor = UniaxialStretchFactor(correction);
        char text[48];
        std::snprintf(text, sizeof text, factor >= 1 ? ", stretch by %.2f" : ", shrink to %.2f", factor);
        answer = text;
    }
    return NameWithSuffix(specimen, " retrodeformed (" + MethodName(method) + answer + ")");
}

std::string FormatUncorrectedName(const std::string& specimen, int method)
{
    return NameWithSuffix(specimen, " as found (" + MethodName(method) + ", no correction)");
}

std::string FormatUncorrectedCaption(const std::string& specimen, int method)
{
    return specimen + " as found: no correction (" + MethodName(method) + ")";
}

std::string FormatEarlierRetrodeformationCaption(const std::string& caption)
{
    return caption + " (earlier run)";
}

std::string FormatRetrodeformationEnd(int method, bool cancelled)
{
    return "Retrodeformation (" + MethodName(method) + ")" +
           (cancelled ? " cancelled: pane C is as it was." : " failed: pane C is as it was.");
}

std::string FormatRetrodeformationStatus(int method, bool warned, double before, double after)
{
    std::string text = MethodName(method) + (warned ? ", with a warning: " : " done: ") + "asymmetry " +
                       FormatFigure(before) + " as found, " + FormatFigure(after) + " after.";
    // The method's name opens the sentence here, so its first letter is raised. The cast to
    // unsigned char is needed because toupper is undefined for negative values other than EOF,
    // which bytes beyond ASCII can be where char is signed.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string FormatNoCorrectionEnd(int method)
{
    return "No correction needed (" + MethodName(method) + "): the chosen pairs are mirror images.";
}

std::string FormatNoCorrectionMessage(const std::string& specimen)
{
    return "No correction needed: the chosen pairs of " + specimen +
           " are already mirror images of each other, so they show no distortion to undo. Pane C shows " +
           specimen +
           " as found.\n\nA compaction along the normal of the midline plane, or along a direction within "
           "that plane, leaves a specimen symmetric: no choice of pairs can show one.";
}

std::string FormatAnswerShown(const std::string& answer, bool oneOfMany, bool symmetric)
{
    return std::string(oneOfMany ? "Of the many" : "Of the two") +
           (symmetric ? " answers that restore the symmetry"
                      : " answers that fit the chosen pairs equally well") +
           ", pane C shows " + answer + ".";
}

std::string FormatAsymmetrySentence(double before, double after)
{
    std::string text = DescribePairAsymmetry(before, after) + ".";
    // Replaces the first character whatever it is, so the sentence reads right only while
    // DescribePairAsymmetry starts with a word in "t".
    text[0] = 'T';
    return text;
}

std::string FormatRetrodeformationMessage(const CRetrodeformationOutcome& outcome, int method,
                                          const std::string& specimen)
{
    // The order of the tests matters: a failure hides all other results, and an outcome without
    // correction returns before the method or a cancel is looked at.
    if (outcome.failed)
        return outcome.message;
    const bool warned = !outcome.warning.empty();
    if (outcome.noCorrection)
        return FormatNoCorrectionMessage(specimen) + (warned ? "\n\n" + outcome.warning : "");
    std::string text;
    // The simplex search has a result to show in any case; the other methods stay silent unless
    // there is a warning, and the empty string then means that there is nothing to tell.
    if (method == kRetroSimplexSearch)
        // Shown after a cancel too, with the best values found so far.
        text = FormatMotaniResult(outcome.motani);
    else if (!warned)
        return {};
    if (warned)
        text += (text.empty() ? "" : "\n") + outcome.warning;
    // A cancelled run ends here, without the sentence comparing asymmetry before and after.
    if (outcome.cancelled)
        return text;
    // Line ends left by the result or the warning are dropped, so that exactly one blank line
    // precedes the asymmetry sentence.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text + "\n\n" + FormatAsymmetrySentence(outcome.asymmetryBefore, outcome.asymmetryAfter);
}
