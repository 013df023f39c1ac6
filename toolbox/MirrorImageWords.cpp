#include "toolbox/MirrorImageWords.h"

#include "toolbox/MeasureMirrorFit.h"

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

} // namespace

std::string MirrorImageRefusal(const CMirrorFit& fit, const std::string& name, const std::string& reference,
                               const std::string& referenceName, const std::string& again)
{
    if (!fit.IsMirrorImage())
        return {};
    return "\"" + name + "\" is a mirror image of the " + reference + " \"" + referenceName +
           "\": after the best turn its landmark points lie " + Percent(fit.direct, fit.atlasSize) +
           " of the " + reference + "'s landmark spread from the " + reference +
           "'s (root mean square), and " + Percent(fit.mirrored, fit.atlasSize) +
           " when mirrored (x to -x). Mirror it back with its landmarks (in the project: load it into pane "
           "A, "
           "choose Reflect > A in the project tree's menu and keep the mirror image pane C shows with Import "
           "from C > Blue surface), or leave it out, and " +
           again + " again.";
}
