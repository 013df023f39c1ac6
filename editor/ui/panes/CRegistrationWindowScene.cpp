// The scene furniture of the panes: bounding-box backdrop with its wall grid, axes and principal axes.
#include "editor/ui/panes/CRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "views/DrawViewExtras.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/DrawUnitCube.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>

#include <algorithm>

void CRegistrationWindow::RenderScene()
{
    if ((GetDisplayFlags() & DisplayFlags::kBoundingBox) == 0)
        return;
    // The far walls of the box with their grids, as the mesh view draws its bounding box. They are a
    // backdrop and write no depth: landmark labels and shapes reaching past them are drawn whole over
    // them, not cut at the walls.
    glDepthMask(GL_FALSE);
    OpenGL::DrawDocumentExtent(GetBounds());
    // Restored by hand because nothing here pushes the attributes: left off, later drawing would
    // write no depth, and glClear would not clear the depth buffer.
    glDepthMask(GL_TRUE);
}

void CRegistrationWindow::DrawAxes()
{
    if ((GetDisplayFlags() & DisplayFlags::kAxes) == 0)
        return;
    const CExtent& e = GetBounds();
    const float dx = e[1] - e[0];
    const float dy = e[3] - e[2];
    const float dz = e[5] - e[4];
    // Arrow width and corner offset follow the largest side. With an extent of -1 to 1 on all
    // axes, h = 2 * 0.025 * 0.25 = 0.0125, so the arrows start at -1.0125, just outside the box,
    // and are 2 / 8 = 0.25 long.
    const float h = std::max({dx, dy, dz}) * 0.025f * 0.25f;
    const Toolbox::CVector<float> origin(e[0] - h, e[2] - h, e[4] - h);
    const std::array<Toolbox::CVector<float>, 3> arrows = {Toolbox::CVector<float>(dx / 8, 0, 0),
                                                           Toolbox::CVector<float>(0, dy / 8, 0),
                                                           Toolbox::CVector<float>(0, 0, dz / 8)};
    // The attribute stack does not hold matrices, so the translations below need their own push
    // and pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetMaterial(0.0f, 0.5f, 0.75f, 1.0f, 0.2f, 50.0f);
    for (const auto& arrow : arrows)
    {
        glPushMatrix();
        glTranslatef(origin.x, origin.y, origin.z);
        Toolbox::DrawArrow(arrow, h);
        glPopMatrix();
    }
    // With lighting on, the labels would take the material's colour and ignore glColor3f.
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 0.5f, 0.75f);
    const char* labels[] = {"x", "y", "z"};
    // Labels sit 2 percent of the arrow's length beyond its tip.
    for (int i = 0; i < 3; ++i)
        DrawBitmapText(labels[i], origin.x + 1.02f * arrows[i].x, origin.y + 1.02f * arrows[i].y,
                       origin.z + 1.02f * arrows[i].z);
    // Needed again for the lit cube at the origin; the caller's own settings come back with
    // glPopAttrib.
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glPushMatrix();
    // The shift comes before glScalef, so it is half of h in scene units, not in units of the
    // scaled cube.
    glTranslatef(origin.x - h / 2, origin.y - h / 2, origin.z - h / 2);
    glScalef(h, h, h);
    DrawUnitCube(1.0f);
    glPopMatrix();
    glPopAttrib();
}

void CRegistrationWindow::DrawPrincipalAxes(const Toolbox::CPoint<float>& centre,
                                            const Toolbox::CVector<float>& axis1,
                                            const Toolbox::CVector<float>& axis2,
                                            const Toolbox::CVector<float>& axis3,
                                            const std::array<float, 6>& extents)
{
    if ((GetDisplayFlags() & DisplayFlags::kPrincipalAxes) == 0)
        return;
    // A common width for the six arrows, from the sum of the sizes: three sizes of 2 give 6 / 400
    // = 0.015.
    const float width =
        ((extents[1] - extents[0]) + (extents[3] - extents[2]) + (extents[5] - extents[4])) / 400.0f;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetMaterial(64.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f, 0.2f, 50.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const std::array<const Toolbox::CVector<float>*, 3> axes = {&axis1, &axis2, &axis3};
    for (int i = 0; i < 3; ++i)
        for (float end : {extents[2 * i], extents[2 * i + 1]})
        {
            // The sign of the end picks the arrow's direction: with a unit axis, extents of -2 and
            // 3 give one arrow 2.5 long against the axis and one 3.75 long along it.
            const float s = 1.25f * end;
            glPushMatrix();
            glTranslatef(centre.x, centre.y, centre.z);
            Toolbox::DrawArrow(Toolbox::CVector<float>(axes[i]->x * s, axes[i]->y * s, axes[i]->z * s),
                               width);
            glPopMatrix();
        }
    glPopAttrib();
}
