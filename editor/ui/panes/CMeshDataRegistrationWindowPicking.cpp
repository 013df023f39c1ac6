// Picking in the mesh panes and the mouse and keyboard editing of landmarks. Every edit needs Shift;
// without it the mouse belongs to the trackball.
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/BasePlaneToolWords.h"
#include "views/CApplicationServices.h"
#include "views/CApplicationSettings.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/CMeshSearch.h"

#include <GL/gl.h>

#include <algorithm>
#include <string>

namespace
{
// Without application services the answer is false, so SetPoint in ShiftDrag is then told not to
// refine.
bool AutoApplyRefine()
{
    const auto* app = CApplicationServices::Get();
    return app != nullptr && app->GetSettings().Get().autoApplyRefine;
}
} // namespace

// The three arrays are filled only when the result is true, so callers must stop on false. OpenGL
// answers these queries for the context that is current on the calling thread, which is why the
// lock and MakeCurrent come first. Once the lock is held, both outcomes run through ReleaseCurrent
// and UnlockContext; a return placed between them would leave the context locked.
bool CMeshDataRegistrationWindow::ReadMatrices(double* modelView, double* projection, int* viewport)
{
    if (!LockContext())
        return false;
    const bool current = m_context.MakeCurrent();
    if (current)
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
    }
    m_context.ReleaseCurrent();
    UnlockContext();
    return current;
}

namespace
{
// The ray of a client pixel and the surface hit of the search, if any.
struct CPixelRay
{
    bool hit = false;
    // Separate from hit: a ray that passes beside the mesh can still meet a landmark, a corner or
    // a plane staff.
    bool hasRay = false;
    CLandmarkPoint record;
    int triangle = -1;
    float t = 0.0f;
};

// Mouse y counts down from the top and OpenGL window y counts up from the bottom, so y is flipped:
// in a pane 600 pixels high, mouse y 10 becomes 590.
CPixelRay CastPixel(const CMeshSearch& search, int x, int y, int height,
                    const std::array<double, 16>& modelView, const std::array<double, 16>& projection,
                    const std::array<int32_t, 4>& viewport)
{
    CPixelRay result;
    // The direction starts as zero and serves as the marker for no ray: if the search leaves it at
    // zero, hasRay below comes out false.
    Toolbox::CRay<float> ray(Toolbox::CPoint<float>(0, 0, 0), Toolbox::CVector<float>(0, 0, 0));
    result.hit =
        search.PickAtPixel(x, height - y, CMatrix4x4(modelView), CMatrix4x4(projection), viewport,
                           result.record.position, &ray, &result.record.normal, &result.triangle, &result.t);
    result.record.rayOrigin = ray.origin;
    result.record.rayDirection = ray.direction;
    result.hasRay = ray.direction.x != 0.0f || ray.direction.y != 0.0f || ray.direction.z != 0.0f;
    return result;
}
} // namespace

// Candidates are tried in a fixed order: base plane corner if asked for, then landmark, then
// surface. On false the click is left as the caller passed it. A true result also tells the caller
// that m_meshData is set and the search is ready, and ShiftClick relies on that when it
// dereferences the mesh data.
bool CMeshDataRegistrationWindow::PickAt(int x, int y, CPaneClick& click, bool pointsOnly, bool corners,
                                         bool lowRes)
{
    // This runs before any early return, so even a pick that finds nothing leaves the trackball
    // suspended until a button release resumes it.
    GetTrackball().Suspend();
    if (m_meshData == nullptr || m_loading || m_searchPending)
        return false;
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    std::array<int32_t, 4> viewport{};
    if (!ReadMatrices(modelView.data(), projection.data(), viewport.data()))
        return false;
    // With the low-resolution search, the triangle index in the click counts the triangles of that
    // mesh, not those of the full one.
    const CMeshSearch& search =
        lowRes && m_meshData->HasLowResMesh() ? m_meshData->GetLowResSearch() : m_meshData->GetMeshSearch();
    const CPixelRay cast =
        CastPixel(search, x, y, GetClientSize().GetHeight(), modelView, projection, viewport);
    if (!cast.hasRay)
        return false;
    const Toolbox::CRay<float> ray(cast.record.rayOrigin, cast.record.rayDirection);
    const CLandmarkData& data = m_meshData->GetLandmarks();
    const float t = GetGlyphSize();
    float pointDistance = 0.0f;
    Toolbox::CPoint<float> at;
    int point = -1;
    const bool pointHit = data.PickPoint(ray, t, pointDistance, at, point);
    float cornerDistance = 0.0f;
    int corner = -1;
    // A corner wins outright: its distance is not compared with that of the landmark or the
    // surface.
    if (corners && data.PickBasePlaneCorner(ray, t, cornerDistance, at, corner))
    {
        // The index here is a corner number, while the landmark case below stores a point index in
        // the same field with the same surface flag. The click alone does not tell the two apart.
        click = CPaneClick{false, corner, -1, cast.record};
        return true;
    }
    // With pointsOnly the surface neither counts as a hit nor hides anything, so a landmark behind
    // the mesh can be picked.
    const bool surfaceHit = cast.hit && !pointsOnly;
    // The nearer one wins and a tie goes to the landmark: a landmark at distance 12 loses to a
    // surface at 10, while one at 10 wins.
    if (pointHit && (!surfaceHit || pointDistance <= cast.t))
    {
        click = CPaneClick{false, point, -1, cast.record};
        return true;
    }
    if (surfaceHit)
    {
        click = CPaneClick{true, -1, cast.triangle, cast.record};
        return true;
    }
    return false;
}

// The search is used only to turn the pixel into a ray; whether that ray meets the mesh does not
// matter, so the plane can be grabbed beside the specimen. IsReferencePlaneShown(0) means that no
// plane is shown, and then there is nothing to grab.
bool CMeshDataRegistrationWindow::PickPlaneOffset(int x, int y, float& offset)
{
    GetTrackball().Suspend();
    if (m_meshData == nullptr || m_loading || m_searchPending || IsReferencePlaneShown(0))
        return false;
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    std::array<int32_t, 4> viewport{};
    if (!ReadMatrices(modelView.data(), projection.data(), viewport.data()))
        return false;
    const CPixelRay cast = CastPixel(m_meshData->GetMeshSearch(), x, y, GetClientSize().GetHeight(),
                                     modelView, projection, viewport);
    if (!cast.hasRay)
        return false;
    float distance = 0.0f;
    Toolbox::CPoint<float> hit;
    // The pick answers the offset itself: 1 - 2s along the staff.
    return m_meshData->GetLandmarks().PickBasePlaneAxis(
        Toolbox::CRay<float>(cast.record.rayOrigin, cast.record.rayDirection), GetGlyphSize(), distance, hit,
        offset);
}

// True means that the click met something, not that a landmark changed. While the base plane is
// being defined, the press only grabs a corner, and the later drag assigns it to a landmark.
// Otherwise ApplyClick does the edit for the current mode.
bool CMeshDataRegistrationWindow::ShiftClick(int x, int y, bool ctrl)
{
    const int mode = GetEditMode();
    const bool defining = IsDefiningBasePlane();
    CPaneClick click;
    if (!PickAt(x, y, click, defining || mode == EditMode::kSelectPoints, defining, false))
    {
        // A click that finds nothing to act on says so, instead of leaving an older message standing.
        if (HasSpecimen() && !m_loading)
            NotifyClickOutcome(defining ? DescribeMissedCorner() : DescribeMissedClick(mode));
        return false;
    }
    CLandmarkData& data = m_meshData->GetLandmarks();
    if (defining)
    {
        if (mode != EditMode::kSelectPoints)
        {
            m_highlight.highlightedSinglePoint = -1;
            m_highlight.highlightedCurve = -1;
            m_highlight.highlightedPatch = -1;
        }
        // Corners are picked before points, so a corner hit is the only kind that names a corner.
        int corner = -1;
        float distance = 0.0f;
        Toolbox::CPoint<float> at;
        const Toolbox::CRay<float> ray(click.record.rayOrigin, click.record.rayDirection);
        // Picking the corner again along the same ray settles whether click.index is a corner
        // number or a point index; comparing the index alone could mistake landmark 2 for corner
        // 2.
        if (data.PickBasePlaneCorner(ray, GetGlyphSize(), distance, at, corner) && corner == click.index)
        {
            m_grabbedCorner = corner;
            // Both results of the previous drag are reset here, because OnLeftButtonUp builds its
            // message from them.
            m_cornerMoved = false;
            m_cornerBlockedBy = -1;
        }
        NotifyClickOutcome(m_grabbedCorner >= 0 ? std::string() : DescribeLandmarkNotCorner());
        return true;
    }
    std::string why;
    ApplyClick(data, m_highlight, mode, click, GetGlyphSize(), ctrl, m_meshData->GetMesh(),
               m_meshData->GetMeshSearch(), m_construction, why, m_curveUnderWay);
    NotifyClickOutcome(why);
    return true;
}

void CMeshDataRegistrationWindow::OnLeftButtonDown(wxMouseEvent& event)
{
    SetFocus();
    // ShiftDrag moves the point named here and ignores a negative index, so clearing it at each
    // press keeps a new drag from moving the point of an earlier one.
    m_highlight.grabbedPoint = -1;
    const bool editing = event.ShiftDown() && !IsReadOnly() && HasSpecimen();
    if (event.ShiftDown() && IsReadOnly() && HasSpecimen())
        NotifyReadOnlyEdit();
    if (editing && m_searchPending)
    {
        // Nothing can be picked yet: the click changes nothing, and the view says why.
        GetTrackball().Suspend();
        NotifySearchPending();
        event.Skip();
        return;
    }
    float offset = 0.0f;
    // The plane is tried before the landmarks. When a staff is hit, the handler returns without
    // Skip, so the same press does not also edit a landmark.
    if (editing && !IsReferencePlaneShown(0) && PickPlaneOffset(event.GetX(), event.GetY(), offset))
    {
        SetPlaneOffset(offset);
        Refresh(false);
        return;
    }
    if (editing && ShiftClick(event.GetX(), event.GetY(), event.ControlDown()))
    {
        NotifyLandmarksChanged();
        Refresh(false);
    }
    event.Skip();
}

// True means that the drag is used up and OnMouseMotion does not pass the event on. The caller
// must have checked HasSpecimen, since the mesh data is dereferenced here. The order of the cases
// is their priority: plane, grabbed corner, patch, then landmark.
bool CMeshDataRegistrationWindow::ShiftDrag(const wxMouseEvent& event)
{
    const bool left = event.LeftIsDown();
    const bool shift = event.ShiftDown();
    // Without the search there is nothing to drag onto; the drag is the edit's, not the trackball's.
    if (m_searchPending)
        return shift;
    float offset = 0.0f;
    if (left && shift && !IsReferencePlaneShown(0) && PickPlaneOffset(event.GetX(), event.GetY(), offset))
    {
        SetPlaneOffset(offset);
        Refresh(false);
        return true;
    }
    CLandmarkData& data = m_meshData->GetLandmarks();
    CPaneClick click;
    // Shift is not tested here, so a corner once grabbed keeps following the mouse after the key
    // is released.
    if (left && IsDefiningBasePlane() && m_grabbedCorner >= 0)
    {
        DragCornerTo(event.GetX(), event.GetY());
        return true;
    }
    const int mode = GetEditMode();
    if (left && shift && (mode == EditMode::kPatch || mode == EditMode::kFlexiblePatch))
    {
        if (PickAt(event.GetX(), event.GetY(), click, false, false, false) && click.surface &&
            click.triangle >= 0)
        {
            // The patch follows the mouse by being replaced: the one under construction is deleted
            // and a new one is built at the present hit. If the pick misses the surface, the last
            // patch stays.
            if (m_construction.patch >= 0)
                data.DeletePatch(m_construction.patch);
            if (m_construction.flexiblePatch >= 0)
                data.DeleteFlexiblePatch(m_construction.flexiblePatch);
            // The deleted indices must be forgotten before building; otherwise a later move could
            // delete another patch that has taken the same index.
            m_construction = CPatchConstruction();
            std::string why;
            BuildPatchAtClick(data, m_highlight, mode, click, m_meshData->GetMesh(),
                              m_meshData->GetMeshSearch(), m_construction, why);
            NotifyClickOutcome(why);
        }
        Refresh(false);
        return true;
    }
    if (event.ControlDown() || !shift || !left || m_highlight.selectedPoints.empty())
        return false;
    std::array<double, 16> modelView{};
    std::array<double, 16> projection{};
    std::array<int32_t, 4> viewport{};
    if (!ReadMatrices(modelView.data(), projection.data(), viewport.data()))
        return true;
    const CPixelRay cast = CastPixel(m_meshData->GetMeshSearch(), event.GetX(), event.GetY(),
                                     GetClientSize().GetHeight(), modelView, projection, viewport);
    // A drag that leaves the mesh keeps the point where it last was.
    if (!cast.hit || m_highlight.grabbedPoint < 0)
        return true;
    data.SetPoint(m_highlight.grabbedPoint, cast.record, AutoApplyRefine());
    // The position is read back from the landmark data instead of the cast, so the curve under way
    // gets what SetPoint actually stored.
    m_curveUnderWay.NoteMoved(m_highlight.grabbedPoint, data.GetPoint(m_highlight.grabbedPoint).position);
    NotifyLandmarksChanged();
    Refresh(false);
    return true;
}

// A corner can only be placed on an existing landmark, and not on one that another corner uses. If
// corner 1 is dragged over the landmark of corner 3, nothing moves and m_cornerBlockedBy becomes
// 3. Hovering over the corner's own landmark changes nothing.
void CMeshDataRegistrationWindow::DragCornerTo(int x, int y)
{
    CLandmarkData& data = m_meshData->GetLandmarks();
    CPaneClick click;
    const CBasePlane& plane = data.GetBasePlane();
    // Reset on each move, so only the place where the drag ends can count as blocked.
    m_cornerBlockedBy = -1;
    if (PickAt(x, y, click, true, false, false) && plane.GetPointIndex(m_grabbedCorner) != click.index)
    {
        // The call stands to the left of the || so that it runs on every move. With the operands
        // swapped, the corner would stop following after its first successful placement.
        if (!plane.UsesPoint(click.index))
            m_cornerMoved = data.SetBasePlanePoint(m_grabbedCorner, click.index) || m_cornerMoved;
        else
            for (int k = 0; k < 4; ++k)
                if (plane.GetPointIndex(k) == click.index)
                    m_cornerBlockedBy = k;
    }
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnMouseMotion(wxMouseEvent& event)
{
    if (event.Dragging() && !IsReadOnly() && HasSpecimen() && ShiftDrag(event))
        return;
    event.Skip();
}

// Ends whatever the press began: it resumes the trackball, releases the corner and closes the
// patch under construction. A corner that moved at any time in the drag is reported as placed,
// even if the drag ended on a blocked landmark.
void CMeshDataRegistrationWindow::OnLeftButtonUp(wxMouseEvent& event)
{
    GetTrackball().Resume();
    if (m_grabbedCorner >= 0)
    {
        const int corner = m_grabbedCorner;
        m_grabbedCorner = -1;
        // The drag says what it did: the corner placed, or why it stayed.
        if (m_meshData != nullptr)
            NotifyClickOutcome(m_cornerMoved ? DescribeCornerPlaced(m_meshData->GetLandmarks(), corner)
                               : m_cornerBlockedBy >= 0 ? DescribeCornerOnUsedLandmark(corner, m_cornerBlockedBy)
                                                        : DescribeCornerNotMoved(corner));
        Refresh(false);
    }
    // Releasing the button finishes the patch: its indices are dropped without deleting it, and
    // the pane asks to go back to selecting points.
    if (m_construction.patch >= 0 || m_construction.flexiblePatch >= 0)
    {
        m_construction = CPatchConstruction();
        m_highlight.highlightedPatch = -1;
        m_highlight.highlightedFlexiblePatch = -1;
        RequestEditMode(EditMode::kSelectPoints);
    }
    event.Skip();
}

void CMeshDataRegistrationWindow::OnLeftDoubleClick(wxMouseEvent& event)
{
    CPaneClick click;
    if (!event.ShiftDown() || IsReadOnly() || !HasSpecimen())
    {
        event.Skip();
        return;
    }
    if (m_searchPending)
    {
        NotifySearchPending();
        return;
    }
    // Only landmarks count here, so click.index below is a point index.
    if (!PickAt(event.GetX(), event.GetY(), click, true, false, false))
        return;
    if (m_meshData->GetLandmarks().ClearFlexiblePatchCellFlag(click.index))
        m_highlight.Clear();
    NotifyLandmarksChanged();
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnRightButtonDown(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
}

void CMeshDataRegistrationWindow::OnRightButtonUp(wxMouseEvent& event)
{
    GetTrackball().Resume();
    event.Skip();
}

// The two uses run in opposite directions. A step of 1 moves a shown plane by 0.002, but with no
// plane it lowers the colouring level, from 5 to 4 for example, and the level stops at 1 and 9.
void CMeshDataRegistrationWindow::StepOffsetOrColouring(int step)
{
    // With a plane shown the keys move it in fine steps, also beyond the range the mouse gives.
    if (!IsReferencePlaneShown(0))
        StepPlaneOffset(0.002f * static_cast<float>(step));
    else
        m_colouringLevel = std::clamp(m_colouringLevel - step, 1, 9);
    Refresh(false);
}

void CMeshDataRegistrationWindow::OnKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_UP:
    case WXK_RIGHT:
    case '=':
    case '+':
        StepOffsetOrColouring(1);
        break;
    case WXK_DOWN:
    case WXK_LEFT:
    case '-':
    case '_':
        StepOffsetOrColouring(-1);
        break;
    case WXK_DELETE:
    case WXK_BACK:
        DeleteSelectedPoints();
        break;
    case WXK_SPACE:
        if (!IsReadOnly())
            ClearHighlight();
        break;
    default:
        break;
    }
    // Handled keys are passed on as well, so other handlers still see them.
    event.Skip();
}
