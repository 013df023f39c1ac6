#pragma once

// The parameters of one running transfer that its passes share: the weights the matching passes store
// in their match records and the smoothing scale of the textured fit. All 0 until the engine sets them.
struct TransferParameters
{
    float matchOrientationWeight = 0;
    float matchPositionWeight = 0;
    float landmarkOrientationWeight = 0;
    float landmarkPositionWeight = 0;
    // The share of the way from a vertex to its target that the fit asks for (1, then 0.75).
    float smoothingScale = 0;
};
