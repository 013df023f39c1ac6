#pragma once

#include <vector>

// Four lists of primitive indices: single points, curves, patches, flexible patches. Restricts exports
// and pairings to the listed primitives.
class CPrimitiveSelection
{
public:
    std::vector<int> singlePoints;
    std::vector<int> curves;
    std::vector<int> patches;
    std::vector<int> flexiblePatches;

    // Empties the four lists.
    void Clear()
    {
        singlePoints.clear();
        curves.clear();
        patches.clear();
        flexiblePatches.clear();
    }
};
