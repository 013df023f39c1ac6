// The primitive labels of a mesh pane: the shared label drawing with the mesh panes' units and rule.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/CollectPrimitiveLabels.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"

void CMeshDataRegistrationWindow::DrawPrimitiveLabels(std::vector<CLabelledVector>& labels)
{
    if (HasSpecimen())
        DrawPrimitiveLabelSet(LandmarkSetDrawing(),
                              CPrimitiveLabelRule::ForMeshPane(GetDisplayFlags(), GetGlyphSize()),
                              GetLabelFont(), labels);
}
