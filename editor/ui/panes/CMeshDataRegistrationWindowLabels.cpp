// The primitive labels of a mesh pane: the shared label drawing with the mesh panes' units and rule.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/CollectBasePlaneCornerLabels.h"
#include "editor/CollectPrimitiveLabels.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"

void CMeshDataRegistrationWindow::DrawPrimitiveLabels(std::vector<CLabelledVector>& labels)
{
    if (!HasSpecimen())
        return;
    // While the base plane is defined its corners carry their numbers, which show its first axis.
    if (IsDefiningBasePlane())
        CollectBasePlaneCornerLabels(m_meshData->GetLandmarks().GetBasePlane().GetCorners(), GetGlyphSize(),
                                     labels);
    DrawPrimitiveLabelSet(LandmarkSetDrawing(),
                          CPrimitiveLabelRule::ForMeshPane(GetDisplayFlags(), GetGlyphSize()), GetLabelFont(),
                          labels);
}
