#include "toolbox/OrientationShowsBox.h"

#include "toolbox/CMatrix4x4.h"
#include "toolbox/CViewOrientation.h"

#include <cmath>
#include <vector>

namespace
{

using Vector4 = CMatrix4x4::Vector4;
using Polygon = std::vector<Vector4>;

CMatrix4x4 ToMatrix(const std::array<float, 16>& values)
{
    std::array<double, 16> entries{};
    for (std::size_t i = 0; i < 16; ++i)
        entries[i] = values[i];
    return CMatrix4x4(entries);
}

bool InsideBox(const Vector4& p, const std::array<float, 6>& box)
{
    return p[0] >= box[0] && p[0] <= box[1] && p[1] >= box[2] && p[1] <= box[3] && p[2] >= box[4] &&
           p[2] <= box[5];
}

// Signed distance of a clip-space point from one of the six planes of the view volume (w + x >= 0,
// w - x >= 0, and the same for y and z); not negative on the inner side.
double PlaneSide(const Vector4& c, int plane)
{
    const double coordinate = c[static_cast<std::size_t>(plane / 2)];
    return plane % 2 == 0 ? c[3] + coordinate : c[3] - coordinate;
}

// Cuts a convex polygon in clip coordinates down to the part on the inner side of one plane.
Polygon ClipByPlane(const Polygon& polygon, int plane)
{
    Polygon kept;
    for (std::size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector4& a = polygon[i];
        const Vector4& b = polygon[(i + 1) % polygon.size()];
        const double da = PlaneSide(a, plane);
        const double db = PlaneSide(b, plane);
        if (da >= 0.0)
            kept.push_back(a);
        if ((da >= 0.0) != (db >= 0.0))
        {
            const double t = da / (da - db);
            kept.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]),
                            a[3] + t * (b[3] - a[3])});
        }
    }
    return kept;
}

// Whether some of one face of the box (0 .. 5: the faces at minimum x, maximum x, minimum y, ...) lies in
// the view volume.
bool FaceInView(const CMatrix4x4& toClip, const std::array<float, 6>& box, int face)
{
    const std::size_t axis = static_cast<std::size_t>(face / 2);
    const std::size_t u = (axis + 1) % 3;
    const std::size_t v = (axis + 2) % 3;
    static const int kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Polygon polygon;
    for (const auto& corner : kCorners)
    {
        Vector4 p{0.0, 0.0, 0.0, 1.0};
        p[axis] = box[static_cast<std::size_t>(face)];
        p[u] = box[2 * u + static_cast<std::size_t>(corner[0])];
        p[v] = box[2 * v + static_cast<std::size_t>(corner[1])];
        toClip.Transform(p);
        polygon.push_back(p);
    }
    for (int plane = 0; plane < 6 && !polygon.empty(); ++plane)
        polygon = ClipByPlane(polygon, plane);
    return !polygon.empty();
}

} // namespace

bool OrientationShowsBox(const CViewOrientation& orientation, const std::array<float, 6>& box)
{
    CMatrix4x4 toClip;
    CMatrix4x4::Multiply(ToMatrix(orientation.projection), ToMatrix(orientation.modelView), toClip);
    CMatrix4x4 toModel = toClip;
    if (!toModel.Invert())
        return false;
    // Two convex solids meet when a face of one crosses the other or one holds the other: a face of the box
    // in the view volume, or the volume's middle (clip-space origin) inside the box.
    for (int face = 0; face < 6; ++face)
    {
        if (FaceInView(toClip, box, face))
            return true;
    }
    Vector4 middle = {0.0, 0.0, 0.0, 1.0};
    toModel.Transform(middle);
    if (!(std::abs(middle[3]) > 1e-300))
        return false;
    return InsideBox({middle[0] / middle[3], middle[1] / middle[3], middle[2] / middle[3], 1.0}, box);
}
