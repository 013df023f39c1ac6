#include "toolbox/OrientationWords.h"

#include "toolbox/OrientTriangles.h"

std::string OrientationNote(const CTriangleOrientation& outcome, const std::string& name,
                            const std::string& when)
{
    const std::string scan = "The scan \"" + name + "\" was turned " + when + ": ";
    if (outcome.turned > 0 && outcome.turned == outcome.triangles)
        return scan + "all " + std::to_string(outcome.triangles) +
               " of its triangles faced inward (it was inside out); they now face outward.";
    if (outcome.turned > 0)
        return scan + std::to_string(outcome.turned) + " of its " + std::to_string(outcome.triangles) +
               " triangles faced inward; they now face outward like the rest.";
    return {};
}

std::string OrientationRefusal(const CTriangleOrientation& outcome, const std::string& name,
                               const std::string& again)
{
    if (!outcome.Undecided())
        return {};
    const std::string open = outcome.rimEdges > 0
                                 ? "is open (" + std::to_string(outcome.rimEdges) + " edges on its rims) and "
                                 : "";
    return "The scan \"" + name + "\" " + open + "has " + std::to_string(outcome.mixedOpen) + " of its " +
           std::to_string(outcome.triangles) + " triangles facing both ways (" +
           std::to_string(outcome.mixedAgainst) +
           " face against their neighbours) where lines cast from outside reach both their sides alike, so "
           "which side is their inside cannot be told. Turn its triangles to face one way, or close its "
           "holes, "
           "and " +
           again + " again.";
}
