/*
 * Produces the display meshes, landmarks and framing extent of a specimen turned by a matrix. The
 * vertices are copied into a point set, moved together with the landmarks, and then joined with
 * the original triangles; the extent is taken last, from the finished combined mesh.
 */
#include "editor/BuildRetrodeformedResult.h"

#include "editor/ComputeFramingExtent.h"
#include "editor/FillMorphMeshes.h"
#include "editor/RetrodeformSpecimen.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include <vector>

std::array<float, 6> BuildRetrodeformedResult(const MathMatrixBase<float>& m, const CMesh& mesh,
                                              const CLandmarkData& sourceLandmarks, CMesh& red, CMesh& blue,
                                              CMesh& combined, CLandmarkData& landmarks)
{
    CSimplePointSet vertices;
    vertices.Reserve(mesh.GetVertexCount());
    // Added in index order, so that point i still belongs to vertex i when the triangles are
    // reused.
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        vertices.AddPoint(mesh.GetVertex(i), false, 0);
    CSimplePointSet moved;
    RetrodeformSpecimen(m, vertices, sourceLandmarks, moved, landmarks);
    // The turned specimen shows as the blue and combined surface; the red one is emptied.
    const CMesh empty;
    FillMorphMeshes(empty, mesh, CSimplePointSet(), moved, red, blue, combined);
    combined.Update(CProgressManager());
    std::vector<Toolbox::CPoint<float>> points;
    // Missing landmarks are left out, so that their stored positions cannot affect the framing.
    for (const CLandmarkPoint& point : landmarks.GetPoints())
        if (!point.missing)
            points.push_back(point.position);
    return ComputeFramingExtent(combined, points);
}
