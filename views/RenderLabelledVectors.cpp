/*
 * Draws the arrows of a label list and then their texts. Between the two passes one sight per
 * label is settled, with overlapping texts hidden, and the draw order is found from the eye.
 * Opaque texts share one Begin and End of the font, while translucent ones get a pair each. The
 * lists of sights, boxes and flags run parallel to the labels, so an index means the same label
 * throughout.
 */
#include "views/RenderLabelledVectors.h"

#include "toolbox/CLabelledVector.h"
#include "views/CTextureFont.h"
#include "views/DrawVectorLabel.h"
#include "views/OrderLabelledVectors.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/FindOverlappingLabels.h"
#include "toolbox/GeometryUtilities.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>
#include <optional>

namespace
{

// Saving all attributes confines the polygon mode, lighting and material changes to this pass, so
// wire frame does not reach the texts.
void DrawArrows(const std::vector<CLabelledVector>& labels, float sizeFactor, bool wireframe)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    glEnable(GL_LIGHTING);
    for (const CLabelledVector& label : labels)
    {
        if (!label.drawArrow)
            continue;
        SetMaterial(label.arrowColour[0], label.arrowColour[1], label.arrowColour[2], label.arrowAlpha, 0.2f,
                    50.0f);
        // Factor 0.5 and size 4 give a width of 0.5 x 4 x 0.5 = 1.
        const float width = sizeFactor * label.size * 0.5f;
        glPushMatrix();
        glTranslated(label.position.x, label.position.y, label.position.z);
        Toolbox::DrawArrow(label.direction, width);
        glPopMatrix();
    }
    glPopAttrib();
}

// Reads the matrices in force at the call, so the view must already be set; one call serves all
// labels of a draw.
Toolbox::CPoint<float> CurrentEye()
{
    CMatrix4x4 modelView;
    CMatrix4x4 projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    Toolbox::CPoint<float> eye;
    TransformPointByMatrices(modelView, projection, eye);
    return eye;
}

// The label's text as its sight asks, between the font's Begin and End.
void DrawLabelText(const CLabelledVector& label, ELabelSight sight, float sizeFactor,
                   const CTextureFont& font)
{
    if (sight == ELabelSight::Hidden)
        return;
    // Brings the depth test back after each label, so a Whole label does not change how the
    // DepthTested ones after it are drawn.
    glPushAttrib(GL_ENABLE_BIT);
    if (sight == ELabelSight::Whole)
        glDisable(GL_DEPTH_TEST);
    DrawVectorLabel(label, sizeFactor, font);
    glPopAttrib();
}

// The sight of every label, with the text of each label that would overlap the text of an earlier shown
// one Hidden: labels crowded on the screen (the points of a patch seen from afar) are not drawn over each
// other into one blot; they show once the view is close enough to read them apart.
std::vector<ELabelSight> SightWithoutOverlaps(const std::vector<CLabelledVector>& labels,
                                              const std::vector<ELabelSight>& sight, float sizeFactor,
                                              const CTextureFont& font)
{
    std::vector<ELabelSight> result(labels.size(), ELabelSight::DepthTested);
    // Copies no more than both lists hold: one sight for three labels leaves the last two
    // DepthTested, and surplus sights are ignored.
    std::copy_n(sight.begin(), std::min(sight.size(), labels.size()), result.begin());
    // A Hidden label keeps an empty slot here, so that the results below still match the labels by
    // index.
    std::vector<std::optional<CScreenRect>> boxes(labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        CScreenRect rect;
        if (result[i] != ELabelSight::Hidden && FindVectorLabelBox(labels[i], sizeFactor, font, rect))
            boxes[i] = rect;
    }
    const std::vector<bool> leftOut = FindOverlappingLabels(boxes);
    for (std::size_t i = 0; i < labels.size(); ++i)
        if (leftOut[i])
            result[i] = ELabelSight::Hidden;
    return result;
}

} // namespace

void RenderLabelledVectors(const std::vector<CLabelledVector>& labels, float sizeFactor, CTextureFont& font,
                           bool wireframe, const std::vector<ELabelSight>& sight)
{
    DrawArrows(labels, sizeFactor, wireframe);

    const std::vector<ELabelSight> shown = SightWithoutOverlaps(labels, sight, sizeFactor, font);
    auto sightOf = [&shown](int index) { return shown[static_cast<std::size_t>(index)]; };
    const CLabelDrawingOrder order = OrderLabelledVectors(labels, CurrentEye());
    font.Begin(1.0f);
    for (int index : order.opaque)
        DrawLabelText(labels[index], sightOf(index), sizeFactor, font);
    font.End();
    for (int index : order.translucent)
    {
        if (sightOf(index) == ELabelSight::Hidden)
            continue;
        // Begin takes the opacity, so each translucent label needs its own pair.
        font.Begin(labels[index].textAlpha);
        DrawLabelText(labels[index], sightOf(index), sizeFactor, font);
        font.End();
    }
}
