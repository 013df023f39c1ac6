// The primitive labels of a pane drawn in the current GL context.
#include "editor/CollectPrimitiveLabels.h"
#include "editor/DisplayFlags.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"
#include "toolbox/gl/FindPointsInSight.h"
#include "views/RenderLabelledVectors.h"

#include <GL/gl.h>

namespace
{
// The glyphs drawn at a landmark point (boxes, cylinders, discs) reach about one glyph size from it, and
// the axes' arrows crossing in front of it are as thin: the point is in sight past them within this
// many glyph sizes.
constexpr float kSightReach = 2.0f;
} // namespace

std::vector<ELabelSight> LabelSightOf(const std::vector<Toolbox::CPoint<float>>& anchors, float glyphSize,
                                      std::size_t first)
{
    std::vector<ELabelSight> sight(first, ELabelSight::DepthTested);
    for (const bool inSight : FindPointsInSight(anchors, kSightReach * glyphSize))
        sight.push_back(inSight ? ELabelSight::Whole : ELabelSight::Hidden);
    return sight;
}

void DrawPrimitiveLabelSet(const CLandmarkSetDrawing& drawing, const CPrimitiveLabelRule& rule,
                           CTextureFont& font, std::vector<CLabelledVector>& labels)
{
    std::vector<CLabelledVector> shortLabels;
    CPrimitiveLabelAnchors anchors;
    const std::size_t earlier = labels.size();
    CollectPrimitiveLabels(drawing.data, rule, shortLabels, labels, &anchors);
    // A label shows whole exactly when its landmark point is in sight: the surface, the box and the axes
    // around the point do not cut its letters, and the label of a point behind the surface stays hidden.
    // Decided before any label arrow is drawn, so that no arrow hides a point.
    const std::vector<ELabelSight> shortSight = LabelSightOf(anchors.shortLabels, drawing.glyphSize);
    const std::vector<ELabelSight> namedSight = LabelSightOf(anchors.named, drawing.glyphSize, earlier);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool wire = (drawing.flags & DisplayFlags::kWire) != 0;
    if (!shortLabels.empty())
        RenderLabelledVectors(shortLabels, rule.shortUnit, font, wire, shortSight);
    if (!labels.empty())
        RenderLabelledVectors(labels, rule.nameUnit, font, wire, namedSight);
    glPopAttrib();
}
