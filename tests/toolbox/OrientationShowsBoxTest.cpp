// Whether an orientation shows a mesh's bounds: the view the program makes (a perspective looking down -z
// from a camera distance) against boxes it shows, close-ups from inside them, and boxes of another mesh.

#include "toolbox/CViewOrientation.h"
#include "toolbox/OrientationShowsBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// The program's projection: 45 degrees, square, near 0.1, far 1000, then the camera pulled back by distance
// (OpenGL's column order, as glGetFloatv fills it).
CViewOrientation ProgramView(float distance)
{
    const float f = 1.0f / std::tan(45.0f * 3.14159265f / 360.0f);
    const float nearPlane = 0.1f;
    const float farPlane = 1000.0f;
    CViewOrientation view;
    view.width = view.height = 400;
    view.modelView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float m10 = (farPlane + nearPlane) / (nearPlane - farPlane);
    const float m14 = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    view.projection = {f, 0, 0, 0, 0, f, 0, 0, 0, 0, m10, -1, 0, 0, -distance * m10 + m14, distance};
    return view;
}

} // namespace

TEST(OrientationShowsBoxTest, ViewsThatShowTheBoxAndViewsThatDoNot)
{
    const std::array<float, 6> unit = {-1, 1, -1, 1, -1, 1};
    const std::array<float, 6> elsewhere = {100, 102, 100, 102, 100, 102}; // another mesh's place
    const std::array<float, 6> large = {-50, 50, -50, 50, -50, 50};        // a mesh in other units
    // A wide box reaching behind the eye: the view sees its far wall, no corner and not its centre.
    const std::array<float, 6> wall = {-10, 10, -10, 10, -1, 20};
    const std::array<float, 6> ahead = {-10, 10, -10, 10, -5000, -4000}; // past the far plane
    CViewOrientation broken = ProgramView(5);
    broken.modelView[5] = std::numeric_limits<float>::quiet_NaN();
    CViewOrientation turned = ProgramView(5);
    turned.modelView = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}; // 90 degrees about y
    struct Case
    {
        const char* name;
        CViewOrientation view;
        std::array<float, 6> box;
        bool shown;
    };
    const Case cases[] = {
        {"WholeBoxInFront", ProgramView(5), unit, true},
        {"TurnedAboutTheBox", turned, unit, true},
        {"CloseUpOfAPart", ProgramView(1.5f), unit, true},
        {"CloseUpWithTheEyeInsideTheBox", ProgramView(0.5f), unit, true},
        {"EyeInsideALargerMesh", ProgramView(5), large, true},
        {"CloseUpOfAWallNoCornerInView", ProgramView(5), wall, true},
        {"BoxPastTheFarPlane", ProgramView(0.5f), ahead, false},
        {"BoxBesideTheView", ProgramView(5), {3, 4, -0.5f, 0.5f, -0.5f, 0.5f}, false},
        {"PartOfABoxNoCornerNorCentreInView", ProgramView(5), {1, 10, -10, 10, -2, -1.5f}, true},
        {"BoxOfAnotherMeshOutOfView", ProgramView(5), elsewhere, false},
        {"BoxBehindTheCamera", ProgramView(-5), unit, false},
        {"NotANumber", broken, unit, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.shown, OrientationShowsBox(c.view, c.box));
    }
}
