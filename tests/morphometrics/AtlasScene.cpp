/*
 * Builds small meshes and landmark sets in memory, so that tests know positions and indices
 * beforehand. BuildAtlas and BuildSpecimen run the same Build steps on data expected to be empty,
 * so primitives get equal indices on both sides and can be paired by fixed numbers. Pairings run
 * from specimen to atlas; MirrorPairs adds the way back and needs the specimen's active
 * correspondence to be the one to the atlas. The sphere and scan makers send mesh and landmarks
 * through one motion, which keeps the two in register.
 */
#include "AtlasScene.h"

#include "toolbox/NoisySphere.h"

#include <cmath>
#include <sstream>

namespace AtlasScene
{

void MakePlane(CMesh& mesh, int cells)
{
    mesh.Clear();
    const int side = cells + 1;
    // With 4 cells a side has 5 vertices: 25 vertices and 32 triangles. The knots must exist
    // before the loop below, as the triangle corners are set to their addresses.
    mesh.Allocate(side * side, 2 * cells * cells);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            mesh.GetVertex(j * side + i) =
                Toolbox::CPoint<float>(-10.0f + 20.0f * i / cells, -10.0f + 20.0f * j / cells, 0.0f);
    int t = 0;
    for (int j = 0; j < cells; ++j)
    {
        for (int i = 0; i < cells; ++i)
        {
            const int a = j * side + i;
            // Both triangles run counterclockwise seen from above, which turns the surface up
            // along z like the landmark normals. For 4 cells, the first cell gives {0, 1, 6} and
            // {0, 6, 5}.
            const int corners[2][3] = {{a, a + 1, a + side + 1}, {a, a + side + 1, a + side}};
            for (const auto& tri : corners)
            {
                for (int c = 0; c < 3; ++c)
                    mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(tri[c]));
                ++t;
            }
        }
    }
    mesh.Update(CProgressManager());
}

int AddPoint(CLandmarkData& data, float x, float y, bool missing)
{
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, y, 1);
    point.normal = Toolbox::CVector<float>(0, 0, 1);
    point.missing = missing;
    return data.FindOrAddPoint(point, -1);
}

namespace
{

CPrimitives Build(CLandmarkData& data, const CVariant& v)
{
    CPrimitives p;
    const int start = AddPoint(data, -6 + v.offsetX, 0, v.missingSingle0);
    const int end = AddPoint(data, 6 + v.offsetX, 0);
    p.single0 = data.AddSinglePoint(start);
    p.single1 = data.AddSinglePoint(end);
    const int middle = v.incompleteCurve ? -1 : AddPoint(data, 0 + v.offsetX, 0);
    p.curve = v.reversedCurve ? data.AddCurve(end, middle, start) : data.AddCurve(start, middle, end);
    CPatch::CIndexGrid grid{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid[static_cast<std::size_t>(3 * r + c)] =
                AddPoint(data, -4.0f + 4.0f * r + v.offsetX, 3.0f + 2.0f * c);
    // Copied before the turn, so patchPoints lists the points in the same row and column order for
    // every variant.
    p.patchPoints.assign(grid.begin(), grid.end());
    // Only the order of the grid's indices changes, not the points. A turn of 1 is paired in
    // BuildSpecimen with rotation (4 - 1) % 4 = 3; the modulo keeps 0 turns at 0 instead of 4.
    if (v.patchTurns != 0)
        grid = CPatch(grid).GetOrientedPointIndices(false, v.patchTurns);
    p.patch = data.AddPatch(grid);
    data.SetPatchDensity(p.patch, 5, 5);
    return p;
}

} // namespace

CPrimitives BuildAtlas(CLandmarkData& data)
{
    data.SetModelName("atlas.ply");
    return Build(data, CVariant());
}

CPrimitives BuildSpecimen(CLandmarkData& data, const std::string& name, const CVariant& variant)
{
    data.SetModelName(name);
    const CPrimitives p = Build(data, variant);
    data.SelectCorrespondence("atlas.ply");
    COneWayCurveCorrespondence* c = data.GetActiveCorrespondence();
    // The numbers 0 and 1, and the 0 of the curve and patch pairs, are the atlas's indices: Build
    // adds single0 first and just one curve and one patch.
    c->SetSinglePointPair(p.single0, 0);
    c->SetSinglePointPair(p.single1, 1);
    c->SetCurvePair(p.curve, 0, variant.reversedCurve);
    // The pairing orients the specimen's grid like the atlas's: the turn undone.
    c->SetPatchPair(p.patch, 0, false, (4 - variant.patchTurns) % 4);
    return p;
}

void MirrorPairs(const CLandmarkData& specimen, CLandmarkData& atlas)
{
    atlas.SelectCorrespondence(specimen.GetModelName());
    COneWayCurveCorrespondence* back = atlas.GetActiveCorrespondence();
    const COneWayCurveCorrespondence* forth = specimen.GetActiveCorrespondence();
    for (int i = 0; i < forth->GetNumberOfSinglePointPairs(); ++i)
        back->SetSinglePointPair(forth->GetSinglePointPair(i).b, forth->GetSinglePointPair(i).a);
    for (int i = 0; i < forth->GetNumberOfCurvePairs(); ++i)
    {
        const auto& pair = forth->GetCurvePair(i);
        back->SetCurvePair(pair.b, pair.a, pair.reversed);
    }
    for (int i = 0; i < forth->GetNumberOfPatchPairs(); ++i)
    {
        const auto& pair = forth->GetPatchPair(i);
        // The way back turns the other way: rotation 3 becomes 1, and 0 stays 0.
        back->SetPatchPair(pair.b, pair.a, pair.flip, (4 - pair.rotation) % 4);
    }
}

void MakeSphereSpecimen(CMeshBlend::CMeshData& specimen, const std::string& name, const Motion& motion,
                        bool curve, float middle)
{
    using Point = Toolbox::CPoint<float>;
    static const float kDirections[][3] = {{1, 0, 0},        {-1, 0, 0},       {0, 0.8f, 0.6f},
                                           {0, -0.6f, 0.8f}, {0.6f, 0, -0.8f}, {0, 1, 0}};
    CMesh sphere = NoisySphere::Make(6, 0);
    for (int v = 0; v < sphere.GetVertexCount(); ++v)
        sphere.GetVertex(v) = motion(sphere.GetVertex(v));
    sphere.Update(CProgressManager());
    specimen.GetMesh() = sphere;
    CLandmarkData& data = specimen.GetLandmarks();
    data.SetModelName(name);
    auto add = [&](float x, float y, float z)
    {
        const float length = std::sqrt(x * x + y * y + z * z);
        const Point p(x / length, y / length, z / length);
        // The tip lies on the same ray at twice the radius. Moved tip minus moved point drops the
        // shift, and dividing by its length removes the scale: a doubling gives length 2, stored
        // as 1.
        const Point tip(2 * p.x, 2 * p.y, 2 * p.z);
        CLandmarkPoint point;
        point.position = motion(p);
        const Toolbox::CVector<float> n = motion(tip) - point.position;
        const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        point.normal = Toolbox::CVector<float>(n.x / nl, n.y / nl, n.z / nl);
        return data.FindOrAddPoint(point, -1);
    };
    std::vector<int> singles;
    for (const auto& d : kDirections)
        singles.push_back(data.AddSinglePoint(add(d[0], d[1], d[2])));
    int curveIndex = -1;
    if (curve)
    {
        // An arc from (0.6, 0, 0.8) over (0, 0, 1)-ish to (-0.6, 0, 0.8), in the plane y = 0.2.
        const float a0 = 0.6435f;
        const float a1 = 3.1416f - 0.6435f;
        // a0 has cosine 0.8 and sine 0.6, and a1 is its mirror image across x = 0. middle = 0.5
        // gives 1.5708, the top of the arc; other values slide the middle point while both ends
        // stay.
        const float am = a0 + middle * (a1 - a0);
        curveIndex =
            data.AddCurve(add(std::cos(a0), 0.2f, std::sin(a0)), add(std::cos(am), 0.2f, std::sin(am)),
                          add(std::cos(a1), 0.2f, std::sin(a1)));
    }
    if (name == "atlas.ply")
        return;
    data.SelectCorrespondence("atlas.ply");
    for (std::size_t i = 0; i < singles.size(); ++i)
        data.GetActiveCorrespondence()->SetSinglePointPair(singles[i], static_cast<int>(i));
    // Curve 0 must exist on the atlas too, so both have to be made with curve set.
    if (curve)
        data.GetActiveCorrespondence()->SetCurvePair(curveIndex, 0, false);
}

void MakeScanSpecimen(CMeshBlend::CMeshData& specimen, const std::string& name, const CMesh& mesh,
                      const std::vector<Toolbox::CPoint<float>>& points, const Motion& motion)
{
    using Point = Toolbox::CPoint<float>;
    CMesh moved = mesh;
    moved.SetUpdateFlags(CMesh::kUpdateBounds | CMesh::kUpdateVertexNormals);
    moved.Update(CProgressManager());
    // Keeps the unmoved vertices and their normals, because the given points refer to the mesh
    // before the motion.
    const CMesh source = moved;
    for (int v = 0; v < moved.GetVertexCount(); ++v)
        moved.GetVertex(v) = motion(moved.GetVertex(v));
    moved.Update(CProgressManager());
    specimen.GetMesh() = moved;
    CLandmarkData& data = specimen.GetLandmarks();
    data.SetModelName(name);
    std::vector<int> singles;
    for (const Point& p : points)
    {
        // On a tie the lower index stays. The mesh needs at least one vertex, as vertex 0 is read
        // even if the search finds nothing.
        int nearest = 0;
        float best = INFINITY;
        for (int v = 0; v < source.GetVertexCount(); ++v)
        {
            const float d = (source.GetVertex(v) - p).SquaredLength();
            if (d < best)
                best = d, nearest = v;
        }
        const auto& n = source.GetVertexNormal(nearest);
        const Point tip(p.x + n.x, p.y + n.y, p.z + n.z);
        CLandmarkPoint point;
        point.position = motion(p);
        point.normal = motion(tip) - point.position;
        singles.push_back(data.AddSinglePoint(data.FindOrAddPoint(point, -1)));
    }
    if (name == "atlas.ply")
        return;
    data.SelectCorrespondence("atlas.ply");
    for (std::size_t i = 0; i < singles.size(); ++i)
        data.GetActiveCorrespondence()->SetSinglePointPair(singles[i], static_cast<int>(i));
}

} // namespace AtlasScene
