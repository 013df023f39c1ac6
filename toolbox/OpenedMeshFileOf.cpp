/*
 * Condenses what a freshly read mesh still carries, and what its reader reported as dropped, into
 * flags and texts.
 */
#include "toolbox/OpenedMeshFileOf.h"

#include "toolbox/CMesh.h"
#include "toolbox/MeshFileSupport.h"

COpenedMeshFile OpenedMeshFileOf(const CMesh& mesh, const CPlyFile::ReadSummary* summary)
{
    COpenedMeshFile opened;
    opened.vertexColors = mesh.IsColored();
    // Without file attributes both flags keep their defaults.
    if (const CVertexFileAttributes* kept = mesh.GetFileAttributes())
    {
        opened.normals = !kept->normals.empty();
        opened.textureCoordinates = !kept->textureCoordinates.empty();
    }
    opened.faceColors = mesh.GetFileFaceColors() != nullptr;
    if (summary == nullptr)
        return opened;
    // Tied to the colours the mesh really kept: a summary reporting float face colours does not
    // count when the mesh has none.
    opened.floatFaceColors = opened.faceColors && summary->floatFaceColors;
    if (!summary->unkeptVertexProperties.empty())
        opened.unkept.push_back(NameVertexProperties(summary->unkeptVertexProperties));
    if (!summary->unkeptFaceProperties.empty())
        opened.unkept.push_back(NameFaceProperties(summary->unkeptFaceProperties));
    return opened;
}
