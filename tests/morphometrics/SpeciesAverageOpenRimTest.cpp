// The species average of two bunny scans open at their base (every triangle below y = 0.045 removed, the
// moved scan 0.1 lower) at the resolutions the dialog offers: the average stays open there and lies where
// the scans have surface, measured both ways (average to the nearest scan, each scan to the average) in
// lattice spacings.

#include "ScanAverage.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"

#include "fields/BlendBlobDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <vector>

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";

struct OpenScan
{
    const char* name;
    float base;                    // every triangle below this height removed
    Toolbox::CVector<float> shift; // how far the scan lies from the atlas
};

const OpenScan kOpenScans[] = {{"lapin_atlas_été.ply", 0.045f, {0, 0, 0}},
                               {"lapin_déplacé.ply", -0.055f, {0.3f, -0.1f, 0.2f}}};

struct Figures
{
    double voxel = 0;          // the lattice spacing in the atlas's frame
    double farFromScans = 0;   // the average's farthest vertex from the nearest scan, in voxels
    double farFromAverage = 0; // the scans' farthest sample from the average, in voxels
    int rimEdges = 0;          // the average's edges of one triangle: its opening
    std::string words;         // the run's closing words
};

// The lattice spacing of the blend in the atlas's frame: the padded x extent of the aligned meshes (the
// pass pads each side by a fifth) over (resolution - 1), times the atlas's size over its aligned copy's.
double Voxel(const std::string& blob, const CMesh& atlas, int resolution)
{
    std::vector<CMesh> aligned;
    EXPECT_EQ(0, ExtractBlobMeshes(0, blob, aligned));
    if (aligned.empty())
        return 1;
    const auto extent = [](const CMesh& mesh)
    {
        float lo = INFINITY, hi = -INFINITY;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            lo = std::min(lo, mesh.GetVertex(v).x), hi = std::max(hi, mesh.GetVertex(v).x);
        return static_cast<double>(hi - lo);
    };
    double lo = INFINITY, hi = -INFINITY;
    for (const CMesh& mesh : aligned)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            lo = std::min<double>(lo, mesh.GetVertex(v).x), hi = std::max<double>(hi, mesh.GetVertex(v).x);
    return 1.4 * (hi - lo) / (resolution - 1) * extent(atlas) / extent(aligned.front());
}

// Averages both scans open at their base, with their landmarks, as the dialog does at the resolution and
// measures the average against the open scans (the moved one shifted back onto the atlas).
Figures AverageOpenScans(int resolution)
{
    std::vector<CMeshBlend::CMeshData> specimens(std::size(kOpenScans));
    std::vector<CMesh> scans;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        const OpenScan& scan = kOpenScans[k];
        std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(kScans, scan.name));
        CMesh mesh;
        bool newer = false;
        EXPECT_TRUE(source->LoadMesh(mesh));
        EXPECT_TRUE(source->ReadLandmarks(specimens[k].GetLandmarks(), newer));
        specimens[k].GetLandmarks().SetModelName(scan.name);
        specimens[k].GetMesh() = mesh = ScanAverage::OpenBelow(mesh, scan.base);
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            mesh.GetVertex(v) = mesh.GetVertex(v) - scan.shift;
        scans.push_back(std::move(mesh));
    }
    StreamTest::TempFolder temp;
    Figures figures;
    const CMesh average = ScanAverage::Average(specimens, temp.File(""), resolution, &figures.words);
    if (average.GetTriangleCount() == 0)
        return figures;
    figures.voxel = Voxel(temp.File("work/average.blob"), scans.front(), resolution);
    const SampledHausdorff::CTriangleGrid averageGrid(average);
    std::vector<SampledHausdorff::CTriangleGrid> scanGrids;
    for (const CMesh& scan : scans)
        scanGrids.emplace_back(scan);
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const auto& p = average.GetVertex(v);
        double nearest = INFINITY;
        for (const auto& grid : scanGrids)
            nearest = std::min(nearest, grid.Distance({p.x, p.y, p.z}));
        figures.farFromScans = std::max(figures.farFromScans, nearest / figures.voxel);
    }
    for (const CMesh& scan : scans)
        figures.farFromAverage =
            std::max(figures.farFromAverage, SampledHausdorff::OneSided(scan, averageGrid) / figures.voxel);
    figures.rimEdges = CountMeshEdges(average).boundary;
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel
              << ", farthest average point " << figures.farFromScans << " voxels, farthest scan point "
              << figures.farFromAverage << " voxels, " << figures.rimEdges << " rim edges\n"
              << figures.words << "\n";
    return figures;
}

class SpeciesAverageOpenRimTest : public testing::TestWithParam<int>
{
};

} // namespace

// The average keeps the opening the scans share and lies within 3 voxels of them: the flap of the lid the
// blend bent beside the rim, no scan's surface, goes with the lid and the words say so; nothing is said to
// lie far from every specimen. The scans lie within about 3 voxels of the average: a tooth of their jagged
// rim reaches past the trimmed rim by up to a triangle of the average.
TEST_P(SpeciesAverageOpenRimTest, TheOpenAverageLiesOnTheScansUpToItsRim)
{
    const Figures figures = AverageOpenScans(GetParam());
    EXPECT_GT(figures.rimEdges, 0);
    EXPECT_LE(figures.farFromScans, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.5);
    EXPECT_NE(std::string::npos,
              figures.words.find("are left out, and so are ")) << "what hangs from the lid is said removed";
    EXPECT_NE(std::string::npos,
              figures.words.find(" triangles hanging from them more than 2 voxels from every "
                                 "specimen (surface of the blend alone at the opening's rim)"))
        << figures.words;
    EXPECT_EQ(std::string::npos, figures.words.find("surface that no specimen holds")) << figures.words;
}

// High and Very High, where the blend bends the lid beside the rim.
INSTANTIATE_TEST_SUITE_P(DialogResolutions, SpeciesAverageOpenRimTest, testing::Values(300, 400),
                         [](const testing::TestParamInfo<int>& info)
                         { return "AtResolution" + std::to_string(info.param); });
