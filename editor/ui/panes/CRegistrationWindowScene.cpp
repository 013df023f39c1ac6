// The scene furniture of the panes: bounding-box backdrop with its wall grid, axes and principal axes.
#include "editor/ui/panes/CRegistrationWindow.h"

#include "editor/DisplayFlags.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/DrawUnitCube.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace
{
using Corner = std::array<float, 3>;
constexpr std::array<Corner, 8> kCorners = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
constexpr std::array<std::array<int, 4>, 6> kFaces = {
    {{0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4}, {4, 5, 1, 0}, {1, 5, 6, 2}, {4, 0, 3, 7}}};

Corner Lerp(const Corner& a, const Corner& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Whether the face is seen from inside (a far wall): the z of the window-space cross product is >= 0.
bool FacesViewerFromInside(const std::array<int, 4>& face)
{
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::array<std::array<GLdouble, 3>, 3> w{};
    for (int i = 0; i < 3; ++i)
    {
        const Corner& c = kCorners[face[i]];
        gluProject(c[0], c[1], c[2], model, projection, viewport, &w[i][0], &w[i][1], &w[i][2]);
    }
    const double z = (w[1][0] - w[0][0]) * (w[2][1] - w[0][1]) - (w[1][1] - w[0][1]) * (w[2][0] - w[0][0]);
    return z >= 0.0;
}

void DrawWallGrid(const std::array<int, 4>& face)
{
    const Corner& a = kCorners[face[0]];
    const Corner& b = kCorners[face[1]];
    const Corner& c = kCorners[face[2]];
    const Corner& d = kCorners[face[3]];
    const Corner u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const Corner v = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    glNormal3f(u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]);
    glBegin(GL_LINES);
    for (int i = 1; i <= 9; ++i)
    {
        const float t = static_cast<float>(i) / 10.0f;
        for (const auto& [from, to] :
             {std::pair{Lerp(a, b, t), Lerp(d, c, t)}, std::pair{Lerp(a, d, t), Lerp(b, c, t)}})
        {
            glVertex3fv(from.data());
            glVertex3fv(to.data());
        }
    }
    glEnd();
}
} // namespace

void CRegistrationWindow::RenderScene()
{
    if ((GetDisplayFlags() & DisplayFlags::kBoundingBox) == 0)
        return;
    const CExtent& e = GetBounds();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glTranslatef(e[0], e[2], e[4]);
    glScalef(e[1] - e[0], e[3] - e[2], e[5] - e[4]);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    glEnable(GL_BLEND);
    SetMaterial(0.75f, 0.75f, 0.75f, 0.25f, 0.2f, 50.0f);
    DrawUnitCube(-1.0f);
    glDepthFunc(GL_LEQUAL);
    glLineWidth(2.0f);
    for (const auto& face : kFaces)
        if (FacesViewerFromInside(face))
            DrawWallGrid(face);
    glPopMatrix();
    glPopAttrib();
}

void CRegistrationWindow::DrawAxes()
{
    if ((GetDisplayFlags() & DisplayFlags::kAxes) == 0)
        return;
    const CExtent& e = GetBounds();
    const float dx = e[1] - e[0];
    const float dy = e[3] - e[2];
    const float dz = e[5] - e[4];
    const float h = std::max({dx, dy, dz}) * 0.025f * 0.25f;
    const Toolbox::CVector<float> origin(e[0] - h, e[2] - h, e[4] - h);
    const std::array<Toolbox::CVector<float>, 3> arrows = {Toolbox::CVector<float>(dx / 8, 0, 0),
                                                           Toolbox::CVector<float>(0, dy / 8, 0),
                                                           Toolbox::CVector<float>(0, 0, dz / 8)};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetMaterial(0.0f, 0.5f, 0.75f, 1.0f, 0.2f, 50.0f);
    for (const auto& arrow : arrows)
    {
        glPushMatrix();
        glTranslatef(origin.x, origin.y, origin.z);
        Toolbox::DrawArrow(arrow, h);
        glPopMatrix();
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor3f(0.0f, 0.5f, 0.75f);
    const char* labels[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i)
        DrawBitmapText(labels[i], origin.x + 1.02f * arrows[i].x, origin.y + 1.02f * arrows[i].y,
                       origin.z + 1.02f * arrows[i].z);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glPushMatrix();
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
    const float width =
        ((extents[1] - extents[0]) + (extents[3] - extents[2]) + (extents[5] - extents[4])) / 400.0f;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    SetMaterial(64.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f, 0.2f, 50.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    const std::array<const Toolbox::CVector<float>*, 3> axes = {&axis1, &axis2, &axis3};
    for (int i = 0; i < 3; ++i)
        for (float end : {extents[2 * i], extents[2 * i + 1]})
        {
            const float s = 1.25f * end;
            glPushMatrix();
            glTranslatef(centre.x, centre.y, centre.z);
            Toolbox::DrawArrow(Toolbox::CVector<float>(axes[i]->x * s, axes[i]->y * s, axes[i]->z * s),
                               width);
            glPopMatrix();
        }
    glPopAttrib();
}
