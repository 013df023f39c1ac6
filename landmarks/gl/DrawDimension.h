#pragma once

#include "toolbox/CLabelledVector.h"

#include "landmarks/CLandmarkPoint.h"

#include <vector>

class CDimension;

// Draws a dimension of a landmark set in the current GL context (ComputeDimensionLayout): extension lines,
// black under yellow when highlighted, two arrows, and appends its length label (no arrow) to labels: black,
// dark yellow when highlighted, never fainter than kLegibleTextAlpha.
// Draws nothing and adds no label unless both point indices lie within points.
// In:  centre - of the shown data; glyphSize - the pane's; viewDependent - fade out when seen edge-on (the
//      eye is taken from the current model-view matrix); labelScale, calibration, units - of the label.
void DrawDimension(const CDimension& dimension, const std::vector<CLandmarkPoint>& points,
                   const Toolbox::CPoint<float>& centre, float glyphSize, bool highlighted,
                   std::vector<CLabelledVector>& labels, bool viewDependent, float labelScale,
                   float calibration, int units);
