#pragma once

// Pictures read back from GL in the drawing tests: RGB rows, bottom row first.
#include "toolbox/CRGBImage.h"
#include "toolbox/gl/SetMaterial.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Picture = std::vector<std::uint8_t>;

// Clears the frame to white and sets the lit scene the mesh pictures are drawn in: a 45-degree square
// perspective out to farPlane, the light at (-7, 7, 25) in eye space, the eye at (eyeX, eyeY, eyeZ) looking
// at (x, y, z) with y up, depth test, lighting, normalised normals, alpha blending and an orange material.
// A turn of the model follows with glRotatef.
inline void SetUpLitMeshScene(double farPlane, double eyeX, double eyeY, double eyeZ, double x = 0, double y = 0,
                              double z = 0)
{
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 0.1, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat light[4] = {-7, 7, 25, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    gluLookAt(eyeX, eyeY, eyeZ, x, y, z, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    SetMaterial(1.0f, 128.0f / 255.0f, 64.0f / 255.0f, 1.0f, 0.2f, 50.0f);
}

// The back buffer's bottom-left square of side `size`, once drawing has finished.
inline Picture ReadBackPicture(int size)
{
    glFinish();
    Picture pixels(static_cast<std::size_t>(size) * size * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Number of pixels whose colour differs between two pictures of one size.
inline int DifferentPixels(const Picture& a, const Picture& b)
{
    int count = 0;
    for (std::size_t p = 0; p + 2 < a.size(); p += 3)
        count += (a[p] != b[p] || a[p + 1] != b[p + 1] || a[p + 2] != b[p + 2]) ? 1 : 0;
    return count;
}

// With TESSOREL_SCREENSHOT_DIR set, the square picture of side `size` is written there as name.ppm.
inline void WriteScreenshot(const Picture& picture, int size, const std::string& name)
{
    const char* folder = std::getenv("TESSOREL_SCREENSHOT_DIR");
    if (folder == nullptr)
        return;
    CRGBImage image;
    ASSERT_TRUE(image.Create(size, size, name.c_str(), picture.data()));
    std::string error;
    EXPECT_TRUE(image.WritePPM(std::string(folder) + "/" + name + ".ppm", error)) << error;
}
