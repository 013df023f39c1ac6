/*
 * Reads a midline surface's middle vertex and its normal from the surface's mesh, either from a
 * surface at hand or from a temporary one built from landmarks.
 */
#include "editor/MidlineMiddleVertex.h"

#include "editor/CMidlineSurface.h"

bool GetMidlineMiddleVertex(const CMidlineSurface& surface, std::array<float, 6>& middleVertex)
{
    const CMesh& mesh = surface.GetMesh();
    // By index: in a 5 by 5 grid stored row by row, 25 / 2 = 12 is row 2, column 2, counted from
    // 0.
    const int middle = mesh.GetVertexCount() / 2;
    if (mesh.GetVertexCount() == 0)
        return false;
    const Toolbox::CPoint<float>& position = mesh.GetVertex(middle);
    Toolbox::CVector<float> normal;
    mesh.ComputeVertexNormal(middle, normal);
    middleVertex = {position.x, position.y, position.z, normal.x, normal.y, normal.z};
    return true;
}

bool ComputeMidlineMiddleVertex(const CLandmarkData& landmarks, std::vector<int> dimensions,
                                const Toolbox::CVector<float>& secondAxis, std::array<float, 6>& middleVertex)
{
    CMidlineSurface surface;
    surface.Update(dimensions, landmarks, secondAxis);
    return surface.IsDrawable() && GetMidlineMiddleVertex(surface, middleVertex);
}
