#pragma once

struct CLabelledVector;
class CTextureFont;

// Draws the label of a labelled vector with the font, between the font's Begin and End: in the text colour,
// anchored at the position (moved back by a tenth of the direction when the arrow is drawn), running away
// from the arrow, turned about its own line towards the eye and mirrored when seen from behind, at a height
// of label.size x sizeFactor; a label without arrow is raised where that would show it less than 12 pixels
// high. Needs a current GL context in model-view matrix mode; the matrix is restored.
void DrawVectorLabel(const CLabelledVector& label, float sizeFactor, const CTextureFont& font);
