#include "toolbox/MirrorImageWords.h"

#include "toolbox/MeasureMirrorFit.h"

#include <cmath>
#include <cstdio>

namespace
{

// value as a percentage of whole, to two significant digits: "5.8%".
std::string Percent(float value, float whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g%%", 100 * value / whole);
    return text;
}

// Where the specimen's landmarks were brought to the reference's size before the fits, by how much: " (its
// landmarks brought to the atlas's size first: they spread 0.7 times as far)"; empty at about its size.
std::string SizeWords(const CMirrorFit& fit, const std::string& reference)
{
    if (!(std::abs(fit.sizeRatio - 1) > 0.02f))
        return {};
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.3g", fit.sizeRatio);
    return " (its landmarks brought to the " + reference + "'s size first: they spread " + ratio +
           " times as far)";
}

} // namespace

std::string MirrorImageRefusal(const CMirrorFit& fit, const std::string& name, const std::string& reference,
                               const std::string& referenceName, const std::string& again, bool paired)
{
    if (!fit.IsMirrorImage())
        return {};
    // Import from C pairs the stored copy as the specimen it was reflected from is.
    const std::string pairing = paired ? " paired with the " + reference + " as \"" + name + "\" is" : "";
    return "\"" + name + "\" is a mirror image of the " + reference + " \"" + referenceName +
           "\": after the best turn its landmark points lie " + Percent(fit.direct, fit.atlasSize) +
           " of the " + reference + "'s landmark spread from the " + reference +
           "'s (root mean square), and " + Percent(fit.mirrored, fit.atlasSize) +
           " when mirrored (x to -x)" + SizeWords(fit, reference) +
           ". Mirror it back with its landmarks, or leave it out, and " + again +
           " again. To mirror it in the project: choose \"" + name +
           "\" in the project tree, then Project > Load into A and Project > Reflect > A (both are in the "
           "project tree's right-click menu too); if Reflect asks whether to fix the reflected primitives, "
           "answer No, so that every landmark keeps its label; keep the mirror image pane C shows with "
           "Project > Import from C > Blue surface, which stores it as a new specimen (\"Model\" and a number)" +
           pairing + "; " + again + " with the new specimen in place of \"" + name + "\".";
}
