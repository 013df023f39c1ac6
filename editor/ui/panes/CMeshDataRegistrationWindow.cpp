#include "editor/ui/panes/CMeshDataRegistrationWindow.h"

#include "editor/CSemiLandmarkWorker.h"
#include "editor/ComputeFramingExtent.h"
#include "editor/DisplayFlags.h"
#include "project/CDeferredMeshSearch.h"
#include "views/CTextureFont.h"
#include "landmarks/CLandmarkData.h"
#include "project/CMeshData.h"

#include <wx/frame.h>

CMeshDataRegistrationWindow::CMeshDataRegistrationWindow(wxWindow* parent, wxWindowID id,
                                                         const wxString& name)
    : CRegistrationWindow(parent, id, name), m_discTimer(this), m_refineTimer(this), m_flexibleTimer(this),
      m_worker(std::make_unique<CSemiLandmarkWorker>([this] { Refresh(false); }))
{
    Bind(wxEVT_LEFT_DOWN, &CMeshDataRegistrationWindow::OnLeftButtonDown, this);
    Bind(wxEVT_MOTION, &CMeshDataRegistrationWindow::OnMouseMotion, this);
    Bind(wxEVT_LEFT_UP, &CMeshDataRegistrationWindow::OnLeftButtonUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CMeshDataRegistrationWindow::OnLeftDoubleClick, this);
    Bind(wxEVT_RIGHT_DOWN, &CMeshDataRegistrationWindow::OnRightButtonDown, this);
    Bind(wxEVT_RIGHT_UP, &CMeshDataRegistrationWindow::OnRightButtonUp, this);
    Bind(wxEVT_KEY_DOWN, &CMeshDataRegistrationWindow::OnKey, this);
    Bind(wxEVT_DESTROY, &CMeshDataRegistrationWindow::OnDestroyPane, this);
    // The refinement timer: draw the full mesh once the view has been still.
    m_refineTimer.Bind(wxEVT_TIMER,
                       [this](wxTimerEvent&)
                       {
                           m_refineTimer.Stop();
                           m_drawFullResolution = true;
                           Refresh(false);
                       });
    // The flexible-patch relaxation animates frame by frame.
    m_flexibleTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Refresh(false); });
    m_discTimer.Bind(wxEVT_TIMER, &CMeshDataRegistrationWindow::OnDiscTimer, this);
}

CMeshDataRegistrationWindow::~CMeshDataRegistrationWindow()
{
    m_worker->CancelAndWait();
}

void CMeshDataRegistrationWindow::OnDestroyPane(wxWindowDestroyEvent& event)
{
    if (event.GetEventObject() == this)
    {
        m_worker->CancelAndWait();
        WritePaneLandmarks();
    }
    event.Skip();
}

bool CMeshDataRegistrationWindow::HasSpecimen() const
{
    return m_meshData != nullptr && m_meshData->HasStorage() && !m_loading;
}

void CMeshDataRegistrationWindow::SetMeshData(CMeshBlend::CMeshData* meshData)
{
    // The worker reads the specimen's search: it stops before the specimen changes.
    m_worker->Bind(meshData);
    if (meshData != m_meshData)
        m_curveUnderWay = CCurveUnderWay();
    m_meshData = meshData;
    if (m_meshData != nullptr)
        m_meshData->GetMesh().SetAlpha(GetOpacity());
}

void CMeshDataRegistrationWindow::SetLoading(bool loading)
{
    // A load replaces the specimen's mesh and search under the worker: stop it and forget its cache.
    if (loading)
    {
        m_worker->Bind(m_meshData);
        EndSearchWait();
    }
    m_loading = loading;
}

int CMeshDataRegistrationWindow::BeginSearchWait()
{
    m_searchPending = true;
    return ++m_searchTicket;
}

void CMeshDataRegistrationWindow::EndSearchWait()
{
    m_searchPending = false;
    ++m_searchTicket;
}

bool CMeshDataRegistrationWindow::TakeSearch(int ticket, CDeferredMeshSearch& search)
{
    if (!m_searchPending || ticket != m_searchTicket || m_meshData == nullptr)
        return false;
    // Nothing may read the specimen's search while it is replaced.
    m_worker->Bind(m_meshData);
    if (!search.PublishInto(*m_meshData))
        m_meshData->GetMeshSearch().Build(m_meshData->GetMesh());
    EndSearchWait();
    // Curves traced onto the surface and the semi-landmarks were drawn without the search: draw them now
    // (a repaint asks for the semi-landmarks). Anything else looks the same.
    const CLandmarkData& landmarks = m_meshData->GetLandmarks();
    const bool primitives = landmarks.GetNumberOfCurves() > 0 || landmarks.GetNumberOfPatches() > 0 ||
                            landmarks.GetNumberOfFlexiblePatches() > 0;
    if (primitives && (GetDisplayFlags() & (DisplayFlags::kOntoSurface | DisplayFlags::kSemiPoints)) != 0)
        Refresh(false);
    return true;
}

void CMeshDataRegistrationWindow::SetOpacity(float opacity)
{
    CRegistrationWindow::SetOpacity(opacity);
    if (m_meshData != nullptr && !m_loading)
        m_meshData->GetMesh().SetAlpha(opacity);
}

void CMeshDataRegistrationWindow::SetEditMode(int mode)
{
    EndCurveUnderWay(true);
    CRegistrationWindow::SetEditMode(mode);
    ClearHighlight();
}

void CMeshDataRegistrationWindow::EndCurveUnderWay(bool notify)
{
    if (m_curveUnderWay.addedPoints.empty() || m_meshData == nullptr)
        return;
    const int before = m_meshData->GetLandmarks().GetNumberOfPoints();
    AbandonCurve(m_meshData->GetLandmarks(), m_highlight, m_curveUnderWay);
    if (notify && m_meshData->GetLandmarks().GetNumberOfPoints() != before)
    {
        NotifyLandmarksChanged();
        Refresh(false);
    }
}

void CMeshDataRegistrationWindow::KeepCurveUnderWay()
{
    if (m_curveUnderWay.addedPoints.empty() || m_meshData == nullptr)
        return;
    CLandmarkData& landmarks = m_meshData->GetLandmarks();
    const std::vector<int> kept = KeepCurveAsSinglePoints(landmarks, m_highlight, m_curveUnderWay);
    if (kept.empty())
        return;
    Refresh(false);
    NotifyLandmarksChanged();
    NotifyStatusText(DescribeCurveKeptAsPoints(kept, landmarks.GetModelName()));
}

bool CMeshDataRegistrationWindow::HasCompleteBasePlane() const
{
    return m_meshData != nullptr && m_meshData->GetLandmarks().GetBasePlane().IsComplete();
}

CRegistrationWindow::CExtent CMeshDataRegistrationWindow::ComputeSpecimenBounds() const
{
    if (m_meshData == nullptr)
        return {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    // A mesh without a finite vertex or with one place only has no box to frame: the landmarks' box (or
    // the unit box) stands in, so the pane still shows its grid; a flat or straight one keeps depth.
    std::vector<Toolbox::CPoint<float>> landmarks;
    for (const CLandmarkPoint& point : m_meshData->GetLandmarks().GetPoints())
        if (!point.missing)
            landmarks.push_back(point.position);
    return ComputeFramingExtent(m_meshData->GetMesh(), landmarks);
}

bool CMeshDataRegistrationWindow::ReadPaneLandmarks(bool& newerVersion)
{
    newerVersion = false;
    if (m_meshData == nullptr)
        return true;
    const bool read = m_meshData->ReadLandmarks(newerVersion);
    m_landmarksWritable = read;
    return read;
}

bool CMeshDataRegistrationWindow::ReloadPaneLandmarks(bool& newerVersion,
                                                      CMeshBlend::CMeshData::Reload& outcome)
{
    newerVersion = false;
    outcome = CMeshBlend::CMeshData::Reload::kUnchanged;
    if (m_meshData == nullptr)
        return true;
    const bool read = m_meshData->ReloadLandmarks(newerVersion, outcome);
    m_landmarksWritable = read;
    return read;
}

bool CMeshDataRegistrationWindow::WritePaneLandmarks()
{
    if (m_meshData == nullptr || !m_landmarksWritable || m_loading)
        return true;
    // A curve under way is ended by keeping its points as single points: what is stored holds every point
    // the user clicked, each in a primitive.
    KeepCurveUnderWay();
    return m_meshData->WriteLandmarks();
}

CTextureFont& CMeshDataRegistrationWindow::GetLabelFont()
{
    if (!m_labelFont)
        m_labelFont = std::make_unique<CTextureFont>();
    return *m_labelFont;
}
