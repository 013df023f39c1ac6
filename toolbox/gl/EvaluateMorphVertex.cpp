#include "toolbox/gl/EvaluateMorphVertex.h"

#include <algorithm>
#include <cmath>

namespace
{

using Vec4 = std::array<float, 4>;
using Vec3 = std::array<float, 3>;

Vec4 Multiply(const std::array<float, 16>& m, const Vec4& v)
{
    Vec4 out = {0, 0, 0, 0};
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            out[r] += m[r + 4 * c] * v[c];
    }
    return out;
}

// A zero vector stays zero (as in the program): the halfway vector vanishes where the light lies straight
// behind a vertex, and dividing by its length would colour the vertex NaN.
Vec3 Normalize3(Vec3 v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    for (float& x : v)
        x /= length;
    return v;
}

float Dot3(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

void EvaluateMorphVertex(const float* fromPos, const float* toPos, const float* fromNormal,
                         const float* toNormal, float alpha, const CMorphUniforms& uniforms,
                         std::array<float, 3>& position, std::array<float, 4>& color)
{
    const float f = uniforms.factor;
    Vec4 blended = {0, 0, 0, 1};
    for (int k = 0; k < 3; ++k)
        blended[k] = toPos[k] * f + fromPos[k] * (1.0f - f);

    const Vec3 from = Normalize3({fromNormal[0], fromNormal[1], fromNormal[2]});
    const Vec3 to = Normalize3({toNormal[0], toNormal[1], toNormal[2]});
    Vec4 normal = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k)
        normal[k] = to[k] * f + from[k] * (1.0f - f);

    // Eye space throughout: the position through the model-view, the normal through its inverse transpose.
    const Vec3 diffuse = {0.92f, 0.88f, 0.77f};
    const Vec3 specular = {1.0f, 1.0f, 1.0f};
    const Vec4 p = Multiply(uniforms.modelView, blended);
    const Vec3 light = {uniforms.lightVec[0] + uniforms.eyeVec[0], uniforms.lightVec[1] + uniforms.eyeVec[1],
                        uniforms.lightVec[2] + uniforms.eyeVec[2]};
    const Vec3 l = Normalize3({light[0] - p[0], light[1] - p[1], light[2] - p[2]});
    const Vec3 h =
        Normalize3({l[0] + uniforms.eyeVec[0], l[1] + uniforms.eyeVec[1], l[2] + uniforms.eyeVec[2]});
    const Vec4 eyeNormal = Multiply(uniforms.modelViewIT, normal);
    Vec3 n = Normalize3({eyeNormal[0], eyeNormal[1], eyeNormal[2]});
    float nDotL = Dot3(n, l);
    // Seen from behind, the surface is lit as its other side.
    if (nDotL < 0.0f)
    {
        n = {-n[0], -n[1], -n[2]};
        nDotL = -nDotL;
    }
    const float nDotH = Dot3(n, h);
    const float d = std::max(nDotL, 0.0f);
    const float s = nDotH < 0.0f ? 0.0f : std::pow(nDotH, 1.05f);
    for (int k = 0; k < 3; ++k)
        color[k] = 0.1f * diffuse[k] + 0.6f * d * diffuse[k] + 0.3f * s * specular[k];
    color[3] = alpha;
    position = {blended[0], blended[1], blended[2]};
}
