/*
 * Draws an arrow mesh as a lit surface with a dark outline over it. Both take their vertices from
 * the same mesh, so the order of the calls and the depth offset decide what is visible.
 */
#include "landmarks/gl/DrawDirectionArrow.h"

#include "landmarks/CPrimitiveMesh.h"

#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

void DrawDirectionArrow(CPrimitiveMesh& arrow, bool highlighted)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (highlighted)
        SetMaterial(1, 1, 0, 1, 0.2f, 50);
    else
        SetMaterial(0, 0.5f, 1, 1, 0.2f, 50);
    glEnable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Offsets filled polygons only, not lines, so the outline at the same depth wins over the
    // surface.
    glPolygonOffset(2.5f, 2.5f);
    arrow.Render({}, false, false, false, 0, 0);

    SetMaterial(0.1f, 0.1f, 0.1f, 1, 0.2f, 50);
    glBegin(GL_LINE_STRIP);
    for (int v : arrow.outline)
    {
        // Render runs first, so the outline's indices are checked against the mesh as it is after
        // any update; a bad index is skipped and its neighbours are joined.
        if (v < 0 || v >= arrow.GetVertexCount())
            continue;
        if (v < arrow.GetVertexNormalCount())
        {
            const auto& n = arrow.GetVertexNormal(v);
            glNormal3f(n.x, n.y, n.z);
        }
        const auto& p = arrow.GetVertex(v);
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    glPopAttrib();
}
