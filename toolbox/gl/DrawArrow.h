#pragma once

#include "toolbox/CVector.h"

namespace Toolbox
{

// Draws a solid, lit arrow from the current origin to the tip of vector: a shaft of square section `width`
// across over the first 0.85 of the length (open at its base), then a four-sided pyramid head 2 * width
// across at its base. The caller sets colour and material; lighting is switched on and two-sided lighting
// off for the arrow only. Matrix and attributes are restored. Needs a current GL context in model-view
// matrix mode.
void DrawArrow(const CVector<float>& vector, float width);

} // namespace Toolbox
