#pragma once

// Scans made of balls (a body, cavities and solids in it) blended by the species-average passes through
// the same calls the species average makes, and measured against their known shapes.

#include "fields/BlendBlobDriver.h"
#include "fields/CExtremalBlob.h"
#include "fields/MeasureAgainstScans.h"
#include "FieldTestMeshes.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/NoisySphere.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"
#include "blobs/CMeshBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace BlendScans
{

using Corners = FieldTestMeshes::Corners;
using Position = std::array<float, 3>;

// A scan as lists: positions and triangles.
struct Scan
{
    std::vector<Position> positions;
    std::vector<Corners> triangles;

    int Add(const Position& p)
    {
        positions.push_back(p);
        return static_cast<int>(positions.size()) - 1;
    }
    // The vertex farthest along direction.
    int Extreme(const Position& direction) const
    {
        int best = 0;
        const auto along = [&](int v)
        {
            const Position& p = positions[static_cast<std::size_t>(v)];
            return p[0] * direction[0] + p[1] * direction[1] + p[2] * direction[2];
        };
        for (int v = 1; v < static_cast<int>(positions.size()); ++v)
            if (along(v) > along(best))
                best = v;
        return best;
    }
    CMesh Mesh() const { return FieldTestMeshes::MakeMesh(positions, triangles); }
};

// A closed ball of the radius about centre, facing out (inward: facing in, the wall of a cavity).
inline void AddBall(Scan& scan, const Position& centre, float radius, bool inward, int frequency = 12)
{
    const CMesh ball = NoisySphere::Make(frequency, 0.0f);
    const int base = static_cast<int>(scan.positions.size());
    for (int v = 0; v < ball.GetVertexCount(); ++v)
    {
        const auto& p = ball.GetVertex(v);
        scan.Add({centre[0] + radius * p.x, centre[1] + radius * p.y, centre[2] + radius * p.z});
    }
    for (int t = 0; t < ball.GetTriangleCount(); ++t)
    {
        const TRI& tri = ball.GetTriangle(t);
        const int a = base + tri.GetVertex(0), b = base + tri.GetVertex(1), c = base + tri.GetVertex(2);
        scan.triangles.push_back(inward ? Corners{a, c, b} : Corners{a, b, c});
    }
}

inline constexpr float kBody = 0.6f;

// The body: a closed ball of radius kBody about the origin.
inline Scan Body()
{
    Scan scan;
    AddBall(scan, {0, 0, 0}, kBody, false);
    return scan;
}

// What a blend of copies of one scan gave.
struct Blend
{
    CMesh average;
    std::string leftOut;
    std::vector<CLackingPart> lacking;
    double voxel = 0; // the lattice spacing
};

// Writes the scans as the one step of a meshes blob at path, of the weights (equal when none given).
inline void WriteScans(const std::string& path, const std::vector<Scan>& scans,
                       const std::vector<float>& weights = {})
{
    RegisterExtremalBlobTypes();
    CMeshBlob blob;
    CBlobBase::MissingList missing;
    const int count = static_cast<int>(scans.size());
    EXPECT_TRUE(blob.OpenOrCreate(path, 1, count, &missing));
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(blob.WriteMesh(0, i, scans[static_cast<std::size_t>(i)].Mesh(),
                                   weights.empty() ? 1.0f / static_cast<float>(count)
                                                   : weights[static_cast<std::size_t>(i)]));
    EXPECT_TRUE(blob.WriteInfo(0, CSimplePointSet(), {0, 0, 0}, 1.0f, {0, 0, 0, 0}));
}

// Blends the scans of the weights (equal when none given) through both passes at the resolution; the
// voxel is taken from the first scan's extent along x.
inline Blend BlendOf(const std::vector<Scan>& scans, int resolution, const std::vector<float>& weights = {})
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("scans.blob");
    WriteScans(path, scans, weights);
    Blend blend;
    std::ostringstream log;
    EXPECT_EQ(0, ProcessBlobFile(resolution, 0.1f, path, &log, nullptr, nullptr, nullptr, &blend.leftOut))
        << log.str();
    EXPECT_EQ(0, ProcessBlobFile(resolution, 0.1f, BlendOutputPath(path, "e."), &log, nullptr, nullptr,
                                 nullptr, &blend.leftOut, 0, &blend.lacking))
        << log.str();
    std::vector<CMesh> meshes;
    EXPECT_EQ(0, ExtractBlobMeshes(0, BlendOutputPath(path, "b.e."), meshes));
    if (meshes.size() == 1)
        blend.average = meshes.front();
    float low = INFINITY, high = -INFINITY;
    for (const auto& p : scans.front().positions)
        low = std::min(low, p[0]), high = std::max(high, p[0]);
    blend.voxel = 1.4 * (high - low) / (resolution - 1);
    return blend;
}

// Blends copies of scan of equal weights through both passes at the resolution.
inline Blend BlendCopies(const Scan& scan, int copies, int resolution)
{
    return BlendOf(std::vector<Scan>(static_cast<std::size_t>(copies), scan), resolution);
}

// The farthest of the points from the mesh, in voxels.
inline double Farthest(const std::vector<Position>& points, const CMesh& mesh, double voxel)
{
    const SampledHausdorff::CTriangleGrid grid(mesh);
    double farthest = 0;
    for (const auto& p : points)
        farthest = std::max(farthest, grid.Distance({p[0], p[1], p[2]}));
    return farthest / voxel;
}

} // namespace BlendScans
