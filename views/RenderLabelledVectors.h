#pragma once

#include <cstdint>
#include <vector>

struct CLabelledVector;
class CTextureFont;

// How a label's text meets the picture drawn before it.
enum class ELabelSight : std::uint8_t
{
    DepthTested, // covered where nearer drawing lies in front of it, as the arrows are
    Whole,       // drawn over the picture whatever lies in front of it
    Hidden,      // not drawn (the arrow still is)
};

// Draws a list of labelled vectors: first every arrow (lit, in its colour, x x size x 0.5 wide, wire frame
// when asked), then the labels (the text of a label on an arrow that would overlap the text of an earlier
// one on the screen is left out, its arrow still drawn): the opaque ones (text alpha within 1e-7 of 1) in
// list order, then the translucent ones from the farthest to the nearest to the eye (equal distances in list
// order), each at its own opacity. Needs a current GL context in model-view matrix mode; state and matrices
// are restored. In: labels - the vectors; sizeFactor - x, scales labels and arrows; font - the label font;
//     wireframe - arrows drawn as lines; sight - of each label, in list order; labels past its end are
//     depth-tested.
void RenderLabelledVectors(const std::vector<CLabelledVector>& labels, float sizeFactor, CTextureFont& font,
                           bool wireframe, const std::vector<ELabelSight>& sight = {});
