// Landmarks carried through a species average: the atlas scan of tests/data/average-peg and its moved copy
// (the same mesh moved by (0.3, -0.1, 0.2)), averaged as the Species Average dialog averages them at Low
// resolution; the atlas's landmarks transferred onto the average, then from the average onto a
// landmark-free copy of the moved scan. The average is the atlas's shape on other triangles, so every
// landmark must land where the atlas puts it (moved with the scan), within about 1% of the bunny's size.

#include "transfer/ExtractLargestPiece.h"
#include "transfer/LandmarkTransfer.h"

#include "morphometrics/ScanAverage.h"

#include "landmarks/CLandmarkData.h"
#include "project/CMeshName.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace
{

using Point = Toolbox::CPoint<float>;

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kMoved = "lapin_déplacé.ply";
const Toolbox::CVector<float> kShift(0.3f, -0.1f, 0.2f);
constexpr int kLowResolution = 50;

// The mesh as the transfer operations take it: its largest piece with fresh normals.
CMesh AsTransferMesh(const CMesh& mesh)
{
    CMesh piece;
    ExtractLargestPiece(mesh, piece);
    piece.ComputeVertexNormals();
    return piece;
}

struct Scan
{
    CMesh mesh;
    std::vector<TransferLandmark> landmarks; // every landmark point, named by its number
};

Scan ReadScan(const std::string& name)
{
    std::unique_ptr<CMeshBlend::CMeshName> file(CMeshBlend::CMeshName::Create(kScans, name));
    Scan scan;
    CMesh mesh;
    EXPECT_TRUE(file->LoadMesh(mesh)) << name;
    scan.mesh = AsTransferMesh(mesh);
    CLandmarkData data;
    bool newer = false;
    EXPECT_TRUE(file->ReadLandmarks(data, newer)) << name;
    for (int p = 0; p < data.GetNumberOfPoints(); ++p)
        scan.landmarks.push_back({std::to_string(p + 1), 0, 0, data.GetPoint(p).position, {0, 0, 0}});
    return scan;
}

// The average of the two scans, as the dialog's Low resolution makes it.
CMesh AverageOfTheScans(const std::string& folder)
{
    CMeshBlend::CMeshList list;
    list.Add(CMeshBlend::CMeshName::Create(kScans, kAtlas));
    list.Add(CMeshBlend::CMeshName::Create(kScans, kMoved));
    std::filesystem::create_directories(folder + "work/");
    CSpeciesAverageInput input;
    input.specimens = &list;
    input.folder = folder + "work/";
    input.resolution = kLowResolution;
    input.plyPath = folder + "average.ply";
    CAlignmentOptions options;
    std::string messages;
    options.report = [&](const std::string& text) { messages += text; };
    CMesh average;
    std::string written;
    EXPECT_EQ(CSpeciesAverageResult::Done,
              ComputeSpeciesAverage(input, CProgressManager(), CProgressManager(), average, written, options))
        << messages;
    return AsTransferMesh(average);
}

// The distances of the transferred landmarks from their known places (known[i] + shift for landmark i).
std::vector<float> Misses(const std::vector<TransferLandmark>& placed,
                          const std::vector<TransferLandmark>& known, const Toolbox::CVector<float>& shift)
{
    std::vector<float> misses;
    for (const TransferLandmark& landmark : placed)
    {
        const int i = std::stoi(landmark.name) - 1;
        misses.push_back(
            (landmark.position - (known[static_cast<std::size_t>(i)].position + shift)).Length());
    }
    return misses;
}

float Median(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0f : values[values.size() / 2];
}

float Largest(const std::vector<float>& values)
{
    return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

float Height(const CMesh& mesh)
{
    float low = INFINITY, high = -INFINITY;
    for (const Point& p : mesh.GetVertices())
        low = std::min(low, p.y), high = std::max(high, p.y);
    return high - low;
}

TEST(AverageTransferTest, LandmarksReachTheAverageAndFromItAMovedScanWhereTheAtlasPutsThem)
{
    StreamTest::TempFolder folder;
    const Scan atlas = ReadScan(kAtlas);
    const Scan moved = ReadScan(kMoved);
    ASSERT_FALSE(atlas.landmarks.empty());
    const CMesh average = AverageOfTheScans(folder.File(""));
    ASSERT_GT(average.GetTriangleCount(), 0);
    const float size = Height(atlas.mesh);
    const float allowed = 0.011f * size; // about 1% of the height

    CMesh onto = average;
    const TransferOutcome first = TransferLandmarks(9, atlas.mesh, atlas.landmarks, onto, {},
                                                    {"atlas", "study average"}, folder.File(""));
    ASSERT_EQ(TransferOutcome::Status::Done, first.status) << first.why;
    ASSERT_EQ(atlas.landmarks.size(), first.landmarks.size());
    const std::vector<float> firstMisses = Misses(first.landmarks, atlas.landmarks, {0, 0, 0});
    std::printf("atlas onto the average: median %.5f, largest %.5f (1%% of the height %.5f)\n",
                Median(firstMisses), Largest(firstMisses), size / 100);

    CMesh target = moved.mesh;
    const TransferOutcome second = TransferLandmarks(9, average, first.landmarks, target, {},
                                                     {"study average", "moved"}, folder.File(""));
    ASSERT_EQ(TransferOutcome::Status::Done, second.status) << second.why;
    ASSERT_EQ(atlas.landmarks.size(), second.landmarks.size());
    const std::vector<float> secondMisses = Misses(second.landmarks, atlas.landmarks, kShift);
    std::printf("average onto the moved scan: median %.5f, largest %.5f\n", Median(secondMisses),
                Largest(secondMisses));
    EXPECT_LT(Largest(firstMisses), allowed);
    EXPECT_LT(Largest(secondMisses), allowed);
    EXPECT_FALSE(first.poorFit) << first.notes;
    EXPECT_FALSE(second.poorFit) << second.notes;
}

} // namespace
