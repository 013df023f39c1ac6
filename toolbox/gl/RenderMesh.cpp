#include "toolbox/gl/RenderMesh.h"

#include "toolbox/CMesh.h"
#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMeshDetailLevels.h"
#include "toolbox/gl/DrawSortedTriangleBatch.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>

namespace
{

// Colour modes of CMesh::SetColorMode.
constexpr unsigned kModeMaterial = 1;
constexpr unsigned kModeMaterialAlpha = 2;
constexpr unsigned kModeColorSet = 3;
constexpr unsigned kModeColorSetAlpha = 4;
constexpr unsigned kModeCurvature = 5;
constexpr unsigned kModePatches = 6;
constexpr unsigned kModePatchBoundaries = 7;

// Selection highlight material: yellow, specular 0.2, shininess 50.
constexpr float kSelectionSpecular = 0.2f;
constexpr float kSelectionShininess = 50.0f;

void DrawSelection(const CMesh& mesh, const std::set<int>& selection)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    SetMaterial(0.9f, 0.9f, 0.0f, 1.0f, kSelectionSpecular, kSelectionShininess);
    glBegin(GL_TRIANGLES);
    for (const int t : selection)
    {
        if (t < 0 || t >= mesh.GetTriangleCount() || !mesh.IsTriangleSet(t))
            continue;
        const TRI& triangle = mesh.GetTriangle(t);
        Toolbox::CVector<float> normal;
        for (int k = 0; k < 3; ++k)
        {
            const int v = triangle.GetVertex(k);
            if (v < mesh.GetVertexNormalCount())
                normal += mesh.GetVertexNormal(v);
        }
        normal = normal / 3.0f;
        glNormal3f(normal.x, normal.y, normal.z);
        for (int k = 0; k < 3; ++k)
        {
            const Toolbox::CPoint<float>& p = mesh.GetVertex(triangle.GetVertex(k));
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();
    glPopAttrib();
}

void EnableColorMaterial()
{
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
}

// The whole surface in index order, from the context's buffer objects when there are some, else from the
// mesh's client memory. Leaves the client arrays enabled (glInterleavedArrays) and no buffer bound.
void DrawIndexed(const CMesh& mesh)
{
    CMeshBufferCache* cache = CMeshBufferCache::Current();
    if (cache != nullptr && cache->Bind(mesh, true))
    {
        glInterleavedArrays(GL_C4F_N3F_V3F, 0, nullptr);
        glDrawElements(GL_TRIANGLES, mesh.GetRenderTriangleCount() * 3, GL_UNSIGNED_INT, nullptr);
        CMeshBufferCache::Unbind();
        return;
    }
    glInterleavedArrays(GL_C4F_N3F_V3F, 0, mesh.GetRenderBuffer());
    glDrawElements(GL_TRIANGLES, mesh.GetRenderTriangleCount() * 3, GL_UNSIGNED_INT, mesh.GetRenderIndices());
}

// The depth-sorted batch of the mesh, its records from the context's buffer object when there is one and
// the batch reads the mesh's own records.
void DrawBatch(CMesh& mesh)
{
    CSortedTriangleBatch& batch = mesh.GetSortedBatch();
    CMeshBufferCache* cache = CMeshBufferCache::Current();
    const bool bound =
        cache != nullptr && batch.IsViewing(mesh.GetRenderBuffer()) && cache->Bind(mesh, false);
    DrawSortedTriangleBatch(batch, bound);
    if (bound)
        CMeshBufferCache::Unbind();
}

// The surface of mesh (not its selection) in the colour mode the arguments choose.
void DrawSurface(CMesh& mesh, bool transparent, bool useColors, bool curvatureColoring, int patchSet)
{
    if (!transparent)
    {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    // A colouring is drawn when the mesh computes its data with every update, or when the data was computed
    // on demand (EnsureCurvature computes a pending curvature here; ComputePatchCurvature called directly).
    // The patch and curvature data are read only when their colouring is asked for: a worker may be
    // computing them into this mesh meanwhile, while its owner draws without them.
    const int enabled = mesh.GetEnabledUpdateFlags();
    const auto vertexCount = static_cast<std::size_t>(mesh.GetVertexCount());
    const bool patches =
        patchSet > 0 && ((enabled & CMesh::kUpdatePatchCurvature) ||
                         (vertexCount > 0 && mesh.GetPatchBoundaryMeasure().size() == vertexCount));
    const bool hasCurvature = curvatureColoring && mesh.EnsureCurvature();
    const bool colorSets = mesh.IsColored() && useColors;
    bool batchDrawn = false;
    if (patches || (curvatureColoring && hasCurvature))
    {
        EnableColorMaterial();
        if (curvatureColoring && patches)
            mesh.SetColorMode(kModePatchBoundaries, 0);
        else if (patches)
            mesh.SetColorMode(kModePatches, std::min(patchSet - 1, CMesh::kPatchSetCount - 1));
        else
            mesh.SetColorMode(kModeCurvature, 0);
        DrawBatch(mesh);
        batchDrawn = true;
    }
    else
    {
        if (colorSets)
        {
            EnableColorMaterial();
        }
        else
        {
            glDisable(GL_COLOR_MATERIAL);
            glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        }
        if (!transparent)
            glEnableClientState(GL_COLOR_ARRAY);
        if (colorSets)
            mesh.SetColorMode(transparent ? kModeColorSetAlpha : kModeColorSet, 0);
        else
            mesh.SetColorMode(transparent ? kModeMaterialAlpha : kModeMaterial, 0);
        if (!transparent)
        {
            DrawIndexed(mesh);
        }
        else
        {
            DrawBatch(mesh);
            batchDrawn = true;
        }
    }
    if (colorSets)
        glDisable(GL_COLOR_MATERIAL);
    if (!batchDrawn)
    {
        // glInterleavedArrays enabled the colour array too; it must not point into the mesh after the draw.
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
    }
}

// The coarse level to draw in mesh's place: only in a context with buffers (a view's), and only for the
// material and colour-set modes (the curvature and patch colourings read data of the full mesh). Asking
// also starts the level's build, so that it is ready by the time the view moves.
std::shared_ptr<CMesh> CoarseLevel(const CMesh& mesh, bool curvatureColoring, int patchSet)
{
    CMeshBufferCache* cache = CMeshBufferCache::Current();
    if (cache == nullptr || curvatureColoring || patchSet > 0)
        return nullptr;
    std::shared_ptr<CMesh> level = CMeshDetailLevels::Find(mesh);
    if (!level || !cache->IsMoving())
        return nullptr;
    cache->NoteCoarseFrame();
    return level;
}

} // namespace

void RenderMesh(CMesh& mesh, const std::set<int>& selection, bool transparent, bool useColors,
                bool curvatureColoring, int patchSet)
{
    if (!selection.empty())
        DrawSelection(mesh, selection);
    if (const std::shared_ptr<CMesh> level = CoarseLevel(mesh, curvatureColoring, patchSet))
    {
        level->SetAlpha(mesh.GetAlpha());
        level->Update(CProgressManager());
        DrawSurface(*level, transparent, useColors, false, 0);
        return;
    }
    DrawSurface(mesh, transparent, useColors, curvatureColoring, patchSet);
}
