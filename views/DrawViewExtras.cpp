/*
 * Draws the extras around a document with fixed-function OpenGL: its extent as a solid or as
 * see-through walls with grids, arrows and axes, and sets the colour of a glove hand. The drawing
 * functions expect model-view matrix mode and bracket their work with pushed attributes and a
 * pushed matrix, so the caller's state comes back. Both extent functions draw a unit cube through
 * the same mapping, and DrawAxes can use DrawFatVector for its arrows. SetHandMaterial restores
 * nothing, as its material is meant for what is drawn next.
 */
#include "views/DrawViewExtras.h"

#include "toolbox/CSimpleMesh.h"
#include "toolbox/gl/DrawArrow.h"
#include "toolbox/gl/DrawBitmapText.h"
#include "toolbox/gl/DrawUnitCube.h"
#include "toolbox/gl/RotateGLToVector.h"
#include "toolbox/gl/SetMaterial.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>

namespace OpenGL
{

namespace
{

// Translates to the extent's minimum corner and scales by its sizes: the extent becomes the unit cube.
void MapUnitCubeOntoExtent(const CExtent& e)
{
    // The call made last acts first on a vertex: it is scaled, then moved. With x from 10 to 30, a
    // cube x of 0.5 becomes 0.5 * 20 + 10 = 20.
    glTranslatef(e[0], e[2], e[4]);
    glScalef(e[1] - e[0], e[3] - e[2], e[5] - e[4]);
}

using CCorner = std::array<float, 3>;

CCorner Lerp(const CCorner& a, const CCorner& b, float t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// The grid of a wall whose corners A, B, C, D run around it.
void DrawWallGrid(const CCorner& a, const CCorner& b, const CCorner& c, const CCorner& d)
{
    const Toolbox::CVector<float> ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const Toolbox::CVector<float> ac(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
    const Toolbox::CVector<float> normal = Toolbox::CrossProduct(ab, ac);
    glBegin(GL_LINES);
    glNormal3f(normal.x, normal.y, normal.z);
    // Nine steps divide the wall into tenths and leave out its edges. The order of the four points
    // matters, since GL_LINES joins them in pairs: one line from side AD to side BC, one from AB
    // to DC.
    for (int i = 1; i <= 9; ++i)
    {
        const float t = static_cast<float>(i) / 10.0f;
        for (const CCorner& p : {Lerp(a, d, t), Lerp(b, c, t), Lerp(a, b, t), Lerp(d, c, t)})
            glVertex3f(p[0], p[1], p[2]);
    }
    glEnd();
}

} // namespace

void DrawSolidExtent(const CExtent& extent)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    MapUnitCubeOntoExtent(extent);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetMaterial(0.75f, 0.6f, 0.2f, 1.0f, 0.2f, 50.0f);
    DrawUnitCube(1.0f);
    glPopMatrix();
    glPopAttrib();
}

void DrawDocumentExtent(const CExtent& extent)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    MapUnitCubeOntoExtent(extent);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_FLAT);
    // No blend function is set here, so the one already in force applies.
    glEnable(GL_BLEND);
    SetMaterial(0.75f, 0.75f, 0.75f, 0.25f, 0.2f, 50.0f);
    DrawUnitCube(-1.0f);
    // The grid lies in the planes of the walls just drawn; GL_LEQUAL lets fragments of equal depth
    // through, which GL_LESS would reject.
    glDepthFunc(GL_LEQUAL);
    glLineWidth(2.0f);
    static const CCorner kCorners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Each face lists its corners counter-clockwise as seen from inside the box, which also makes
    // the normals in DrawWallGrid point inwards. The test on turn below relies on this order.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4},
                                     {4, 5, 1, 0}, {1, 5, 6, 2}, {4, 0, 3, 7}};
    GLdouble modelView[16];
    GLdouble projection[16];
    GLint viewport[4];
    // Read after the extent mapping, so gluProject takes unit cube corners straight to window
    // pixels.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const auto& face : kFaces)
    {
        GLdouble w[3][3];
        for (int k = 0; k < 3; ++k)
        {
            const CCorner& c = kCorners[face[k]];
            gluProject(c[0], c[1], c[2], modelView, projection, viewport, &w[k][0], &w[k][1], &w[k][2]);
        }
        // Twice the signed area of the projected triangle, positive when counter-clockwise: (0,0),
        // (10,0), (10,10) gives 100. Walls showing their inner side thus get a grid, while the
        // near ones, seen from outside, do not.
        const double turn =
            (w[1][0] - w[0][0]) * (w[2][1] - w[0][1]) - (w[1][1] - w[0][1]) * (w[2][0] - w[0][0]);
        if (turn >= 0.0)
            DrawWallGrid(kCorners[face[0]], kCorners[face[1]], kCorners[face[2]], kCorners[face[3]]);
    }
    glDisable(GL_CULL_FACE);
    glPopMatrix();
    glPopAttrib();
}

void DrawFatVector(const Toolbox::CVector<float>& v, float width, const Toolbox::CSimpleMesh& arrowMesh)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    Toolbox::RotateGLToVector(v);
    // The mesh's x axis is stretched to the vector's length, and its cross-section by 20 times
    // width.
    glScaled(v.Length(), 20.0 * width, 20.0 * width);
    glEnable(GL_LIGHTING);
    arrowMesh.Render();
    glPopMatrix();
    glPopAttrib();
}

void DrawAxes(const CExtent& e, const std::set<int>& values, const Toolbox::CSimpleMesh& arrowMesh)
{
    const float dx = e[1] - e[0];
    const float dy = e[3] - e[2];
    const float dz = e[5] - e[4];
    // This is 1/160 of the longest side. Sides of 160, 80 and 40 give w = 1 and arrows 20, 10 and
    // 5 long, starting one unit outside the minimum corner on each axis.
    const float w = std::max({dx, dy, dz}) * 0.025f * 0.25f;
    const Toolbox::CVector<float> origin(e[0] - w, e[2] - w, e[4] - w);
    const Toolbox::CVector<float> axes[3] = {{dx / 8, 0, 0}, {0, dy / 8, 0}, {0, 0, dz / 8}};
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetMaterial(0.0f, 0.5f, 0.75f, 1.0f, 0.2f, 50.0f);
    for (const Toolbox::CVector<float>& axis : axes)
    {
        glPushMatrix();
        glTranslatef(origin.x, origin.y, origin.z);
        // In values, 2 selects the mesh arrows and 1 adds the letters; the two are independent.
        if (values.count(2))
            DrawFatVector(axis, w, arrowMesh);
        else
            Toolbox::DrawArrow(axis, w);
        glPopMatrix();
    }
    if (values.count(1))
    {
        // The letters in the axes' colour, unlit: a lit raster position takes no colour of its own here.
        glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(0.0f, 0.5f, 0.75f);
        const char* letters[3] = {"x", "y", "z"};
        // The factor 1.02 sets each letter just past its arrow's tip, at 20.4 for an arrow 20
        // long.
        for (int i = 0; i < 3; ++i)
            DrawBitmapTextAt(letters[i], origin + 1.02f * axes[i]);
        glPopAttrib();
    }
    // Moving back by half of w centres the cube of side w on the point where the arrows start.
    glTranslatef(origin.x - w / 2, origin.y - w / 2, origin.z - w / 2);
    glScalef(w, w, w);
    DrawUnitCube(1.0f);
    glPopMatrix();
    glPopAttrib();
}

void SetHandMaterial(int contactMask)
{
    float r = 0.9f;
    float g = 0.9f;
    float b = 0.9f;
    // The highest of the four bits wins: a mask of 5 (4 + 1) takes the colour of 4. With none of
    // them set, the light grey stays.
    if (contactMask & 8)
        r = 0.98f, g = 0.52f, b = 0.36f;
    else if (contactMask & 4)
        r = 0.58f, g = 0.95f, b = 0.39f;
    else if (contactMask & 2)
        r = 0.39f, g = 0.73f, b = 0.95f;
    else if (contactMask & 1)
        r = 0.72f, g = 0.39f, b = 0.96f;
    SetMaterial(r, g, b, 1.0f, 0.2f, 50.0f);
}

} // namespace OpenGL
