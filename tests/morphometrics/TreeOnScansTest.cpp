// The blobs of a tree whose leaves are real scans (the bunny of tests/data: closed, turned, stretched): the
// surface an edge shows and the landmark points of the morph lie in one frame, so the points sit on or near
// the surface and inside its box. A leaf whose scan has other vertices (the bunny decimated and open at its
// base) is refused before anything is written.

#include "TreeScans.h"
#include "common/MeshVolume.h"

#include "trees/CEdgeBlobOptions.h"
#include "trees/CEvolutionaryTree.h"

#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CMeshName.h"
#include "project/CTreeOnDisk.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>

using Point = Toolbox::CPoint<float>;

namespace
{

// Root -> {atlas.ply (the closed scan), B, stretched.ply}; ids 0 Root, 1 to 3 the leaves.
std::string TreeText(const std::string& modelOfB)
{
    return "Version 1\r\n\"Root\" \"none.ply\" 3\r\n1.000000 \"A\"\r\n1.000000 \"B\"\r\n"
           "2.000000 \"C\"\r\n\"A\" \"atlas.ply\" 0\r\n\"B\" \"" +
           modelOfB + "\" 0\r\n\"C\" \"stretched.ply\" 0\r\n\"end\"\r\n";
}

class TreeOnScansTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The decimated scan beside the tree's scans (whose atlas is paired with both).
        for (int round = 0; round < 2; ++round)
        {
            std::vector<CMeshBlend::CMeshData> specimens =
                round == 0 ? TreeScans::MakeSpecimens() : TreeScans::MakeTreeSpecimens();
            for (CMeshBlend::CMeshData& specimen : specimens)
            {
                const std::string name = specimen.GetLandmarks().GetModelName();
                std::unique_ptr<CMeshBlend::CMeshName> file(
                    CMeshBlend::CMeshName::Create(folder.File(""), name));
                ASSERT_TRUE(file->SaveMesh(specimen.GetMesh())) << name;
                ASSERT_TRUE(file->WriteLandmarks(specimen.GetLandmarks())) << name;
            }
        }
        storage = CMeshBlend::CTreeOnDisk::Create(folder.File(""), "scans.tree");
        Load("turned.ply");
    }

    void Load(const std::string& modelOfB)
    {
        const std::string kTree = TreeText(modelOfB);
        Toolbox::CMemoryFile text;
        text.Assign(kTree.data(), kTree.size());
        ASSERT_TRUE(storage->WriteStructure(text));
        Toolbox::CMemoryFile stored;
        ASSERT_TRUE(storage->ReadStructure(stored));
        stored.Seek(0, Toolbox::CGenericFile::kSeekSet);
        ASSERT_TRUE(tree.ReadFile(stored));
        tree.SetStorage(storage.get());
    }

    StreamTest::TempFolder folder;
    std::unique_ptr<CMeshBlend::CTreeInterface> storage;
    CEvolutionaryTree tree;
};

} // namespace

// Every edge's two ends: each landmark point lies inside the box of the surface stored with it (widened by
// a tenth of its diagonal), and near that surface: on it at the end of the first leaf's own edge, where the
// shape is that scan alone, and within a fifth of the diagonal at the blends.
TEST_F(TreeOnScansTest, TheLandmarksOfEveryEdgeLieOnTheSurfaceShownWithThem)
{
    std::string error, messages;
    CEdgeBlobOptions options;
    options.alignment.report = [&](const std::string& text) { messages += text + "\n"; };
    ASSERT_TRUE(tree.ComputeEdgeBlobs(options, error)) << error << "\n" << messages;
    for (int leaf = 1; leaf <= 3; ++leaf)
    {
        auto blob = storage->GetBlob("From0To" + std::to_string(leaf) + ".blob");
        ASSERT_TRUE(blob->Open()) << leaf;
        const int steps = blob->GetStepCount();
        for (const int step : {0, steps - 1})
        {
            SCOPED_TRACE("edge to " + std::to_string(leaf) + ", step " + std::to_string(step));
            CMesh mesh;
            float weight = 0;
            CSimplePointSet points;
            std::array<float, 3> centre{};
            float scale = 0;
            std::array<int, 4> corners{};
            ASSERT_TRUE(blob->ReadMesh(step, 0, mesh, weight));
            ASSERT_TRUE(blob->ReadInfo(step, points, centre, scale, corners));
            mesh.SetUpdateFlags(CMesh::kUpdateBounds);
            mesh.Update(CProgressManager());
            const Toolbox::CBoundingBox& box = mesh.GetBounds();
            const float diagonal =
                Toolbox::CVector<float>(box.GetMaxX() - box.GetMinX(), box.GetMaxY() - box.GetMinY(),
                                        box.GetMaxZ() - box.GetMinZ())
                    .Length();
            const float margin = 0.1f * diagonal;
            const bool ownScan = leaf == 1 && step == steps - 1;
            const float tolerance = ownScan ? 0.01f * diagonal : 0.2f * diagonal;
            ASSERT_EQ(6, points.GetCount());
            for (int i = 0; i < points.GetCount(); ++i)
            {
                const Point& p = *points.GetPoint(i);
                EXPECT_TRUE(p.x > box.GetMinX() - margin && p.x < box.GetMaxX() + margin &&
                            p.y > box.GetMinY() - margin && p.y < box.GetMaxY() + margin &&
                            p.z > box.GetMinZ() - margin && p.z < box.GetMaxZ() + margin)
                    << "landmark " << i + 1 << " at (" << p.x << ", " << p.y << ", " << p.z
                    << ") lies outside the surface's box";
                EXPECT_LT(TreeScans::NearestVertexDistance(mesh, p), tolerance) << "landmark " << i + 1;
            }
        }
    }
}

// The closed leaf "stretched.ply" stored inside out (as a mirrored export gives it): the edge to it holds
// the shapes it holds with the scan facing out, their triangles enclosing the same positive volume, and
// the run's words name the turned scan.
TEST_F(TreeOnScansTest, AnInsideOutLeafGivesTheEdgeBlobOfItsScanFacingOut)
{
    const auto edgeMeshes = [this](std::string& messages)
    {
        std::string error;
        CEdgeBlobOptions options;
        options.alignment.report = [&](const std::string& text) { messages += text + "\n"; };
        EXPECT_TRUE(tree.ComputeEdgeBlobs(options, error)) << error << "\n" << messages;
        std::vector<CMesh> meshes;
        auto blob = storage->GetBlob("From0To3.blob");
        EXPECT_TRUE(blob->Open());
        for (const int step : {0, blob->GetStepCount() - 1})
        {
            float weight = 0;
            meshes.emplace_back();
            EXPECT_TRUE(blob->ReadMesh(step, 0, meshes.back(), weight)) << step;
        }
        return meshes;
    };
    std::string outward, inward;
    const std::vector<CMesh> facingOut = edgeMeshes(outward);
    std::unique_ptr<CMeshBlend::CMeshName> file(
        CMeshBlend::CMeshName::Create(folder.File(""), "stretched.ply"));
    CMesh stored;
    ASSERT_TRUE(file->LoadMesh(stored));
    ASSERT_TRUE(file->SaveMesh(ScanAverage::TurnTriangles(stored, [](int) { return true; })));
    const std::vector<CMesh> insideOut = edgeMeshes(inward);

    EXPECT_EQ(std::string::npos, outward.find("was turned")) << outward;
    EXPECT_NE(std::string::npos, inward.find("The scan \"stretched.ply\" was turned before ")) << inward;
    ASSERT_EQ(facingOut.size(), insideOut.size());
    for (std::size_t k = 0; k < facingOut.size(); ++k)
    {
        SCOPED_TRACE(k);
        const double volume = SignedVolume(facingOut[k]);
        EXPECT_GT(volume, 0);
        EXPECT_NEAR(volume, SignedVolume(insideOut[k]), 1e-4 * volume);
    }
}

// The decimated scan open at its base as a leaf among whole scans: averaged vertex by vertex, every shape
// would be the atlas's surface. ComputeBlob refuses, naming the leaf and both vertex counts, and writes
// nothing.
TEST_F(TreeOnScansTest, ADecimatedLeafAmongWholeScansIsRefusedByName)
{
    std::string error;
    ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
    auto before = storage->GetBlob("From0To2.blob");
    ASSERT_TRUE(before->Open());
    CMesh turned;
    float weight = 0;
    ASSERT_TRUE(before->ReadMesh(before->GetStepCount() - 1, 0, turned, weight));
    before->Close();

    Load("open.ply");
    CMesh whole, open;
    std::unique_ptr<CMeshBlend::CMeshName>(CMeshBlend::CMeshName::Create(folder.File(""), "atlas.ply"))
        ->LoadMesh(whole);
    std::unique_ptr<CMeshBlend::CMeshName>(CMeshBlend::CMeshName::Create(folder.File(""), "open.ply"))
        ->LoadMesh(open);
    ASSERT_NE(whole.GetVertexCount(), open.GetVertexCount());
    EXPECT_FALSE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error));
    EXPECT_EQ(0u, error.find("The leaf \"B\" has the scan \"open.ply\", which has " +
                             std::to_string(open.GetVertexCount()) +
                             " vertices, while the other scans of the tree have " +
                             std::to_string(whole.GetVertexCount()) + "."))
        << error;
    // The blobs of the last run stay as they were: the edge to B still ends at the turned scan.
    auto after = storage->GetBlob("From0To2.blob");
    ASSERT_TRUE(after->Open());
    CMesh kept;
    ASSERT_TRUE(after->ReadMesh(after->GetStepCount() - 1, 0, kept, weight));
    ASSERT_EQ(turned.GetVertexCount(), kept.GetVertexCount());
    for (int v = 0; v < kept.GetVertexCount(); v += 97)
        EXPECT_EQ(turned.GetVertex(v).x, kept.GetVertex(v).x) << v;
}

namespace
{

// The mesh with its vertices renumbered by number (old vertex v becomes number(v)) and its triangles given by
// corners (old corner numbers, renumbered too).
CMesh Renumbered(const CMesh& mesh, const std::function<int(int)>& number,
                 const std::vector<std::array<int, 3>>& corners)
{
    CMesh result;
    result.Allocate(mesh.GetVertexCount(), static_cast<int>(corners.size()));
    result.SetColored(false);
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        result.GetVertex(number(v)) = mesh.GetVertex(v);
    for (std::size_t t = 0; t < corners.size(); ++t)
        for (int k = 0; k < 3; ++k)
            result.GetTriangle(static_cast<int>(t)).SetCorner(k, &result.GetKnot(number(corners[t][k])));
    return result;
}

std::vector<std::array<int, 3>> Corners(const CMesh& mesh)
{
    std::vector<std::array<int, 3>> corners;
    for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        corners.push_back({mesh.GetTriangle(t).GetVertex(0), mesh.GetTriangle(t).GetVertex(1),
                           mesh.GetTriangle(t).GetVertex(2)});
    return corners;
}

} // namespace

// A leaf's scan imported over with a copy of the same surface: the same triangles in another order, each
// starting at another corner, computes; the same surface with its vertices numbered backwards (its faces
// renumbered to match, so the vertex count agrees) would blend every vertex with another one's: ComputeBlob
// refuses it, naming the leaf, and leaves the blobs of the last run as they were.
TEST_F(TreeOnScansTest, ALeafScanWhoseVerticesAreNumberedOtherwiseIsRefusedByName)
{
    std::unique_ptr<CMeshBlend::CMeshName> file(CMeshBlend::CMeshName::Create(folder.File(""), "turned.ply"));
    CMesh turned;
    ASSERT_TRUE(file->LoadMesh(turned));
    const int n = turned.GetVertexCount();
    std::vector<std::array<int, 3>> corners = Corners(turned);

    std::reverse(corners.begin(), corners.end());
    for (std::array<int, 3>& c : corners)
        std::rotate(c.begin(), c.begin() + 1, c.end());
    ASSERT_TRUE(file->SaveMesh(Renumbered(
        turned, [](int v) { return v; }, corners)));
    std::string error;
    ASSERT_TRUE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error)) << error;
    auto before = storage->GetBlob("From0To2.blob");
    ASSERT_TRUE(before->Open());
    CMesh computed;
    float weight = 0;
    ASSERT_TRUE(before->ReadMesh(before->GetStepCount() - 1, 0, computed, weight));
    before->Close();

    ASSERT_TRUE(file->SaveMesh(Renumbered(
        turned, [n](int v) { return n - 1 - v; }, Corners(turned))));
    EXPECT_FALSE(tree.ComputeEdgeBlobs(CEdgeBlobOptions(), error));
    EXPECT_EQ(0u, error.find("The leaf \"B\" has the scan \"turned.ply\", which has as many vertices as the "
                             "other scans, but "))
        << error;
    EXPECT_NE(std::string::npos, error.find("Choose for the leaf \"B\" a scan with the same vertices and "
                                            "triangles, or delete the leaf. No blob was written"))
        << error;
    auto after = storage->GetBlob("From0To2.blob");
    ASSERT_TRUE(after->Open());
    CMesh kept;
    ASSERT_TRUE(after->ReadMesh(after->GetStepCount() - 1, 0, kept, weight));
    ASSERT_EQ(computed.GetVertexCount(), kept.GetVertexCount());
    for (int v = 0; v < kept.GetVertexCount(); v += 97)
        EXPECT_EQ(computed.GetVertex(v).x, kept.GetVertex(v).x) << v;
}
