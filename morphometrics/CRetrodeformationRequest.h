#pragma once

#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/MathMatrixBase.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The retrodeformation methods, by the codes the pairs dialog sends; any other code runs the closed form.
enum ERetrodeformationMethod : std::int32_t
{
    kRetroSimplexSearch = 0,
    kRetroClosedForm = 1,
    kRetroSingleAxis = 2,
};

// The method as the closing words name it: "Motani method", "closed form" or "single axis".
inline std::string RetrodeformationMethodName(int method)
{
    switch (method)
    {
    case kRetroSimplexSearch:
        return "Motani method";
    case kRetroClosedForm:
        return "closed form";
    case kRetroSingleAxis:
        return "single axis";
    default:
        return "unknown method";
    }
}

// Everything one retrodeformation reads, as plain values copied when the request starts: the worker never
// looks at the view or its panes.
struct CRetrodeformationRequest
{
    // Whether the pairs come from pane A (else from pane B).
    bool fromPaneA = false;
    // The chosen pane mesh's middle vertex, 3 x 1.
    MathMatrixBase<float> centre = MathMatrixBase<float>(3, 1);
    // Two points per chosen dimension: points 2k and 2k + 1 are the end points of dimension k.
    CSimplePointSet points;
    // The dimension index of each pair, in pair order, for the words that name a pair; may be empty.
    std::vector<int> dimensions;
    // Progress and cancelling of the simplex search.
    CProgressManager progress;
    // Search bounds: minimum I, maximum I, minimum J, maximum J, minimum K, maximum K (degrees), minimum A,
    // maximum A, minimum B, maximum B (percent).
    std::array<std::int32_t, 10> bounds = {0, 180, -90, 90, 0, 0, 121, 121, 100, 100};
    // The middle vertex: position x, y, z, then its normal x, y, z.
    std::array<float, 6> centreVertex{};
    std::int32_t method = kRetroSingleAxis;
};
