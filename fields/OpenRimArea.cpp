#include "fields/OpenRimArea.h"

#include "fields/BlendBlobDriver.h"

#include "morphometrics/RimEdges.h"
#include "toolbox/CMesh.h"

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
    const std::size_t stride = std::max<std::size_t>(1, (edges.size() + kRimSamples - 1) / kRimSamples);
    for (std::size_t k = 0; k < edges.size(); k += stride)
        rim.points.push_back(edges[k].a + (edges[k].b - edges[k].a) * 0.5f);
    return rim;
}

// The extent of the meshes' box along x.
float ExtentAlongX(const std::vector<CMesh>& meshes)
{
    float low = std::numeric_limits<float>::max(), high = -low;
    for (const CMesh& mesh : meshes)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            low = std::min(low, mesh.GetVertex(v).x), high = std::max(high, mesh.GetVertex(v).x);
    return high > low ? high - low : 0;
}
} // namespace

float OpenRimArea(const std::vector<CMesh>& aligned, int resolution, float bandScale)
{
    const float voxel = LatticeSpacing(ExtentAlongX(aligned), resolution, bandScale);
    if (!(voxel > 0))
        return 0;
    std::vector<CRimSamples> rims;
    for (const CMesh& mesh : aligned)
        rims.push_back(SampleRim(mesh));
    double area = 0;
    for (std::size_t i = 0; i < rims.size(); ++i)
    {
        double gaps = 0;
        for (const auto& p : rims[i].points)
        {
            float nearest = std::numeric_limits<float>::infinity();
            for (std::size_t j = 0; j < rims.size(); ++j)
                if (j != i)
                    for (const auto& q : rims[j].points)
                        nearest = std::min(nearest, (q - p).SquaredLength());
            if (std::isfinite(nearest))
                gaps += std::sqrt(nearest);
        }
        if (!rims[i].points.empty())
            area += rims[i].length * gaps / static_cast<double>(rims[i].points.size());
    }
    return static_cast<float>(area / (static_cast<double>(voxel) * voxel));
}
