#pragma once

// A landmark data stream of any version spelled out byte by byte, with every count and a few values
// adjustable so that tests can damage them.

#include "LandmarkTestSupport.h"

namespace LandmarkTest
{

struct StreamSpec
{
    unsigned version = 534;
    bool bigEndian = false;
    // Stored counts; the records written are always the ones described in BuildStream.
    int pointCount = 2;
    int singleCount = 1;
    int curveCount = 1;
    int patchCount = 1;
    int flexCount = 1;
    int dimensionCount = 1;
    int correspondenceCount = 1;
    int singlePairCount = 1;
    int curvePairCount = 1;
    int patchPairCount = 1;
    int groupCount = 1;
    int flexColumns = 3;
    int flexRows = 3;
    int flexSectionCount = 1;
    int flexPairCount = 1;
    unsigned groupNameLength = 1;
    // Values.
    float pointX = 1.0f;
    int curveMiddle = 1;
    int flexFirstCell = 0;
    int flexSecondCell = 1;
    int basePlaneCorner2 = -1;
    // Atlas section (from version 532).
    bool atlas = false;
    int placedCount = 1;
    int floatingCount = 1;
    int placedAtlasPoint = 0;
    int placedOwnPoint = 0;
    unsigned nestedVersion = 534;
    bool nestedAtlas = false;
};

// The stream: revision 42; two points (x = pointX and 2, flags selected, missing on the second, missing
// symmetry); a single point on 0 (header name "n", selected, group 7, auto-apply); a curve (0, curveMiddle,
// 0) with 50 semi-landmarks and mode 2; a patch of indices 0 and 1 with densities 2 and 40 and mode 3; a
// flexible patch of flexColumns x flexRows cells holding 1 (the first two flexFirstCell and
// flexSecondCell) with the first cell
// set; a dimension (0, 1) of 2.5 inches; a correspondence "a.ply" -> "b.ply" with one pair of each kind;
// group 7 "G"; a base plane (0, 1, basePlaneCorner2, -1); the atlas section; the flexible-patch pair
// section with the pair (0, 5). Every field only where the version has it.
std::vector<unsigned char> BuildStream(const StreamSpec& spec);

} // namespace LandmarkTest
