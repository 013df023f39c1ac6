#include "toolbox/gl/FindPointsInSight.h"

#include "common/GuiGlTestWindow.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

namespace
{
using Point = Toolbox::CPoint<float>;

// Depth-only drawing of the axis-aligned rectangle [x0, x1] x [y0, y1] at height z.
void Rectangle(float x0, float y0, float x1, float y1, float z)
{
    glBegin(GL_QUADS);
    glVertex3f(x0, y0, z);
    glVertex3f(x1, y0, z);
    glVertex3f(x1, y1, z);
    glVertex3f(x0, y1, z);
    glEnd();
}
} // namespace

// The eye 5 above the square [-1, 1]^2 at z = 0, a thin bar crossing in front of it at y = 0.5: a point is
// hidden only where the square covers it and its surroundings by more than the reach. The eye's distance is
// set in the model-view matrix, or in the projection as the panes set it.
TEST(FindPointsInSightTest, PointsBehindTheSurfaceAreHiddenAndThinShapesDoNotHideThem)
{
    for (const bool inProjection : {false, true})
    {
        CGuiGlTestWindow window(128, 128);
        ASSERT_TRUE(window.MakeCurrent());
        glViewport(0, 0, 128, 128);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 0.1, 10.0);
        if (inProjection)
            glTranslatef(0, 0, -5);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (!inProjection)
            glTranslatef(0, 0, -5);
        glEnable(GL_DEPTH_TEST);
        Rectangle(-1, -1, 1, 1, 0);
        Rectangle(-1, 0.48f, 1, 0.52f, 0.5f);
        glFinish();

        const struct
        {
            Point point;
            bool inSight;
            const char* where;
        } cases[] = {
            {{0, 0, 0.1f}, true, "in front of the square"},
            {{0, 0, 0}, true, "on the square"},
            {{0, 0, -0.05f}, true, "behind the square within the reach"},
            {{0, 0, -0.5f}, false, "behind the square"},
            {{1.5f, 1.5f, -0.5f}, true, "beside the square"},
            {{0, 0.5f, 0}, true, "on the square behind the thin bar"},
            {{4, 0, 0}, false, "outside the view"},
            {{0, 0, 6}, false, "behind the eye"},
        };
        std::vector<Point> points;
        for (const auto& c : cases)
            points.push_back(c.point);
        const std::vector<bool> inSight = FindPointsInSight(points, 0.1f);
        ASSERT_EQ(points.size(), inSight.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(cases[i].inSight, inSight[i])
                << cases[i].where << (inProjection ? ", distance in the projection" : "");
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}
