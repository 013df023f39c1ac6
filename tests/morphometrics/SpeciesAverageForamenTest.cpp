// The species average of two bunny scans with a foramen through the curved back (every triangle with a
// corner within 3 voxels of a point on it removed, from the atlas and from its moved copy alike), averaged as
// the dialog averages them: the average keeps the one opening the scans share, punches no other hole beside
// it, and the words give the opening's size as its rim measures, in voxels of the blending lattice.

#include "ScanAverage.h"
#include "ScanPairAverage.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/StreamTestSupport.h"

#include "fields/BlendBlobDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

using Corner = Toolbox::CPoint<float>;

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";

// The foramen in the atlas's frame: its centre on the back, and the reach of the cut (3 voxels at Medium).
const Corner kForamen(-0.006496f, 0.091201f, 0.056762f);
constexpr float kForamenReach = 3 * 0.00169f;

struct ForamenScan
{
    const char* name;
    Toolbox::CVector<float> shift; // how far the scan lies from the atlas
};

const ForamenScan kForamenScans[] = {{"lapin_atlas_été.ply", {0, 0, 0}},
                                     {"lapin_déplacé.ply", {0.3f, -0.1f, 0.2f}}};

struct Figures
{
    double voxel = 0;      // the lattice spacing in the atlas's frame
    int rims = 0;          // the average's openings (rims apart)
    double rimAcross = 0;  // the largest distance between two points of the average's rims, in voxels
    double saidAcross = 0; // the opening's size as the words say it, in voxels
    std::string words;
};

// The largest distance between two vertices on the mesh's rims (edges of one triangle).
double RimAcross(const CMesh& mesh)
{
    std::set<int> rim;
    for (const auto& [edge, use] : CountEdgeUses(mesh))
        if (use.triangles == 1)
            rim.insert(edge.first), rim.insert(edge.second);
    double across = 0;
    for (const int a : rim)
        for (const int b : rim)
            across = std::max<double>(across, (mesh.GetVertex(a) - mesh.GetVertex(b)).Length());
    return across;
}

// The size the words give the opening they say is left open, in voxels; 0 when they say none.
double SaidAcross(const std::string& words)
{
    const std::size_t open = words.find("left open where the specimens are open, around (");
    if (open == std::string::npos)
        return 0;
    const std::size_t size = words.find("), ", open);
    return size == std::string::npos ? 0 : std::stod(words.substr(size + 3));
}

// Averages both scans with the foramen at the resolution as the dialog does and measures the average's
// openings.
Figures AverageForamenScans(int resolution)
{
    std::vector<CMeshBlend::CMeshData> specimens(std::size(kForamenScans));
    CMesh atlas;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        const ForamenScan& scan = kForamenScans[k];
        const CMesh mesh = ScanAverage::LoadSpecimen(kScans, scan.name, specimens[k]);
        specimens[k].GetMesh() = ScanAverage::Punch(mesh, {kForamen + scan.shift}, kForamenReach);
        EXPECT_EQ(1, CountMeshEdges(specimens[k].GetMesh()).rims) << scan.name;
        if (k == 0)
            atlas = specimens[k].GetMesh();
    }
    StreamTest::TempFolder temp;
    Figures figures;
    const CMesh average = ScanAverage::Average(specimens, temp.File(""), resolution, &figures.words);
    if (average.GetTriangleCount() == 0)
        return figures;
    figures.voxel = ScanPairAverage::VoxelInAtlasFrame(temp.File("work/average.blob"), atlas, resolution);
    figures.rims = CountMeshEdges(average).rims;
    figures.rimAcross = RimAcross(average) / figures.voxel;
    figures.saidAcross = SaidAcross(figures.words);
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel << ", "
              << figures.rims << " rims, " << figures.rimAcross << " voxels across them, said "
              << figures.saidAcross << " voxels across; the atlas's rim " << RimAcross(atlas) / figures.voxel
              << " voxels across\n"
              << figures.words << "\n";
    return figures;
}

} // namespace

// The foramen both scans share is the average's one opening: the trim punches no hole of its own beside
// it (a pinhole a voxel across once opened on its rim), and the words say the opening's size as the
// largest distance across its rim (once its box's diagonal, half as large again).
TEST(SpeciesAverageForamenTest, TheSharedForamenIsTheOneOpeningAndItsSizeIsSaidAsMeasured)
{
    const Figures figures = AverageForamenScans(150);
    EXPECT_EQ(1, figures.rims) << figures.words;
    ASSERT_GT(figures.rimAcross, 0);
    EXPECT_NEAR(figures.rimAcross, figures.saidAcross, 0.1 * figures.rimAcross) << figures.words;
}
