#pragma once

#include <array>

// The uniforms of the morph vertex program (resource CGSOURCE 191).
struct CMorphUniforms
{
    // Blend from the first shape (0) to the second (1).
    float factor = 0.0f;
    // ModelViewProj = projection * model-view, ModelView, and ModelViewIT = the inverse transpose of the
    // model-view, in OpenGL's column order.
    std::array<float, 16> modelViewProj = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> modelView = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> modelViewIT = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Added to eyeVec to place the light in eye coordinates; eyeVec (towards the viewer) also forms the half
    // vector.
    std::array<float, 4> lightVec = {0.0f, 0.0f, 0.0f, 0.0f};
    std::array<float, 3> eyeVec = {0.0f, 0.0f, 1.0f};
};

// One vertex through the morph vertex program, on the CPU with the program's arithmetic: the position
// blended between fromPos and toPos, the normal blended between the normalised normals, and the colour lit
// in eye space with diffuse (0.92, 0.88, 0.77) and white specular of exponent 1.05 in the program's own light
// model; a vertex whose normal faces away from the light is lit as its other side.
// In:  fromPos, toPos, fromNormal, toNormal - three floats each; alpha - the vertex colour's alpha.
// Out: position - the blended position in model coordinates (ModelViewProj maps it to the clip position);
//      color - red, green, blue, alpha.
void EvaluateMorphVertex(const float* fromPos, const float* toPos, const float* fromNormal,
                         const float* toNormal, float alpha, const CMorphUniforms& uniforms,
                         std::array<float, 3>& position, std::array<float, 4>& color);
