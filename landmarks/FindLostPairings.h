#pragma once

#include <string>
#include <vector>

class CLandmarkData;

// A pair one specimen's landmarks held and holds no more: its primitive ("s3") with the partner's ("s1").
struct CLostPairing
{
    std::string partner; // the partner's name, as the correspondence names it
    std::string label;
    std::string partnerLabel;
};

// The pairs of had's correspondences that now's correspondence of the same names does not hold (no pair of
// the same kind joins the same two primitives), in had's order: correspondence, then single points,
// curves, patches, flexible patches.
std::vector<CLostPairing> FindLostPairings(const CLandmarkData& had, const CLandmarkData& now);
