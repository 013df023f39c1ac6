/*
 * Applies scaling, base-plane alignment, the blend factor and the target shape to the preview's Cg
 * mesh. Scaling and alignment pass the current landmark points along with the mesh so that the two
 * stay together.
 */
#include "trees/gl/CMeshLoader.h"

#include "trees/CLoaderSettings.h"
#include "trees/MeshTransforms.h"

void CMeshLoader::ScaleAboutCentre()
{
    ScaleMeshAndLandmarks(m_cgMesh, m_currentPoints, m_centre, m_scale);
}

void CMeshLoader::AlignToBasePlane()
{
    // Without settings or a reference frame there is no plane to align to, and the mesh stays as
    // it is.
    if (m_settings == nullptr || !m_settings->HasReferenceFrame())
        return;
    AlignMeshToBasePlane(m_cgMesh, m_currentPoints, m_baseCorners, m_settings->GetReferenceFrame());
}

bool CMeshLoader::GetBlend(float* blend) const
{
    if (blend == nullptr)
        return false;
    *blend = m_blend;
    return true;
}

bool CMeshLoader::SetBlend(float blend)
{
    m_blend = blend;
    m_cgMesh.SetBlend(blend);
    return true;
}

bool CMeshLoader::SetTargetMesh(const CMesh& mesh)
{
    m_cgMesh.SetTargetMesh(mesh);
    // The target's positions and normals travel in the Cg mesh's render arrays.
    m_cgMesh.SetUpdateFlags(m_cgMesh.GetUpdateFlags() | CMesh::kUpdateRenderBuffers);
    return true;
}
