#include "toolbox/ExtractEnclosingComponent.h"

#include "toolbox/CMesh.h"
#include "toolbox/CPointKdTree.h"
#include "toolbox/LiesInsideSurface.h"
#include "toolbox/ListedInWords.h"
#include "toolbox/OpenRimEdges.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace
{

// An inner component holds a hundredth of the largest's triangles at least.
constexpr std::size_t kInnerShare = 100;

// The corners and edge middles of the open rim of the triangles of mesh (none when it is closed), for the
// nearness of pieces to it: a point within reach of a rim edge lies within reach plus a quarter of that
// edge's length of one of them.
void BuildRimPoints(const CMesh& mesh, const std::vector<int>& triangles, CPointKdTree& tree)
{
    std::vector<int> corners;
    corners.reserve(3 * triangles.size());
    for (const int t : triangles)
        for (int k = 0; k < 3; ++k)
            corners.push_back(mesh.GetTriangle(t).GetVertex(k));
    std::vector<Toolbox::CPoint<float>> points;
    for (const auto& [a, b] : OpenRimEdges(corners))
    {
        const Toolbox::CPoint<float>&pa = mesh.GetVertex(a), &pb = mesh.GetVertex(b);
        points.push_back(pa);
        points.emplace_back((pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2);
    }
    tree.Build(points, 0);
}

// Whether a corner of the piece lies within reach of the rim's points.
bool NearRim(const CMesh& mesh, const std::vector<int>& piece, const CPointKdTree& rim, double reach)
{
    std::vector<int> found;
    for (const int t : piece)
        for (int k = 0; k < 3; ++k)
        {
            rim.FindWithin(mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k)), static_cast<float>(reach),
                           found);
            if (!found.empty())
                return true;
        }
    return false;
}

} // namespace

CLeftOutParts ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, std::size_t smallestInner,
                                        const std::function<bool(const CPartInside&)>& held)
{
    CEnclosingRules rules;
    rules.smallestInner = smallestInner;
    rules.held = held;
    return ExtractEnclosingComponent(mesh, target, rules);
}

CLeftOutParts ExtractEnclosingComponent(const CMesh& mesh, CMesh& target, const CEnclosingRules& rules)
{
    const auto& held = rules.held;
    std::size_t smallestInner = rules.smallestInner;
    CLeftOutParts left;
    left.askedInputs = static_cast<bool>(held);
    std::vector<std::vector<int>> components;
    mesh.FindConnectedComponents(components);
    if (components.empty())
    {
        target.Clear();
        return left;
    }
    const auto largest = std::max_element(components.begin(), components.end(),
                                          [](const auto& a, const auto& b) { return a.size() < b.size(); });
    std::vector<int> kept = *largest;
    // Specks of a blend (a few nodes of the other sign beside a hole in an input) are far smaller than a
    // hollow of the shape.
    smallestInner = std::max(smallestInner, largest->size() / kInnerShare);
    left.smallestInner = static_cast<int>(smallestInner);
    if (components.size() > 1)
    {
        std::vector<float> vertices(3 * static_cast<std::size_t>(mesh.GetVertexCount()));
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                vertices[3 * static_cast<std::size_t>(v) + k] = mesh.GetVertex(v)[k];
        std::vector<int> corners(3 * static_cast<std::size_t>(mesh.GetTriangleCount()), 0);
        for (const int t : *largest)
            for (int k = 0; k < 3; ++k)
                corners[3 * static_cast<std::size_t>(t) + k] = mesh.GetTriangle(t).GetVertex(k);
        const std::vector<int32_t> indices(largest->begin(), largest->end());
        const CTriangleLineSearch search(vertices, corners, indices);
        std::vector<CTriangleLineSearch::Hit> hits;
        // The largest's rim, found when the first piece outside it is asked about.
        CPointKdTree rim;
        bool rimFound = false;
        const auto rimPoints = [&]() -> const CPointKdTree&
        {
            if (!rimFound)
                BuildRimPoints(mesh, *largest, rim), rimFound = true;
            return rim;
        };
        for (auto c = components.begin(); c != components.end(); ++c)
        {
            if (c == largest)
                continue;
            const int size = static_cast<int>(c->size());
            if (!LiesInsideSurface(
                    search, mesh.GetVertex(mesh.GetTriangle(c->front()).GetVertex(0)),
                    [](int) { return true; }, hits))
            {
                if (rules.heldApart && rules.heldApart(*c))
                    ++left.heldApart, kept.insert(kept.end(), c->begin(), c->end());
                else if (rules.rimReach > 0 && NearRim(mesh, *c, rimPoints(), rules.rimReach))
                {
                    ++left.atRim, left.atRimTriangles += size,
                        left.largestAtRim = std::max(left.largestAtRim, size);
                    left.atRimPlaces.push_back(PlaceOfPiece(mesh, *c));
                }
                else
                {
                    ++left.outside, left.outsideTriangles += size,
                        left.largestOutside = std::max(left.largestOutside, size);
                    left.outsidePlaces.push_back(PlaceOfPiece(mesh, *c));
                }
                continue;
            }
            const CPartInside part = PointInsidePart(mesh, *c);
            if (part.area > 0 && 3 * part.volume / part.area < rules.thinnest)
            {
                ++left.thin, left.thinTriangles += size;
                left.thickest = std::max(left.thickest, 3 * part.volume / part.area);
                left.thinPlaces.push_back(PlaceOfPiece(mesh, *c));
            }
            else if (c->size() >= smallestInner || (held && held(part)))
                kept.insert(kept.end(), c->begin(), c->end());
            else
            {
                ++left.inside, left.insideTriangles += size,
                    left.largestInside = std::max(left.largestInside, size);
                left.insideSolids += part.solid ? 1 : 0;
                left.insidePlaces.push_back(PlaceOfPiece(mesh, *c));
            }
        }
    }
    std::sort(kept.begin(), kept.end());
    left.kept = static_cast<int>(kept.size());
    mesh.CopyTriangles(kept, target);
    return left;
}

namespace
{

// "1 piece" or "3 pieces".
std::string Count(int n, const std::string& one, const std::string& many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// " (36 triangles; around (x, y, z), 2.5 voxels across)" or " (120 triangles in all, the largest 80;
// around ...; around ...)": places, when given, after the counts.
std::string Sizes(int parts, int triangles, int largest, const std::string& places = {})
{
    return " (" + Count(triangles, "triangle", "triangles") +
           (parts > 1 ? " in all, the largest " + std::to_string(largest) : "") + places + ")";
}

// What the specks were not taken for: "a cavity", "solid parts", "cavities or solid parts".
std::string SpeckKind(const CLeftOutParts& left)
{
    if (left.inside == 1)
        return left.insideSolids == 1 ? "a solid part" : "a cavity";
    if (left.insideSolids == 0)
        return "cavities";
    return left.insideSolids == left.inside ? "solid parts" : "cavities or solid parts";
}

// "; around (x, y, z), 2.5 voxels across" for the places of the parts; empty when none.
std::string Places(const std::vector<CPiecePlace>& places, double voxel, const CPlaceInFrame& place)
{
    return places.empty() ? std::string() : "; " + DescribePlaces(places, voxel, place);
}

// "1 part inside it (8 triangles) drawn flat ..." for the parts too thin to enclose anything (a flat wall
// has no facing to call it a cavity or a solid by); empty when none. A thickness that rounds to nothing is
// said as less than the least it is given in.
std::string DescribeThinParts(const CLeftOutParts& left, double voxel, const CPlaceInFrame& place)
{
    if (left.thin == 0)
        return {};
    const double thick = voxel > 0 ? left.thickest / voxel : left.thickest;
    std::ostringstream thickness;
    thickness.precision(2);
    if (thick < 0.005)
        thickness << "less than 0.01";
    else
        thickness << "at most " << thick;
    return Count(left.thin, "part", "parts") + " inside it (" +
           Count(left.thinTriangles, "triangle", "triangles") + (left.thin > 1 ? " in all" : "") +
           Places(left.thinPlaces, voxel, place) + ") drawn flat, enclosing next to nothing (" +
           thickness.str() + (voxel > 0 ? " voxels" : "") + " thick)";
}

} // namespace

std::string DescribeLeftOutParts(const CLeftOutParts& left, const std::string& surface, double voxel,
                                 const CPlaceInFrame& place)
{
    const std::string thin = DescribeThinParts(left, voxel, place);
    const int parts = left.outside + left.atRim + left.inside;
    if (parts == 0)
        return thin.empty() ? std::string() : surface + " left out " + thin + ".";
    std::vector<std::string> kinds;
    if (left.outside > 0)
        kinds.push_back(Count(left.outside, "piece", "pieces") + " apart from it" +
                        Sizes(left.outside, left.outsideTriangles, left.largestOutside,
                              Places(left.outsidePlaces, voxel, place)));
    if (left.atRim > 0)
        kinds.push_back(Count(left.atRim, "piece", "pieces") + " apart from it at the opening's rim, " +
                        (left.atRim == 1 ? "a shred" : "shreds") + " of the blend there" +
                        Sizes(left.atRim, left.atRimTriangles, left.largestAtRim,
                              Places(left.atRimPlaces, voxel, place)));
    if (left.inside > 0)
        kinds.push_back(Count(left.inside, "part", "parts") + " inside it" +
                        Sizes(left.inside, left.insideTriangles, left.largestInside,
                              Places(left.insidePlaces, voxel, place)) +
                        " that, under " + std::to_string(left.smallestInner) + " triangles" +
                        (left.inside == 1 ? ", was taken for a speck of the blend rather than "
                                          : " each, were taken for specks of the blend rather than ") +
                        SpeckKind(left) + (left.askedInputs ? ", as no input holds one there" : ""));
    return surface + " (" + Count(left.kept, "triangle", "triangles") + ") left out " +
           Count(parts, "small part", "small parts") + ": " + ListedInWords(kinds) +
           (thin.empty() ? "" : "; and " + thin) + ".";
}
