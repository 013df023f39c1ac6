#pragma once

#include "toolbox/CRay.h"

// Draws the arrow glyph of a vector (Toolbox::DrawArrow) standing at a position: the model-view matrix is
// pushed, translated to at.origin and popped again. Needs a current GL context in model-view mode.
// In: at - the position and the vector (its length is the arrow's); width - the shaft's width.
void DrawArrowAt(const Toolbox::CRay<float>& at, float width);
