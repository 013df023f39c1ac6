#pragma once

#include "toolbox/CPoint.h"

class CHornAlignment;
class CLandmarkData;

// What CLandmarkData::CombineFrom blends: two landmark sets at the morph position t (0 gives A's
// positions, 1 gives B's), each first scaled about its centre (when its scale is not 1) and then moved by
// its fitted rigid alignment (none: not moved). The sets and alignments are borrowed for the call.
struct CLandmarkCombineInput
{
    const CLandmarkData* setA = nullptr;
    const CLandmarkData* setB = nullptr;
    float t = 0;
    const CHornAlignment* alignmentA = nullptr;
    const CHornAlignment* alignmentB = nullptr;
    float scaleA = 1;
    Toolbox::CPoint<float> centreA;
    float scaleB = 1;
    Toolbox::CPoint<float> centreB;
};
