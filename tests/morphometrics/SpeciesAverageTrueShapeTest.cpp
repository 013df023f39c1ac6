// Species averages of specimens of one shape are that shape: two scans of one bunny 0.15 units tall (one
// moved), imported into a new project with their landmark files as a user imports them, averaged as the
// dialog averages them. Every point of the average lies within 2 lattice spacings of the inputs' surface and
// the inputs' surface within 2 of the average, measured point to triangle, whatever the units of the scans.

#include "ScanAverage.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"

#include "fields/BlendBlobDriver.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/FindSpeciesAverageAtlases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kMoved = "lapin_déplacé.ply";

CMesh LoadPly(const std::string& path)
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(path, mesh, CProgressManager(), error)) << path << ": " << error;
    return mesh;
}

void Scale(Toolbox::CPoint<float>& p, float scale)
{
    p.x *= scale, p.y *= scale, p.z *= scale;
}

// Copies the scan and its landmark file into folder, every coordinate multiplied by scale.
void WriteScaledCopy(const std::string& name, float scale, const std::string& folder)
{
    std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(kScans, name));
    std::unique_ptr<CMeshBlend::CMeshName> copy(CMeshBlend::CMeshName::Create(folder, name));
    CMesh mesh;
    ASSERT_TRUE(source->LoadMesh(mesh));
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        Scale(mesh.GetVertex(v), scale);
    CLandmarkData landmarks;
    bool newer = false;
    ASSERT_TRUE(source->ReadLandmarks(landmarks, newer));
    for (int p = 0; p < landmarks.GetNumberOfPoints(); ++p)
    {
        CLandmarkPoint point = landmarks.GetPoint(p);
        Scale(point.position, scale);
        Scale(point.rayOrigin, scale);
        landmarks.SetPointRecord(p, point);
    }
    ASSERT_TRUE(copy->SaveMesh(mesh));
    ASSERT_TRUE(copy->WriteLandmarks(landmarks));
}

struct Figures
{
    double voxel = 0;        // the lattice spacing, in the atlas's units
    double farFromInputs = 0; // the average's farthest sample from every input, in voxels
    double farFromAverage = 0; // the atlas's farthest sample from the average, in voxels
};

// The lattice spacing of the blend in the atlas's frame: the padded x extent of the aligned meshes over
// (resolution - 1), times the size of the atlas over that of its aligned copy.
double VoxelInAtlasFrame(const std::string& blob, const CMesh& atlas, int resolution)
{
    std::vector<CMesh> aligned;
    EXPECT_EQ(0, ExtractBlobMeshes(0, blob, aligned));
    if (aligned.empty())
        return 1;
    float lo = INFINITY, hi = -INFINITY;
    for (const CMesh& mesh : aligned)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            lo = std::min(lo, mesh.GetVertex(v).x), hi = std::max(hi, mesh.GetVertex(v).x);
    const auto spread = [](const CMesh& mesh)
    {
        Toolbox::CPoint<double> centre(0, 0, 0);
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                centre[k] += mesh.GetVertex(v)[k] / mesh.GetVertexCount();
        double sum = 0;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                sum += std::pow(mesh.GetVertex(v)[k] - centre[k], 2);
        return std::sqrt(sum / mesh.GetVertexCount());
    };
    return 1.4 * (hi - lo) / (resolution - 1) * spread(atlas) / spread(aligned.front());
}

// Imports the scans (from folder) into a new project, selects both and averages them with the atlas the
// dialog preselects, at the resolution.
Figures AverageScans(const std::string& folder, int resolution, CMesh& average)
{
    StreamTest::TempFolder temp;
    const std::string path = temp.File("study.tess");
    EXPECT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    EXPECT_TRUE(database.Open(path));
    CImportQuestions questions;
    std::vector<int> ids(2);
    EXPECT_TRUE(database.ImportModelFile(folder + kAtlas, 0, questions, ids[0]));
    EXPECT_TRUE(database.ImportModelFile(folder + kMoved, 0, questions, ids[1]));
    std::vector<int> offered;
    const int chosen = FindSpeciesAverageAtlases(database, ids, offered);
    EXPECT_EQ(ids[0], offered.at(static_cast<std::size_t>(chosen)));
    CMeshBlend::CMeshList list;
    for (const int id : ids)
        list.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
    CSpeciesAverageInput input;
    input.specimens = &list;
    input.folder = temp.File("");
    input.resolution = resolution;
    input.plyPath = temp.File("study average.ply");
    CAlignmentOptions options;
    std::string messages;
    options.report = [&](const std::string& text) { messages += text; };
    std::string written;
    EXPECT_EQ(CSpeciesAverageResult::Done,
              ComputeSpeciesAverage(input, CProgressManager(), CProgressManager(), average, written, options))
        << messages;
    const CMesh atlas = LoadPly(folder + kAtlas);
    Figures figures;
    figures.voxel = VoxelInAtlasFrame(input.folder + input.fileName, atlas, resolution);
    const SampledHausdorff::CTriangleGrid atlasGrid(atlas), averageGrid(average);
    figures.farFromInputs = SampledHausdorff::OneSided(average, atlasGrid) / figures.voxel;
    figures.farFromAverage = SampledHausdorff::OneSided(atlas, averageGrid) / figures.voxel;
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel
              << ", farthest average point " << figures.farFromInputs << " voxels, farthest input point "
              << figures.farFromAverage << " voxels, " << average.GetVertexCount() << " vertices\n";
    return figures;
}

struct Case
{
    float scale;
    int resolution;
};

class SpeciesAverageTrueShapeTest : public testing::TestWithParam<Case>
{
};

} // namespace

TEST_P(SpeciesAverageTrueShapeTest, TwoScansOfOneBunnyAverageToThatBunny)
{
    const Case c = GetParam();
    StreamTest::TempFolder copies;
    std::string folder = kScans;
    if (c.scale != 1)
    {
        folder = copies.File("");
        WriteScaledCopy(kAtlas, c.scale, folder);
        WriteScaledCopy(kMoved, c.scale, folder);
    }
    CMesh average;
    const Figures figures = AverageScans(folder, c.resolution, average);
    EXPECT_LE(figures.farFromInputs, 2.0);
    EXPECT_LE(figures.farFromAverage, 2.0);
}

INSTANTIATE_TEST_SUITE_P(ScalesAndResolutions, SpeciesAverageTrueShapeTest,
                         testing::Values(Case{1, 150}, Case{1, 50}, Case{1, 300}, Case{0.01f, 150},
                                         Case{100, 150}));
