#include "project/FaceLandmarksOutward.h"

#include "project/CMeshData.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace
{

// The index of the vertex of mesh nearest to each point, in one pass over the vertices.
std::vector<int> NearestVertices(const CMesh& mesh, const std::vector<Toolbox::CPoint<float>>& points)
{
    std::vector<int> nearest(points.size(), -1);
    std::vector<float> distance(points.size(), std::numeric_limits<float>::max());
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Toolbox::CPoint<float>& vertex = mesh.GetVertex(v);
        for (std::size_t k = 0; k < points.size(); ++k)
        {
            const float d = (vertex - points[k]).SquaredLength();
            if (d < distance[k])
                distance[k] = d, nearest[k] = v;
        }
    }
    return nearest;
}

} // namespace

int FaceLandmarksOutward(CMeshBlend::CMeshData& specimen)
{
    const CMesh& mesh = specimen.GetMesh();
    CLandmarkData& landmarks = specimen.GetLandmarks();
    if (specimen.GetOrientation().turned == 0 || mesh.GetVertexNormalCount() != mesh.GetVertexCount())
        return 0;
    std::vector<int> present;
    std::vector<Toolbox::CPoint<float>> positions;
    for (int p = 0; p < landmarks.GetNumberOfPoints(); ++p)
        if (!landmarks.GetPoint(p).missing)
        {
            present.push_back(p);
            positions.push_back(landmarks.GetPoint(p).position);
        }
    const std::vector<int> nearest = NearestVertices(mesh, positions);
    int turned = 0;
    for (std::size_t k = 0; k < present.size(); ++k)
    {
        CLandmarkPoint point = landmarks.GetPoint(present[k]);
        if (nearest[k] < 0 || point.normal.Dot(mesh.GetVertexNormal(nearest[k])) >= 0)
            continue;
        point.normal = point.normal * -1.0f;
        landmarks.SetPointRecord(present[k], point);
        ++turned;
    }
    return turned;
}
