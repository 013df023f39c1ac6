// Loading a model or a point set of a project into a specimen, and what a failed load leaves.
#include "ProjectTestSupport.h"

#include "project/CMeshData.h"
#include "project/LoadIntoMeshData.h"
#include "project/MeshColorSets.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CSimplePointSet.h"

#include "toolbox/NoisySphere.h"

#include <set>

using namespace ProjectTest;

namespace
{
// A square of side 4 in the plane z = 0 and a triangle of side 1, as ASCII PLY.
const char* const kSquare = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                            "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
                            "end_header\n-2 -2 0\n2 -2 0\n2 2 0\n-2 2 0\n3 0 1 2\n3 0 2 3\n";
// Three vertices against the square's four, so a vertex count tells which of the two meshes was
// loaded.
const char* const kTriangle = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                              "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
                              "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

// Runs the given work with a progress manager and returns its reports in order, each packed as
// step * 10 + total: step 1 of 4 becomes 14. The packing is unambiguous while the total stays
// below 10.
std::vector<int> Steps(const std::function<void(const CProgressManager&)>& run)
{
    std::vector<int> steps;
    CProgressManager progress;
    // The lambda captures nothing and reaches the vector through the data pointer, so steps has to
    // outlive the run.
    progress.SetProgressCallback(
        [](int step, int total, void* data)
        {
            static_cast<std::vector<int>*>(data)->push_back(step * 10 + total);
            return true;
        },
        &steps);
    run(progress);
    return steps;
}

// Each test starts with a fresh project holding a model with a low-resolution child, an item whose
// text is no valid PLY, and a point set with one missing point. Loads within one test share
// target, so a second load meets what the first one left.
class LoadIntoMeshDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("load", path));
        ASSERT_TRUE(database.Open(path));
        model = AddModel(database, "skull", kSquare);
        // Passing model as the parent makes this the skull's child, which is where the load finds
        // its low-resolution mesh.
        ASSERT_NE(0, AddModel(database, "lowres", kTriangle, model));
        broken = AddModel(database, "broken", "ply\nnot really");
        CImportQuestions questions;
        CSimplePointSet points;
        // The missing point lies far out at x = 100 so that it would show in the frame: 0, 4 and 8
        // centre on 4, while counting 100 as well would move the centre far from there.
        for (const auto& [x, missing] : {std::pair{0.0f, false}, std::pair{4.0f, false},
                                         std::pair{8.0f, false}, std::pair{100.0f, true}})
            points.AddPoint(Toolbox::CPoint<float>(x, 0, 0), missing, 0);
        ASSERT_TRUE(database.ImportPoints2(points, "cast", 0, questions));
        cast = database.FindItem("cast", 0, false);
        ASSERT_NE(0, model);
        ASSERT_NE(0, broken);
        ASSERT_NE(0, cast);
    }

    TempFolder folder;
    // Members are initialised in the order they are declared, so folder must stay above path. The
    // database, declared later, is destroyed before the folder.
    std::string path = folder.File("load.tess");
    CModelDatabase database;
    int model = 0;
    int broken = 0;
    int cast = 0;
    CMeshBlend::CMeshData target;
};
} // namespace

TEST_F(LoadIntoMeshDataTest, ModelBringsMeshLowResolutionMeshColourSetsAndFrame)
{
    CMesh coloured;
    Toolbox::CMemoryFile file;
    FillStream(file, kSquare);
    file.Seek(0, Toolbox::CGenericFile::kSeekSet);
    std::string error;
    ASSERT_TRUE(CPlyFile::ReadMesh(file, coloured, false, CProgressManager(), error)) << error;
    // One colour for each of the square's four vertices.
    CMesh::ColorSet red(4, CMesh::Color{255, 0, 0});
    ASSERT_TRUE(coloured.SetColorSets({red, red}, {"file", "Red"}));
    // The colour sets are stored in the project beside the model; its PLY text has none. The two
    // sets counted after the load can therefore only come from this record.
    ASSERT_TRUE(MeshColorSets::WriteColorSets(model, database, coloured));

    CLoadResult result;
    const std::vector<int> steps = Steps([&](const CProgressManager& progress)
                                         { result = LoadIntoMeshData(database, model, target, progress); });
    EXPECT_TRUE(result.loaded) << result.error;
    // Steps 0 to 4 of a total of 4, each reported once and in order.
    EXPECT_EQ((std::vector<int>{4, 14, 24, 34, 44}), steps);
    EXPECT_TRUE(target.RefersToItem(model));
    EXPECT_EQ("skull", target.GetName());
    EXPECT_EQ(4, target.GetMesh().GetVertexCount());
    EXPECT_EQ(3, target.GetLowResMesh().GetVertexCount());
    EXPECT_EQ(2, target.GetMesh().GetColorSetCount());
    // Compares addresses: the search must refer to the target's own mesh, not to a temporary one
    // used while loading.
    EXPECT_EQ(&target.GetMesh(), target.GetMeshSearch().GetMesh());
    EXPECT_NEAR(-2.0f, target.extents[0], 1e-4f);
    EXPECT_NEAR(2.0f, target.extents[1], 1e-4f);
    // Landmarks are the pane's to read.
    EXPECT_EQ(0, target.GetLandmarks().GetNumberOfPoints());
}

TEST_F(LoadIntoMeshDataTest, PointSetBringsItsPointsAndAFrameOfThoseNotMissing)
{
    const CLoadResult result = LoadIntoMeshData(database, cast, target, CProgressManager());
    EXPECT_TRUE(result.loaded);
    EXPECT_EQ(0, target.GetMesh().GetVertexCount());
    // The missing point is still kept as a landmark, so four are counted although only three shape
    // the frame.
    EXPECT_EQ(4, target.GetLandmarks().GetNumberOfPoints());
    EXPECT_NEAR(4.0f, target.centre.x, 1e-4f);
    EXPECT_TRUE(target.RefersToItem(cast));
}

TEST_F(LoadIntoMeshDataTest, FailedLoadLeavesNothingOfThePreviousSpecimen)
{
    // Fills the target first, since otherwise the empty meshes expected below would prove nothing.
    ASSERT_TRUE(LoadIntoMeshData(database, model, target, CProgressManager()).loaded);
    const CLoadResult result = LoadIntoMeshData(database, broken, target, CProgressManager());
    EXPECT_FALSE(result.loaded);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(target.HasStorage());
    EXPECT_EQ(0, target.GetMesh().GetVertexCount());
    EXPECT_EQ(0, target.GetLowResMesh().GetVertexCount());

    // A point set whose landmark stream is damaged.
    const int corr = database.GetCorrespondenceItem(cast, false);
    ASSERT_NE(0, corr);
    // Only the stored bytes are replaced; the item remains, so the load gets as far as reading the
    // landmarks and fails there.
    Toolbox::CMemoryFile garbage;
    FillStream(garbage, "garbage");
    ASSERT_TRUE(database.SetFileData(corr, garbage));
    const CLoadResult points = LoadIntoMeshData(database, cast, target, CProgressManager());
    EXPECT_FALSE(points.loaded);
    EXPECT_TRUE(points.landmarkFailure);
    EXPECT_FALSE(target.HasStorage());
}

// The specimen's curvature is left out of the load and computed by its first reader: curvature colouring
// and region growing right after a load give what a mesh that computes curvature in its update gives.
TEST_F(LoadIntoMeshDataTest, CurvatureColouringAndRegionGrowingRightAfterALoad)
{
    // The sphere goes through a PLY file once, and both the project's copy and the reference are
    // read from those same bytes, so the exact comparisons below start from identical vertices.
    const std::string file = folder.File("bumpy.ply");
    std::string error;
    ASSERT_TRUE(CPlyFile().Save(file, NoisySphere::Make(8, 0.15f), CProgressManager(), error)) << error;
    const Bytes bytes = ReadRawFile(file);
    const int bumpy = AddModel(database, "bumpy", std::string(bytes.begin(), bytes.end()));
    ASSERT_NE(0, bumpy);
    CMesh reference(CMesh::kUpdateVertexNormals | CMesh::kUpdateCurvature);
    ASSERT_TRUE(CPlyFile().Load(file, reference, CProgressManager(), error)) << error;

    ASSERT_TRUE(LoadIntoMeshData(database, bumpy, target, CProgressManager()).loaded);
    CMesh& mesh = target.GetMesh();
    ASSERT_EQ(reference.GetVertexCount(), mesh.GetVertexCount());
    // Has to come before the growing and colouring below, because the first of them to need
    // curvature fills it in.
    EXPECT_TRUE(mesh.GetCurvature().empty()) << "the load computes no curvature";

    std::set<int> region;
    std::set<int> referenceRegion;
    mesh.GrowSelectionByAngle(17, region, 20.0f);
    reference.GrowSelectionByAngle(17, referenceRegion, 20.0f);
    // Guards the comparison that follows: two regions holding just the seed vertex 17 would be
    // equal without showing that anything grew.
    EXPECT_GT(region.size(), 1u);
    EXPECT_EQ(referenceRegion, region);

    mesh.SetColorMode(5, 0);
    reference.SetColorMode(5, 0);
    EXPECT_EQ(reference.GetCurvature(), mesh.GetCurvature());
    const int floats = mesh.GetVertexCount() * CMesh::kRenderRecordFloats;
    const std::vector<float> colours(mesh.GetRenderBuffer(), mesh.GetRenderBuffer() + floats);
    EXPECT_EQ(std::vector<float>(reference.GetRenderBuffer(), reference.GetRenderBuffer() + floats), colours);
    // Takes the first float of each vertex's record and lets the set drop repeats. Equal buffers
    // alone could both be one flat colour; two distinct values rule that out.
    std::set<float> greys;
    for (int i = 0; i < mesh.GetVertexCount(); ++i)
        greys.insert(colours[static_cast<std::size_t>(i) * CMesh::kRenderRecordFloats]);
    EXPECT_EQ(2u, greys.size()) << "convex and concave vertices both coloured";
}
