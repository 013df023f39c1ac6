#pragma once

#include <string>

struct CTriangleOrientation;

// The words every command says of a scan's orientation (OrientClosedParts's outcome), so that the species
// average, the exports, the transfers, the blends and the trees say the same thing of the same scan.

// Which of the scan's triangles were turned to face outward; empty when none were. name is shown in double
// quotes; when says at what point, e.g. "before averaging".
std::string OrientationNote(const CTriangleOrientation& outcome, const std::string& name,
                            const std::string& when);

// Why the scan's inside cannot be told (the figures of the parts no rule decides) and what to change; empty
// unless outcome.Undecided(). again names the command to run once the scan is mended, e.g. "average".
std::string OrientationRefusal(const CTriangleOrientation& outcome, const std::string& name,
                               const std::string& again);
