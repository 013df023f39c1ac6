// Pane C and the evolutionary tree being played: the binding to the tree's mesh loader, its drawing and
// the copies of its current shape.
#include "editor/ui/panes/CPointSetRegistrationWindow.h"

#include "editor/CollectTreePointLabels.h"
#include "editor/DisplayFlags.h"
#include "toolbox/CCrossMutex.h"
#include "toolbox/CMatrix4x4.h"
#include "toolbox/CRay.h"
#include "toolbox/GeometryUtilities.h"
#include "toolbox/gl/DrawOrientedBox.h"
#include "toolbox/gl/SetMaterial.h"
#include "trees/BlendLoaderShape.h"
#include "trees/CMeshLoadingInterface.h"
#include "trees/gl/CMeshLoader.h"

#include <GL/gl.h>

#include <algorithm>

namespace
{
constexpr const char* kDrawOwner = "CPointSetRegistrationWindow::DrawTreeMesh";
constexpr const char* kCopyOwner = "CPointSetRegistrationWindow::GetCurrentShape";
constexpr const char* kNoTreeShape = "no tree shape is shown";
constexpr const char* kTreeShapeBusy = "the tree shape is being loaded; try again when it is shown";

// Holds a loader's lock for one scope when a try-lock takes it; readers skip their work otherwise.
class CLoaderTryLock
{
public:
    CLoaderTryLock(CMeshLoadingInterface& loader, const char* owner)
        : m_lock(loader.GetLock()), m_held(m_lock.Lock(owner, true))
    {
    }
    ~CLoaderTryLock()
    {
        if (m_held)
            m_lock.Unlock();
    }
    CLoaderTryLock(const CLoaderTryLock&) = delete;
    CLoaderTryLock& operator=(const CLoaderTryLock&) = delete;
    bool IsHeld() const { return m_held; }

private:
    CCrossMutex& m_lock;
    bool m_held;
};

// Runs blend (loader, why) under the loader's try-lock. Returns why nothing could be blended, or empty.
template <typename Blend> std::string BlendUnderLock(CMeshLoadingInterface* loader, Blend blend)
{
    if (loader == nullptr)
        return kNoTreeShape;
    CLoaderTryLock lock(*loader, kCopyOwner);
    if (!lock.IsHeld())
        return kTreeShapeBusy;
    if (!loader->HasShape())
        return kNoTreeShape;
    std::string problem;
    blend(loader, &problem);
    return problem;
}
// True when the mesh has vertices and they all lie at one point.
bool IsCollapsed(const CMesh& mesh)
{
    const auto& vertices = mesh.GetVertices();
    return !vertices.empty() && std::all_of(vertices.begin(), vertices.end(),
                                            [&](const Toolbox::CPoint<float>& p)
                                            {
                                                const Toolbox::CPoint<float>& q = vertices.front();
                                                return p.x == q.x && p.y == q.y && p.z == q.z;
                                            });
}
} // namespace

void CPointSetRegistrationWindow::BindTreeLoader(CEvolutionaryTreeWindow* treeWindow,
                                                 CMeshBlend::CTreeInterface* treeStorage,
                                                 CMeshLoadingInterface* meshLoader, TreePlaceCaption caption,
                                                 TreeNote note)
{
    m_treeWindow = treeWindow;
    m_treeStorage = treeStorage;
    m_meshLoader = meshLoader;
    m_treePlaceCaption = std::move(caption);
    m_treeNote = std::move(note);
    m_drawnTreePlace = CMeshLoadingInterface::CPlace();
    const bool showedTree = m_content.GetKind() == CPaneCContent::EKind::Tree;
    if (treeStorage != nullptr && meshLoader != nullptr)
    {
        AbandonMorphJob();
        m_content.ShowTree("");
    }
    else
    {
        m_content.EndTree();
        // The tree's extent framed its shapes: what the pane shows again (the morph) is framed anew.
        if (showedTree)
            Reframe(m_combinedMesh);
    }
    Refresh(false);
}

void CPointSetRegistrationWindow::ShowTreeShape()
{
    if (m_treeStorage == nullptr || m_meshLoader == nullptr)
        return;
    AbandonMorphJob();
    if (m_content.GetKind() != CPaneCContent::EKind::Tree)
        m_content.ShowTree("");
    Refresh(false);
}

bool CPointSetRegistrationWindow::HasCurrentMesh()
{
    if (m_meshLoader == nullptr)
        return false;
    CLoaderTryLock lock(*m_meshLoader, kCopyOwner);
    return lock.IsHeld() && m_meshLoader->IsReady() && m_meshLoader->HasShape() &&
           m_meshLoader->GetMesh()->GetVertexCount() > 0;
}

CMesh CPointSetRegistrationWindow::GetCurrentMesh(std::string* why)
{
    CMesh mesh(CMesh::kUpdateVertexNormals);
    std::string problem =
        BlendUnderLock(m_meshLoader, [&mesh](CMeshLoadingInterface* loader, std::string* reason)
                       { BlendLoaderMesh(loader, mesh, reason); });
    // The pane draws a tree shape in its material, never in the mesh's own colours (which a blend leaves
    // black): the copy carries none, and opens as it was shown.
    mesh.SetColored(false);
    // A shape that has collapsed to a point is no shape to keep.
    if (problem.empty() && IsCollapsed(mesh))
        problem = "its vertices all lie at one point";
    if (why != nullptr)
        *why = problem;
    return mesh;
}

std::string CPointSetRegistrationWindow::GetTreeShapeName() const
{
    if (m_content.GetKind() != CPaneCContent::EKind::Tree || m_drawnTreePlace.edge < 0 || !m_treePlaceCaption)
        return {};
    const std::string prefix = "Tree: ";
    std::string name = m_treePlaceCaption(m_drawnTreePlace);
    if (name.rfind(prefix, 0) == 0)
        name.erase(0, prefix.size());
    return name;
}

CLandmarkData CPointSetRegistrationWindow::GetCurrentLandmarks(std::string* why)
{
    CSimplePointSet points;
    const std::string problem =
        BlendUnderLock(m_meshLoader, [&points](CMeshLoadingInterface* loader, std::string* reason)
                       { BlendLoaderPoints(loader, points, reason); });
    if (why != nullptr)
        *why = problem;
    Toolbox::CPoint<float> centroid;
    points.GetCentroid(centroid);
    CLandmarkData landmarks;
    for (int i = 0; i < points.GetCount(); ++i)
    {
        CLandmarkPoint point;
        point.position = *points.GetPoint(i);
        point.rayOrigin = point.position;
        point.rayDirection = point.position - centroid;
        point.normal = point.rayDirection;
        point.missing = points.IsMissing(i);
        point.missingSymmetry = points.GetFlag(i) != 0;
        // A missing point is never merged with a present one at the same place: it keeps its own entry.
        const int index = landmarks.FindOrAddPoint(point, point.missing ? -1.0f : 0.0f);
        landmarks.AddSinglePoint(index);
    }
    return landmarks;
}

void CPointSetRegistrationWindow::DrawTreeMesh(std::vector<CLabelledVector>& labels)
{
    if (m_treeStorage == nullptr || m_meshLoader == nullptr)
        return;
    CLoaderTryLock lock(*m_meshLoader, kDrawOwner);
    if (!lock.IsHeld() || !m_meshLoader->IsReady())
        return;
    // The caption drawn after the shape names the place of this very shape; a forgotten shape (its blobs
    // were dropped) is neither drawn nor named.
    m_drawnTreePlace = m_meshLoader->GetPlace();
    if (!m_meshLoader->HasShape())
    {
        // Without blobs no edge has a shape: the pane says what brings them.
        m_content.ShowTree("", m_treeNote ? m_treeNote() : "");
        return;
    }
    if (m_treePlaceCaption)
        m_content.ShowTree(m_treePlaceCaption(m_drawnTreePlace));
    const std::uint32_t flags = GetDisplayFlags();
    const bool surface = (flags & DisplayFlags::kSurface) != 0;
    const bool points = (flags & DisplayFlags::kKnots) != 0;
    if (!surface && !points)
        return;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, (flags & DisplayFlags::kWire) != 0 ? GL_LINE : GL_FILL);
    glEnable(GL_LIGHTING);
    SetMaterial(1.0f, 64.0f / 255.0f, 0.0f, 0.95f, 0.2f, 50.0f);
    if (surface)
        DrawTreeSurface();
    if (points)
        DrawTreePoints(labels);
    glPopAttrib();
}

void CPointSetRegistrationWindow::DrawTreeSurface()
{
    CMesh& mesh = *m_meshLoader->GetMesh();
    if (mesh.GetVertexCount() == 0)
        return;
    if (mesh.GetUpdateFlags() != 0)
        mesh.Update(CProgressManager());
    if (auto* preview = dynamic_cast<CMeshLoader*>(m_meshLoader))
    {
        CCgMesh& cgMesh = preview->GetCgMesh();
        const CMorphVertexProgram& program = GetContext().GetMorphProgram();
        cgMesh.SetVertexProgram(program.IsValid() ? &program : nullptr);
        cgMesh.Render(std::set<int>(), false, true, false, 0, 0);
        cgMesh.SetVertexProgram(nullptr);
        return;
    }
    mesh.Render(std::set<int>(), false, false, false, 0, 0);
}

void CPointSetRegistrationWindow::DrawTreePoints(std::vector<CLabelledVector>& labels)
{
    CSimplePointSet points;
    if (!BlendLoaderPoints(m_meshLoader, points))
        return;
    // Numbered arrows pointing at the points from outside the shape, the nearest to the eye first.
    CMatrix4x4 modelView, projection;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.GetData());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.GetData());
    Toolbox::CPoint<float> eye(0, 0, 0);
    TransformPointByMatrices(modelView, projection, eye);
    const CExtent& e = GetBounds();
    const Toolbox::CPoint<float> centre((e[0] + e[1]) / 2, (e[2] + e[3]) / 2, (e[4] + e[5]) / 2);
    CollectTreePointLabels(points, centre, eye, GetGlyphSize(), labels);
    const float s = GetGlyphSize();
    SetMaterial(0.0f, 127.0f / 255.0f, 1.0f, 1.0f, 0.2f, 50.0f);
    for (int i = 0; i < points.GetCount(); ++i)
    {
        if (points.IsMissing(i))
            continue;
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        DrawOrientedBox(Toolbox::CRay<float>(p, Toolbox::CVector<float>(0, 0, 1)), s, s, s, -1.0f);
    }
}
