// The CPU form of the morph vertex program where its light model degenerates.
#include "toolbox/gl/EvaluateMorphVertex.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(EvaluateMorphVertexTest, VertexStraightBeyondTheLightIsLitWithoutSpecular)
{
    // The light sits at (0, 0, 1) on the eye axis; a vertex at (0, 0, 2) sees it straight ahead against the
    // eye direction (lit as its other side), so the halfway vector vanishes: full diffuse, no specular, no NaN.
    const float position[3] = {0.0f, 0.0f, 2.0f};
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    std::array<float, 3> blended;
    std::array<float, 4> color;
    EvaluateMorphVertex(position, position, normal, normal, 0.8f, CMorphUniforms(), blended, color);
    const float diffuse[3] = {0.92f, 0.88f, 0.77f};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(color[k], 0.7f * diffuse[k], 1e-5f) << k;
    EXPECT_FLOAT_EQ(color[3], 0.8f);
}
