/*
 * Turns the counts of an orientation outcome into sentences for the user: one says how many
 * triangles were turned, the other why the inside cannot be told and what to change. Both
 * functions only read the outcome and return an empty string when there is nothing to say, so a
 * caller can test the result for emptiness.
 */
#include "toolbox/OrientationWords.h"

#include "toolbox/OrientTriangles.h"

std::string OrientationNote(const CTriangleOrientation& outcome, const std::string& name,
                            const std::string& when)
{
    // Loose flakes faced against no surface of their own: their turns are not said.
    const int turned = outcome.turned - outcome.turnedLoose;
    // Loose flakes leave both counts, so "all" is judged on the surface alone: 95 turned of 100,
    // with 5 turned among 10 loose, gives 90 of 90.
    const int triangles = outcome.triangles - outcome.loose;
    const std::string scan = "The scan \"" + name + "\" was turned " + when + ": ";
    if (turned > 0 && turned == triangles)
        return scan + "all " + std::to_string(triangles) +
               (outcome.loose > 0 ? " triangles of its surface" : " of its triangles") +
               " faced inward (it was inside out); they now face outward.";
    if (turned > 0)
        return scan + std::to_string(turned) + " of its " + std::to_string(triangles) +
               (outcome.loose > 0 ? " surface triangles" : " triangles") +
               " faced inward; they now face outward like the rest.";
    return {};
}

std::string OrientationRefusal(const CTriangleOrientation& outcome, const std::string& name,
                               const std::string& again)
{
    if (!outcome.Undecided())
        return {};
    // A scan without rim edges gets no clause here, and the sentence runs straight on to "has".
    const std::string open = outcome.rimEdges > 0
                                 ? "is open (" + std::to_string(outcome.rimEdges) + " edges on its rims) and "
                                 : "";
    return "The scan \"" + name + "\" " + open + "has " + std::to_string(outcome.mixedOpen) + " of its " +
           std::to_string(outcome.triangles) + " triangles facing both ways (" +
           std::to_string(outcome.mixedAgainst) +
           " face against their neighbours) where lines cast from outside reach both their sides alike, so "
           "which side is their inside cannot be told. Make its triangles face one way or close its holes "
           "in the program that made the scan, or leave the scan out, and " +
           again + " again.";
}
