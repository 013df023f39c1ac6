// Pane C's landmark set: the shared landmark drawing of the panes without highlight record or edit mode,
// and the primitive labels with pane C's units.
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "views/CTextureFont.h"
#include "editor/CollectPrimitiveLabels.h"
#include "editor/ui/panes/LandmarkSetDrawing.h"

CLandmarkSetDrawing CPointSetRegistrationWindow::LandmarkSetDrawing()
{
    // A tree shape shown has its own points: the pane's landmark set is not drawn beside it.
    CLandmarkData& shown = m_content.GetKind() == CPaneCContent::EKind::Tree ? m_noLandmarks : m_landmarks;
    return CLandmarkSetDrawing{shown, GetDisplayFlags(), GetGlyphSize()};
}

void CPointSetRegistrationWindow::DrawKnots()
{
    DrawLandmarkBoxes(LandmarkSetDrawing());
}

void CPointSetRegistrationWindow::DrawSinglePoints()
{
    DrawSinglePointCylinders(LandmarkSetDrawing());
}

void CPointSetRegistrationWindow::DrawCurvesAndPatches()
{
    DrawLandmarkCurvesAndPatches(LandmarkSetDrawing());
}

void CPointSetRegistrationWindow::DrawNormals()
{
    DrawLandmarkNormals(LandmarkSetDrawing());
}

void CPointSetRegistrationWindow::DrawDimensions(std::vector<CLabelledVector>& labels)
{
    const CExtent& e = GetBounds();
    const Toolbox::CPoint<float> centre((e[0] + e[1]) / 2, (e[2] + e[3]) / 2, (e[4] + e[5]) / 2);
    DrawLandmarkDimensions(LandmarkSetDrawing(), centre, labels);
}

void CPointSetRegistrationWindow::DrawPrimitiveLabels(std::vector<CLabelledVector>& labels)
{
    if (!m_labelFont)
        m_labelFont = std::make_unique<CTextureFont>();
    DrawPrimitiveLabelSet(LandmarkSetDrawing(), CPrimitiveLabelRule::ForPaneC(GetGlyphSize()), *m_labelFont,
                          labels);
}
