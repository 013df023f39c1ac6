#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif

#include "editor/ui/panes/CMeshPaneLandmarks.h"

#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

// Placeholder until the mesh pane keeps its highlight record.
void CMeshPaneLandmarks::ClearHighlight()
{
}
void CMeshPaneLandmarks::HighlightSinglePoint(int)
{
}
void CMeshPaneLandmarks::HighlightCurve(int, bool)
{
}
void CMeshPaneLandmarks::HighlightPatch(int, bool, int)
{
}
void CMeshPaneLandmarks::HighlightFlexiblePatch(int)
{
}
void CMeshPaneLandmarks::SetHighlightedDimensions(const std::vector<int>&)
{
}
void CMeshPaneLandmarks::SetHighlightedPointLists(const std::vector<int>&, const std::vector<int>&,
                                                  const std::vector<int>&)
{
}
void CMeshPaneLandmarks::SetBasePlaneHighlight(bool)
{
}
int CMeshPaneLandmarks::GetHighlightedSinglePoint() const
{
    return -1;
}
int CMeshPaneLandmarks::GetHighlightedCurve(bool&) const
{
    return -1;
}
int CMeshPaneLandmarks::GetHighlightedPatch(bool&, int&) const
{
    return -1;
}
int CMeshPaneLandmarks::GetHighlightedFlexiblePatch() const
{
    return -1;
}
void CMeshPaneLandmarks::PairPrimitives(int, int, int, bool, int)
{
}
void CMeshPaneLandmarks::UnpairPrimitives(int, int, int)
{
}
void CMeshPaneLandmarks::DeletePrimitive(int, int)
{
}
void CMeshPaneLandmarks::NotifyLandmarksChanged()
{
}
void CMeshPaneLandmarks::NotifyPrimitivesChanged()
{
}
