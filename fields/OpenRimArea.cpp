/*
 * Measures the strips of wall between the open rims of aligned scans, in square voxels. Each mesh
 * is first reduced to a strided set of rim samples plus its full rim length, and once at least two
 * rims prove non-empty, a point tree of each surface is built too. Every sample then finds its
 * nearest sample on another scan's rim, and the trees decide whether that gap also counts as
 * shared. Mean gap times rim length, summed over the scans, gives both areas.
 */
#include "fields/OpenRimArea.h"

#include "fields/BlendBlobDriver.h"

#include "morphometrics/RimEdges.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPointKdTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Each rim is measured at this many of its edges at most, spread over it.
constexpr std::size_t kRimSamples = 256;

struct CRimSamples
{
    std::vector<Toolbox::CPoint<float>> points; // the sampled edges' midpoints
    double length = 0;                          // the whole rim's
};

CRimSamples SampleRim(const CMesh& mesh)
{
    const std::vector<CRimEdge> edges = RimEdges(mesh);
    CRimSamples rim;
    for (const CRimEdge& edge : edges)
        rim.length += (edge.b - edge.a).Length();
    // Rounding up keeps the count within kRimSamples: 600 edges give (600 + 255) / 256 = 3, so 200
    // samples. With no edges the stride is 1 and the rim stays without points.
    const std::size_t stride = std::max<std::size_t>(1, (edges.size() + kRimSamples - 1) / kRimSamples);
    for (std::size_t k = 0; k < edges.size(); k += stride)
        rim.points.push_back(edges[k].a + (edges[k].b - edges[k].a) * 0.5f);
    return rim;
}

// The mesh's triangles' corners and centres, for the nearest of its surface to a point (a vertex no triangle
// holds is none of it).
CPointKdTree SurfacePoints(const CMesh& mesh)
{
    std::vector<Toolbox::CPoint<float>> points;
    std::vector<bool> held(static_cast<std::size_t>(mesh.GetVertexCount()), false);
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        Toolbox::CVector<float> sum(0, 0, 0);
        for (int k = 0; k < 3; ++k)
        {
            const int v = mesh.GetTriangle(t).GetVertex(k);
            // Adding a third of each corner makes sum the triangle's centre after three turns.
            sum += Toolbox::CVector<float>(mesh.GetVertex(v)) / 3.0f;
            if (!held[static_cast<std::size_t>(v)])
                held[static_cast<std::size_t>(v)] = true, points.push_back(mesh.GetVertex(v));
        }
        points.emplace_back(sum);
    }
    CPointKdTree tree;
    tree.Build(points, 0);
    return tree;
}

// The extent of the meshes' box along x.
float ExtentAlongX(const std::vector<CMesh>& meshes)
{
    // Starting inverted means that no vertices at all leave high below low, which returns 0.
    float low = std::numeric_limits<float>::max(), high = -low;
    for (const CMesh& mesh : meshes)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            low = std::min(low, mesh.GetVertex(v).x), high = std::max(high, mesh.GetVertex(v).x);
    return high > low ? high - low : 0;
}
} // namespace

COpenRimAreas OpenRimAreas(const std::vector<CMesh>& aligned, int resolution, float bandScale)
{
    const float voxel = LatticeSpacing(ExtentAlongX(aligned), resolution, bandScale);
    // Written as a negation so that a NaN spacing returns here as well as zero or a negative one.
    if (!(voxel > 0))
        return {};
    std::vector<CRimSamples> rims;
    for (const CMesh& mesh : aligned)
        rims.push_back(SampleRim(mesh));
    // A scan without a rim keeps its empty entry in rims, so that index i means the same scan in
    // aligned, rims and surfaces.
    if (std::count_if(rims.begin(), rims.end(), [](const CRimSamples& rim) { return !rim.points.empty(); }) <
        2)
        return {}; // no strip between rims
    std::vector<CPointKdTree> surfaces;
    for (std::size_t i = 0; i < aligned.size(); ++i)
        surfaces.push_back(SurfacePoints(aligned[i]));
    const float near = kSharedRimVoxels * voxel;
    double between = 0, shared = 0;
    for (std::size_t i = 0; i < rims.size(); ++i)
    {
        double gaps = 0, sharedGaps = 0;
        for (const auto& p : rims[i].points)
        {
            float nearest = std::numeric_limits<float>::infinity();
            bool alone = true; // no other scan's surface near
            for (std::size_t j = 0; j < rims.size(); ++j)
                if (j != i)
                {
                    for (const auto& q : rims[j].points)
                        nearest = std::min(nearest, (q - p).SquaredLength());
                    Toolbox::CPoint<float> found;
                    // The distance starts at near, so only a surface point strictly closer than
                    // that ends the sample's being alone. Scans without a rim are searched too,
                    // since their surface can also cover the gap.
                    float distance = near;
                    surfaces[j].FindNearest(p, found, distance);
                    alone = alone && !(distance < near);
                }
            if (std::isfinite(nearest))
                gaps += std::sqrt(nearest), sharedGaps += alone ? std::sqrt(nearest) : 0;
        }
        if (!rims[i].points.empty())
        {
            const double samples = static_cast<double>(rims[i].points.size());
            // The samples stand for the whole rim: length 100 with 200 gaps adding up to 600 gives
            // a mean of 3 and an area of 300. sharedGaps is divided by the same count, so shared
            // is a part of between.
            between += rims[i].length * gaps / samples, shared += rims[i].length * sharedGaps / samples;
        }
    }
    const double square = static_cast<double>(voxel) * voxel;
    return {static_cast<float>(between / square), static_cast<float>(shared / square)};
}
