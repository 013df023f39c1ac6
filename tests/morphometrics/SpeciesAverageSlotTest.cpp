// The species average of the bunny atlas and its decimated copy, both with a narrow slot cut through one
// ear's tip (every triangle whose middle lies within 1.75 voxels of the plane x = -0.01752 and above 14
// voxels below the ear's top), averaged as the dialog averages them: the slot every scan shares stays
// open, everything else the scans hold is in the average, and the average lies on the scans, measured both
// ways in voxels of the blending lattice.

#include "ScanAverage.h"
#include "ScanPairAverage.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"

#include "fields/BlendBlobDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace
{

const std::string kData = TESSOREL_TEST_DATA_DIR;

// The cut: the voxel of the blending lattice at Medium (150) in the atlas's frame, the slot's middle
// plane and the ear's top.
constexpr float kCutVoxel = 0.001762f;
constexpr float kSlotX = -0.01752f;
constexpr float kEarTop = 0.18732f;
constexpr float kHalfWidthVoxels = 1.75f;
constexpr float kDepthVoxels = 14;

struct SlottedScan
{
    const char* folder;
    const char* name;
    int removed; // triangles the slot removes
};

const SlottedScan kSlotted[] = {{"/average-peg/", "lapin_atlas_été.ply", 504},
                                {"/average-decimated/", "lapin_décimé.ply", 190}};

using Corner = Toolbox::CPoint<float>;

// Whether a point lies in the slot, halfWidth voxels on either side of its middle plane.
bool InSlot(const Corner& p, float halfWidthVoxels)
{
    return std::abs(p.x - kSlotX) < halfWidthVoxels * kCutVoxel && p.y > kEarTop - kDepthVoxels * kCutVoxel;
}

struct Figures
{
    double voxel = 0;               // the lattice spacing in the atlas's frame
    double farFromScans = 0;        // the average's farthest vertex from the nearest scan, in voxels
    double farFromAverage = 0;      // the scans' farthest sample from the average, in voxels
    double shareFarFromAverage = 0; // the share of the scans' area farther than 3 voxels from the average
    int inTheSlot = 0;              // the average's vertices within a voxel of the slot's middle plane
    int inTheSlotsTop = 0;          // those of them in the upper half of the slot
    int acrossTheSlot = 0; // the average's vertices within half a voxel of the middle plane, 1.5 voxels up
    int rimEdges = 0;      // the average's edges of one triangle
    std::string words;     // the run's words
};

// The farthest any part said to be lacking reaches out of the average, in voxels, as the words say it.
double FarthestLackingReach(const std::string& words)
{
    const std::string reaching = "reaching ";
    double farthest = 0;
    for (std::size_t at = words.find(reaching); at != std::string::npos; at = words.find(reaching, at + 1))
        farthest = std::max(farthest, std::stod(words.substr(at + reaching.size())));
    return farthest;
}

// The share of the mesh's area whose triangles' middles lie farther than reach from the surface.
double ShareFartherThan(const CMesh& mesh, const SampledHausdorff::CTriangleGrid& surface, double reach)
{
    double far = 0, all = 0;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
    {
        const TRI& tri = mesh.GetTriangle(t);
        const Corner &a = mesh.GetVertex(tri.GetVertex(0)), &b = mesh.GetVertex(tri.GetVertex(1)),
                     &c = mesh.GetVertex(tri.GetVertex(2));
        const double area = Toolbox::CrossProduct(b - a, c - a).Length() / 2;
        all += area;
        if (surface.Distance({(a.x + b.x + c.x) / 3.0, (a.y + b.y + c.y) / 3.0, (a.z + b.z + c.z) / 3.0}) >
            reach)
            far += area;
    }
    return all > 0 ? far / all : 0;
}

// Averages the scans, those slotted says with the slot cut, at the resolution as the dialog does and
// measures the average against them.
Figures AverageSlottedScans(int resolution, const std::vector<bool>& slotted)
{
    std::vector<CMeshBlend::CMeshData> specimens(std::size(kSlotted));
    std::vector<CMesh> scans;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        const CMesh mesh =
            ScanAverage::LoadSpecimen(kData + kSlotted[k].folder, kSlotted[k].name, specimens[k]);
        const auto inSlot = [&](const Corner& a, const Corner& b, const Corner& c)
        {
            const Corner middle((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3);
            return slotted[k] && InSlot(middle, kHalfWidthVoxels);
        };
        CMesh scan = ScanAverage::KeepTriangles(mesh, inSlot);
        EXPECT_EQ(slotted[k] ? kSlotted[k].removed : 0, mesh.GetTriangleCount() - scan.GetTriangleCount())
            << kSlotted[k].name;
        specimens[k].GetMesh() = scan;
        scans.push_back(std::move(scan));
    }
    StreamTest::TempFolder temp;
    Figures figures;
    const CMesh average = ScanAverage::Average(specimens, temp.File(""), resolution, &figures.words);
    if (average.GetTriangleCount() == 0)
        return figures;
    figures.voxel =
        ScanPairAverage::VoxelInAtlasFrame(temp.File("work/average.blob"), scans.front(), resolution);
    const ScanPairAverage::BothWays measured =
        ScanPairAverage::MeasureBothWays(average, scans, figures.voxel);
    figures.farFromScans = measured.farFromScans;
    figures.farFromAverage = measured.farFromAverage;
    const SampledHausdorff::CTriangleGrid averageGrid(average);
    for (int v = 0; v < average.GetVertexCount(); ++v)
    {
        const auto& p = average.GetVertex(v);
        const float aboveTheBottom = p.y - (kEarTop - kDepthVoxels * kCutVoxel);
        figures.inTheSlot += InSlot(p, 1) && std::abs(aboveTheBottom) > kCutVoxel;
        figures.acrossTheSlot += InSlot(p, 0.5f) && aboveTheBottom > 1.5f * kCutVoxel;
        figures.inTheSlotsTop += InSlot(p, 1) && aboveTheBottom > kDepthVoxels / 2 * kCutVoxel;
    }
    for (const CMesh& scan : scans)
        figures.shareFarFromAverage =
            std::max(figures.shareFarFromAverage, ShareFartherThan(scan, averageGrid, 3 * figures.voxel));
    figures.rimEdges = CountMeshEdges(average).boundary;
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel
              << ", farthest average point " << figures.farFromScans << " voxels, farthest scan point "
              << figures.farFromAverage << " voxels, " << 100 * figures.shareFarFromAverage
              << "% of a scan's area farther than 3 voxels from the average, " << figures.inTheSlot
              << " vertices in the slot (" << figures.inTheSlotsTop << " in its upper half, "
              << figures.acrossTheSlot << " across its middle above its bottom), " << figures.rimEdges
              << " rim edges\n"
              << figures.words << "\n";
    return figures;
}

} // namespace

// The slot both scans share is open along its whole depth (no vertex of the average across its middle
// more than 1.5 voxels above its bottom) and the rest of both scans, the other ear with it, is in the
// average: within 3 voxels both ways, and no part said to be lacking reaches farther. A curve of the
// landmarks runs over the ear's tip: its sample over the slot, cast through it, must not land on the other
// ear and pull the scan out of pose (it did: the other ear was lost, 33.7 voxels). Where the average ends
// short of the slot's rims, the words say so.
TEST(SpeciesAverageSlotTest, ASlotBothScansShareStaysOpenAndTheRestIsAveraged)
{
    const Figures figures = AverageSlottedScans(150, {true, true});
    EXPECT_EQ(0, figures.inTheSlotsTop) << "a lid closes the slot";
    EXPECT_EQ(0, figures.acrossTheSlot) << "a lid closes the slot's lower part";
    EXPECT_GT(figures.rimEdges, 0);
    EXPECT_LE(figures.farFromScans, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.0);
    EXPECT_LT(figures.shareFarFromAverage, 0.001);
    EXPECT_LE(FarthestLackingReach(figures.words), 4.0) << figures.words;
    // What the average lacks there lies on the slot's rims: said as the average ending short of them, not
    // as a part too thin for the lattice that a finer one may draw (a finer one does not).
    EXPECT_NE(std::string::npos,
              figures.words.find("At the openings the average ends short of the specimens' rims, where every "
                                 "specimen holds surface:\r\n\"lapin_atlas_été.ply\": "))
        << figures.words;
    EXPECT_EQ(std::string::npos, figures.words.find("too thin or too small")) << figures.words;
}

// A slot one scan alone has is not opened in the average: the blend of the weights closes it, and the
// average stays closed, on both scans elsewhere.
TEST(SpeciesAverageSlotTest, ASlotOneScanAloneHasIsNotOpened)
{
    const Figures figures = AverageSlottedScans(150, {false, true});
    EXPECT_GT(figures.inTheSlot, 0) << "the slot is opened";
    EXPECT_EQ(0, figures.rimEdges);
    EXPECT_LE(figures.farFromScans, 3.0);
    EXPECT_LE(figures.farFromAverage, 3.0);
    EXPECT_LT(figures.shareFarFromAverage, 0.001);
}
