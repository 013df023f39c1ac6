#pragma once

struct CLabelledVector;
struct CScreenRect;
class CTextureFont;

// Draws the label of a labelled vector with the font, between the font's Begin and End, in the text colour
// at the opacity the font was begun with (RenderLabelledVectors begins it at the label's text alpha),
// at a height of label.size x sizeFactor, raised where that would show it less than 12 pixels high.
// With the arrow drawn: upright text facing the eye beside the arrow's free end (the position moved back by
// a tenth of the direction), on the side away from the arrow (PlaceLabelBesideArrow), brought towards the
// eye by the text's extent so that the surface beside the arrow does not cover it; it reads whichever way
// the arrow points. Without: at the position, running along -direction, turned about its own
// line towards the eye and mirrored when seen from behind. Needs a current GL context in model-view matrix
// mode; the matrix is restored.
void DrawVectorLabel(const CLabelledVector& label, float sizeFactor, const CTextureFont& font);

// The rectangle in window pixels that DrawVectorLabel fills with the text of a label drawn with its arrow
// (text facing the eye), under the current matrices and viewport.
// Returns false, rect untouched, for a label without an arrow, one whose anchor lies at or behind the eye,
// or a font without an "M".
bool FindVectorLabelBox(const CLabelledVector& label, float sizeFactor, const CTextureFont& font,
                        CScreenRect& rect);
