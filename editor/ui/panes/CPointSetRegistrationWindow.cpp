#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/BuildRetrodeformedResult.h"
#include "editor/ComputeFramingExtent.h"
#include "editor/DescribePaneAfterLoad.h"
#include "editor/DisplayFlags.h"
#include "editor/FillMorphMeshes.h"
#include "editor/SaveSurfaceFiles.h"
#include "editor/ui/panes/CMeshDataRegistrationWindow.h"
#include "toolbox/CLabelledVector.h"
#include "views/CTextureFont.h"
#include "platform/Reporter.h"
#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "toolbox/CMeshPointSet.h"
#include "toolbox/FitTextToColumns.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/SetMaterial.h"

#include <wx/utils.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace
{
constexpr std::uint32_t kNoAlignment = 0x2000;
constexpr std::uint32_t kCurvatureColours = 0x4000;

// The pane shows a specimen loaded from the project or a file.
bool HoldsSpecimen(const CMeshDataRegistrationWindow& pane)
{
    return pane.GetMeshData() != nullptr && pane.GetMeshData()->HasStorage();
}

// Reports step of the morph's five steps where the request says.
void ReportStep(const CPointSetRegistrationWindow::CMorphRequest& request, int step)
{
    if (request.progress != nullptr)
        request.progress->SetProgress(step, 5);
}

// Half of the mesh's bounding-box size per axis.
Toolbox::CPoint<float> HalfSize(const CMesh& mesh)
{
    const Toolbox::CBoundingBox& box = mesh.GetBounds();
    return Toolbox::CPoint<float>((box.GetMaxX() - box.GetMinX()) / 2, (box.GetMaxY() - box.GetMinY()) / 2,
                                  (box.GetMaxZ() - box.GetMinZ()) / 2);
}
} // namespace

CPointSetRegistrationWindow::CPointSetRegistrationWindow(wxWindow* parent, wxWindowID id,
                                                         const wxString& name)
    : CRegistrationWindow(parent, id, name)
{
    // A context that cannot be bound yet compiles the program at its first binding.
    GetContext().LoadCgSourceResource(CMorphVertexProgram::kResourceId);
    if (GetContext().MakeCurrent())
        GetContext().SetupCg();
    GetContext().ReleaseCurrent();
}

void CPointSetRegistrationWindow::Render()
{
    if (GetTrackball().GetDragStartFlag() != 0)
        return;
    CRegistrationWindow::Render();
    // One thing at a time: a tree shape shown hides the pane's own surfaces and landmarks (its landmark
    // drawing is then of an empty set, LandmarkSetDrawing), and the tree shape is drawn only while shown.
    const bool tree = m_content.GetKind() == CPaneCContent::EKind::Tree;
    DrawKnots();
    DrawSinglePoints();
    DrawCurvesAndPatches();
    DrawNormals();
    if (!tree)
        RenderSurfaces();
    std::vector<CLabelledVector> labels;
    if (tree)
        DrawTreeMesh(labels);
    DrawDimensions(labels);
    DrawPrimitiveLabels(labels);
    DrawOverlayText();
}

void CPointSetRegistrationWindow::RenderMesh(CMesh& mesh, bool transparent, bool colours)
{
    if (mesh.GetVertexCount() == 0)
        return;
    mesh.Render(std::set<int>(), transparent, colours, (GetDisplayFlags() & kCurvatureColours) != 0, 0, 0);
}

void CPointSetRegistrationWindow::RenderSurfaces()
{
    const std::uint32_t flags = GetDisplayFlags();
    if ((flags & DisplayFlags::kSurface) == 0)
        return;
    const bool transparent = (flags & DisplayFlags::kTransparent) != 0;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if ((flags & DisplayFlags::kColor) != 0)
    {
        SetMaterial(1.0f, 64.0f / 255.0f, 0.0f, transparent ? 0.8f : 0.95f, 0.2f, 50.0f);
        RenderMesh(m_combinedMesh, true, true);
    }
    else
    {
        const float alpha = transparent ? 0.8f : 1.0f;
        SetMaterial(1.0f, 156.0f / 255.0f, 119.0f / 255.0f, alpha, 0.2f, 50.0f);
        RenderMesh(m_redMesh, transparent, false);
        SetMaterial(175.0f / 255.0f, 198.0f / 255.0f, 224.0f / 255.0f, alpha, 0.2f, 50.0f);
        RenderMesh(m_blueMesh, transparent, false);
    }
    glPopAttrib();
}

std::string CPointSetRegistrationWindow::GetOverlayText() const
{
    return m_content.GetCaption((GetDisplayFlags() & kNoAlignment) != 0, m_redEnergy, m_blueEnergy);
}

void CPointSetRegistrationWindow::DrawOverlayText()
{
    BeginOverlay();
    glColor3f(0, 0, 0);
    // A caption wider than the pane ends in "..." instead of being cut mid-word; the word on a result that
    // draws nothing is wrapped at the top, red as the mesh panes' warnings.
    const wxSize size = GetClientSize();
    const int columns = BitmapTextColumns(size.GetWidth(), 10);
    DrawBitmapText(ShortenToColumns(GetOverlayText(), columns), 10, 10, 0);
    if (const std::string& note = m_content.GetNote(); !note.empty())
    {
        glColor3f(1.0f, 0.0f, 0.0f);
        DrawBitmapText(WrapToColumns(note, columns), 10.0f, static_cast<float>(size.GetHeight() - 20), 0.0f);
    }
    EndOverlay();
    DrawFocusFrameIfFocused();
}

void CPointSetRegistrationWindow::SetOpacity(float opacity)
{
    CRegistrationWindow::SetOpacity(opacity);
    for (CMesh* mesh : {&m_redMesh, &m_blueMesh, &m_combinedMesh})
        mesh->SetAlpha(opacity);
}

void CPointSetRegistrationWindow::Reset()
{
    AbandonMorphJob();
    m_redMesh.Clear();
    m_blueMesh.Clear();
    m_combinedMesh.Clear();
    m_landmarks.Clear();
    m_sequence.Clear();
    CloseMorphBlob();
    m_corresponding.Invalidate();
    m_aligned = false;
    m_pointsA.Clear();
    m_pointsB.Clear();
    m_content.Clear();
    m_redEnergy = m_blueEnergy = 0.0f;
    m_reframePending = true;
    m_fitFailureShown = false;
    Refresh(false);
}

void CPointSetRegistrationWindow::SetMesh(const CMesh& mesh, const CLandmarkData& landmarks, bool reframe,
                                          const std::string& caption, const std::string& note, int source,
                                          const std::string& name)
{
    AbandonMorphJob();
    // Interpolate at 0 copies the shape but keeps the pane's own update masks (a specimen's mesh would
    // bring curvature updates along).
    m_blueMesh.Interpolate(0.0f, mesh, mesh);
    // Interpolate keeps the target's coloured mark; the surfaces are coloured only as the mesh is.
    m_blueMesh.SetColored(mesh.IsColored());
    m_blueMesh.SetUpdateFlags(CMesh::kUpdateAll);
    m_blueMesh.Update(CProgressManager());
    m_combinedMesh.Interpolate(0.0f, m_blueMesh, m_blueMesh);
    m_combinedMesh.SetColored(mesh.IsColored());
    m_redMesh.Clear();
    m_landmarks = landmarks;
    m_content.ShowResult(caption,
                         !note.empty() ? note
                                       : DescribeResultInPane(caption.empty() ? "Result" : caption, mesh,
                                                              landmarks.GetNumberOfPoints()),
                         source, name);
    if (reframe)
    {
        m_reframePending = true;
        m_combinedMesh.Update(CProgressManager());
        SetBounds(ComputeFramingExtent(m_combinedMesh, ShownPoints()));
    }
    Refresh(true);
}

bool CPointSetRegistrationWindow::WarpPair(CMeshDataRegistrationWindow& paneA,
                                           CMeshDataRegistrationWindow& paneB, const CMorphRequest& request)
{
    const float t = request.t;
    CMeshBlend::CMeshData& a = *paneA.GetMeshData();
    CMeshBlend::CMeshData& b = *paneB.GetMeshData();
    // The pair is aligned (and its end warps fitted) once per change of the corresponding points; each
    // later slider position only blends.
    if (m_corresponding.Build(a, b, false) || !m_aligned)
    {
        m_aligned = false;
        const CMeshPointSet verticesA(a.GetMesh());
        const CMeshPointSet verticesB(b.GetMesh());
        const CAToBMorph::Status aligned =
            m_morph->Align(verticesA, verticesB, m_corresponding.GetA(), m_corresponding.GetB(),
                           HalfSize(a.GetMesh()), HalfSize(b.GetMesh()));
        if (aligned != CAToBMorph::Status::Ok)
        {
            if (!request.quiet)
                Platform::ShowMessage(CAToBMorph::GetMessage(aligned));
            return false;
        }
        m_aligned = true;
    }
    ReportStep(request, 1);
    const CAToBMorph::Status status =
        m_morph->Warp(t, request.noWarp || (GetDisplayFlags() & kNoAlignment) != 0, m_pointsA, m_pointsB);
    if (status == CAToBMorph::Status::FitFailed && !m_fitFailureShown && !request.quiet)
    {
        m_fitFailureShown = true;
        Platform::ShowMessage(CAToBMorph::GetMessage(status));
    }
    m_redEnergy = m_morph->GetRedEnergy();
    m_blueEnergy = m_morph->GetBlueEnergy();
    m_landmarks.CombineFrom(m_morph->GetCombineInput(a.GetLandmarks(), b.GetLandmarks(), t));
    return true;
}

void CPointSetRegistrationWindow::ComputeMorph(CMeshDataRegistrationWindow& paneA,
                                               CMeshDataRegistrationWindow& paneB,
                                               const CMorphRequest& request)
{
    const float t = request.t;
    if (!m_content.NeedsMorph(t, request.catchUp))
        return;
    // A worker's morph of another place or pair is not wanted any more.
    AbandonMorphJob();
    // The position is taken first, so that the caption shows it even when there is nothing to morph.
    m_content.TakeMorphPlace(t);
    if (paneA.GetMeshData() == nullptr || paneB.GetMeshData() == nullptr ||
        (!HoldsSpecimen(paneA) && !HoldsSpecimen(paneB)))
    {
        Refresh(false);
        return;
    }
    wxBusyCursor wait;
    if (!HasMorphData())
        OpenMorphData(paneA, paneB, request.projectFolder, request.database);
    if (!m_sequence.IsPresent() && HasMorphData())
    {
        ShowBlobStep(t);
        ReportStep(request, 2);
        ReportStep(request, 5);
        return;
    }
    if (HasMorphData())
    {
        const int k = std::clamp(int(100.0f * t + 0.5f), 0, CMorphSequence::kStepCount - 1);
        m_pointsA = m_sequence.GetFrame(0, k).points;
        m_pointsB = m_sequence.GetFrame(1, k).points;
        m_redEnergy = m_sequence.GetFrame(0, k).value;
        m_blueEnergy = m_sequence.GetFrame(1, k).value;
        m_landmarks.Clear();
    }
    else
    {
        ReportStep(request, 0);
        if (request.background && StartMorphJob(paneA, paneB, request))
            return;
        // A refusal keeps the picture; the strip is still brought to its end.
        if (!WarpPair(paneA, paneB, request))
        {
            Refresh(false);
            ReportStep(request, 5);
            return;
        }
    }
    ReportStep(request, 2);
    ShowMorphMeshes(paneA.GetMeshData()->GetMesh(), paneB.GetMeshData()->GetMesh());
    ReportStep(request, 5);
}

void CPointSetRegistrationWindow::ShowBlobStep(float t)
{
    AbandonMorphJob();
    // A blob blends pane C's meshes itself; its points stay empty.
    const int k = std::clamp(int(100.0f * t + 0.5f), 0, CMorphSequence::kStepCount - 1);
    float weight = 0.0f;
    m_pointsA.Clear();
    m_pointsB.Clear();
    FetchMorphStep(k, 0, m_pointsA, m_redEnergy, weight);
    FetchMorphStep(k, 1, m_pointsB, m_blueEnergy, weight);
    m_landmarks.Clear();
    m_content.ShowMorph();
    if (m_reframePending)
        Reframe(m_combinedMesh);
    Refresh(false);
    Update();
}

void CPointSetRegistrationWindow::ShowMorphMeshes(const CMesh& meshA, const CMesh& meshB)
{
    FillMorphMeshes(meshA, meshB, m_pointsA, m_pointsB, m_redMesh, m_blueMesh, m_combinedMesh);
    m_content.ShowMorph();
    if (m_reframePending)
        Reframe(m_combinedMesh);
    Refresh(false);
    Update();
}

void CPointSetRegistrationWindow::Reframe(const CMesh& mesh)
{
    m_combinedMesh.Update(CProgressManager());
    // Point sets without a mesh (or a mesh with nothing finite) are framed by the points shown.
    const std::vector<Toolbox::CPoint<float>> points = ShownPoints();
    // Nothing shown yet (point sets not paired): the box stays, and the first morph that shows points
    // frames them, as it would frame a mesh.
    if (mesh.GetVertexCount() == 0 && points.empty())
        return;
    m_reframePending = false;
    SetBounds(ComputeFramingExtent(mesh, points));
}

std::vector<Toolbox::CPoint<float>> CPointSetRegistrationWindow::ShownPoints() const
{
    std::vector<Toolbox::CPoint<float>> points;
    for (const CLandmarkPoint& point : m_landmarks.GetPoints())
        if (!point.missing)
            points.push_back(point.position);
    for (const CSimplePointSet* set : {&m_pointsA, &m_pointsB})
        for (int i = 0; i < set->GetCount(); ++i)
            if (!set->IsMissing(i))
                points.push_back(*set->GetPoint(i));
    return points;
}

void CPointSetRegistrationWindow::ShowRetrodeformation(const CMeshDataRegistrationWindow& source,
                                                       const MathMatrixBase<float>& m,
                                                       const std::string& caption, const std::string& name)
{
    if (source.GetMeshData() == nullptr)
        return;
    AbandonMorphJob();
    const CMeshBlend::CMeshData& specimen = *source.GetMeshData();
    const CExtent extent = BuildRetrodeformedResult(m, specimen.GetMesh(), specimen.GetLandmarks(), m_redMesh,
                                                    m_blueMesh, m_combinedMesh, m_landmarks);
    m_content.ShowResult(caption, "", 0, name);
    // The grid box frames the turned specimen, not the specimen where it stood.
    m_reframePending = false;
    SetBounds(extent);
}

void CPointSetRegistrationWindow::RecaptionResult(const std::string& caption)
{
    if (m_content.GetKind() != CPaneCContent::EKind::Result)
        return;
    m_content.ShowResult(caption, m_content.GetNote(), m_content.GetResultSource(),
                         m_content.GetResultName());
    Refresh(false);
}

bool CPointSetRegistrationWindow::SaveSurface(const std::string& path, const CMesh& mesh)
{
    std::string error;
    const ESurfaceSave result = SaveSurfaceFiles(path, mesh, m_landmarks, error);
    if (result == ESurfaceSave::LandmarksFailed)
        Platform::ShowMessage(error);
    return result == ESurfaceSave::Saved || result == ESurfaceSave::LandmarksFailed;
}
