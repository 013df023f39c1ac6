/*
 * Measures a specimen's size from its mesh, or from its landmarks when the mesh has no vertices to
 * measure.
 */
#include "landmarks/GetMeshDataScale.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CBoundingBox.h"
#include "toolbox/CMesh.h"

float GetMeshDataScale(const CMesh& mesh, const CLandmarkData& landmarks)
{
    if (mesh.GetVertexCount() > 0)
        return mesh.GetSizeScale();
    const std::array<float, 6> b = landmarks.GetBounds();
    return Toolbox::CBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]).GetBoxSizeScale();
}
