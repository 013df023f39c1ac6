/*
 * Copies the target into local arrays first and swaps them in at the end, so that count, points
 * and normals change together.
 */
#include "transfer/BlobGrid.h"

#include "toolbox/CMesh.h"

void BlobGrid::SetTarget(const CMesh& target)
{
    const int n = target.GetVertexCount();
    std::vector<double> points(3 * static_cast<std::size_t>(n));
    // Zero-filled, so vertices beyond the mesh's normal count get a zero normal and both arrays
    // keep three entries per vertex.
    std::vector<double> normals(3 * static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
    {
        const Toolbox::CPoint<float>& p = target.GetVertex(i);
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
        if (i < target.GetVertexNormalCount())
        {
            const Toolbox::CVector<float>& v = target.GetVertexNormal(i);
            normals[3 * i] = v.x;
            normals[3 * i + 1] = v.y;
            normals[3 * i + 2] = v.z;
        }
    }
    m_targetCount = n;
    m_targetPoints.swap(points);
    m_targetNormals.swap(normals);
}
