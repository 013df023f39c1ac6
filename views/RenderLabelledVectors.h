#pragma once

#include <vector>

struct CLabelledVector;
class CTextureFont;

// Draws a list of labelled vectors: first every arrow (lit, in its colour, x x size x 0.5 wide, wire frame
// when asked), then the labels: the opaque ones (text alpha within 1e-7 of 1) in list order, then the
// translucent ones from the farthest to the nearest to the eye (equal distances in list order), each at
// its own opacity. Needs a current GL context in model-view matrix mode; state and matrices are restored.
// In: labels - the vectors; sizeFactor - x, scales labels and arrows; font - the label font;
//     wireframe - arrows drawn as lines.
void RenderLabelledVectors(const std::vector<CLabelledVector>& labels, float sizeFactor, CTextureFont& font,
                           bool wireframe);
