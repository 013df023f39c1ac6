// The primitive labels of a pane drawn in the current GL context.
#include "editor/CollectPrimitiveLabels.h"
#include "editor/DisplayFlags.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"
#include "views/RenderLabelledVectors.h"

#include <GL/gl.h>

void DrawPrimitiveLabelSet(const CLandmarkSetDrawing& drawing, const CPrimitiveLabelRule& rule,
                           CTextureFont& font, std::vector<CLabelledVector>& labels)
{
    std::vector<CLabelledVector> shortLabels;
    CollectPrimitiveLabels(drawing.data, rule, shortLabels, labels);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    const bool wire = (drawing.flags & DisplayFlags::kWire) != 0;
    if (!shortLabels.empty())
        RenderLabelledVectors(shortLabels, rule.shortUnit, font, wire);
    if (!labels.empty())
        RenderLabelledVectors(labels, rule.nameUnit, font, wire);
    glPopAttrib();
}
