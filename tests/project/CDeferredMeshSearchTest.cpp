// A model loaded with its search left out, the search built over a copy on another thread and published
// into the specimen: picking then answers as a search built in place, and a specimen that changed in the
// meantime keeps its (empty) search.
#include "ProjectTestSupport.h"

#include "project/CDeferredMeshSearch.h"
#include "project/CMeshData.h"
#include "project/LoadIntoMeshData.h"
#include "toolbox/CProgressManager.h"

#include <fstream>
#include <iterator>
#include <thread>

using namespace ProjectTest;

namespace
{
// Binary mode keeps the bytes of the PLY file as they are stored. A file that cannot be opened
// gives an empty string here, not an error.
std::string ReadBunny()
{
    std::ifstream file(TESSOREL_TEST_DATA_DIR "/bunny.ply", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Rays along z and along a slanted direction through a grid over the mesh's bounds.
std::vector<Toolbox::CRay<float>> RaysThrough(const CMesh& mesh)
{
    const Toolbox::CBoundingBox& box = mesh.GetBounds();
    std::vector<Toolbox::CRay<float>> rays;
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
        {
            // The half step aims at cell centres: i = 0 gives 0.5/24 of the width and i = 23 gives
            // 23.5/24, so no origin falls on the border of the box. The 24 x 24 grid with two
            // directions makes 1152 rays.
            const float x = box.GetMinX() + (box.GetMaxX() - box.GetMinX()) * (i + 0.5f) / 24;
            const float y = box.GetMinY() + (box.GetMaxY() - box.GetMinY()) * (j + 0.5f) / 24;
            // One unit above the highest point, so that both rays start outside the mesh and run
            // down into it.
            const Toolbox::CPoint<float> origin(x, y, box.GetMaxZ() + 1);
            rays.emplace_back(origin, Toolbox::CVector<float>(0, 0, -1));
            rays.emplace_back(origin, Toolbox::CVector<float>(0.3f, -0.2f, -1));
        }
    return rays;
}

class CDeferredMeshSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests may rely on a
        // loaded model.
        ASSERT_TRUE(CModelDatabase::CreateNewFile("deferred", path));
        ASSERT_TRUE(database.Open(path));
        model = AddModel(database, "bunny", ReadBunny());
        ASSERT_NE(0, model);
        // The last argument, false, leaves the search out of the load; both tests start from this
        // state.
        const CLoadResult result = LoadIntoMeshData(database, model, target, CProgressManager(), false);
        ASSERT_TRUE(result.loaded) << result.error;
    }

    // The order of these members matters: path is initialised from folder, and the database is
    // destroyed before the folder that holds its file.
    TempFolder folder;
    std::string path = folder.File("deferred.tess");
    CModelDatabase database;
    int model = 0;
    CMeshBlend::CMeshData target;
};
} // namespace

TEST_F(CDeferredMeshSearchTest, SearchBuiltAwayFromTheSpecimenPicksAsOneBuiltInPlace)
{
    const std::vector<Toolbox::CRay<float>> rays = RaysThrough(target.GetMesh());
    Toolbox::CPoint<float> point;
    int hits = 0;
    // A search that was not built has to answer without a hit. The count stays at 0 here, so the
    // total at the end counts only hits of the reference.
    for (const Toolbox::CRay<float>& ray : rays)
        hits += target.GetMeshSearch().FindNearestHit(ray, point) ? 1 : 0;
    EXPECT_EQ(0, hits) << "the load left the search to the caller";

    std::unique_ptr<CDeferredMeshSearch> deferred = CDeferredMeshSearch::Copy(target.GetMesh());
    ASSERT_NE(nullptr, deferred);
    // Joined at once: the build has ended before its result is published, so no lock is needed
    // around deferred.
    std::thread([&deferred]() { deferred->Build(); }).join();
    ASSERT_TRUE(deferred->PublishInto(target));
    // The published search must refer to the specimen's own mesh and not to the copy it was built
    // over.
    EXPECT_EQ(&target.GetMesh(), target.GetMeshSearch().GetMesh());

    CMeshSearch reference;
    reference.Build(target.GetMesh());
    for (const Toolbox::CRay<float>& ray : rays)
    {
        Toolbox::CPoint<float> expected;
        Toolbox::CPoint<float> got;
        Toolbox::CVector<float> expectedNormal;
        Toolbox::CVector<float> gotNormal;
        int32_t expectedTriangle = -1;
        int32_t gotTriangle = -1;
        const bool hit = reference.FindNearestHit(ray, expected, &expectedNormal, &expectedTriangle);
        ASSERT_EQ(hit, target.GetMeshSearch().FindNearestHit(ray, got, &gotNormal, &gotTriangle));
        hits += hit ? 1 : 0;
        // On a miss only the answer itself is compared, not the output values.
        if (!hit)
            continue;
        EXPECT_EQ(expectedTriangle, gotTriangle);
        EXPECT_EQ(expected, got);
        EXPECT_EQ(expectedNormal, gotNormal);
    }
    // Without this bound the test would also pass if each ray missed and nothing had been
    // compared.
    EXPECT_GT(hits, 200);
}

TEST_F(CDeferredMeshSearchTest, SpecimenChangedWhileTheSearchWasBuiltKeepsItsSearch)
{
    struct CCase
    {
        const char* name;
        std::function<void(CMeshBlend::CMeshData&)> change;
        bool build;
    };
    // The moved vertex and the turned triangle leave the mesh's counts as they were, so comparing
    // sizes alone would not notice them. The last case changes nothing and skips Build, so there
    // the refusal comes from the unbuilt search.
    const CCase cases[] = {
        {"cleared", [](CMeshBlend::CMeshData& s) { s.Clear(); }, true},
        {"a vertex moved", [](CMeshBlend::CMeshData& s) { s.GetMesh().GetVertex(7).x += 1e-3f; }, true},
        {"a triangle turned",
         [](CMeshBlend::CMeshData& s)
         {
             // A cyclic order keeps the same three corners and the same facing; only the corner
             // the triangle starts with differs.
             const int order[3] = {1, 2, 0};
             s.GetMesh().GetTriangle(3).Permute(order);
         },
         true},
        {"never built", [](CMeshBlend::CMeshData&) {}, false},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Loaded afresh for each case, as the case before may have changed the specimen, and again
        // without a search.
        ASSERT_TRUE(LoadIntoMeshData(database, model, target, CProgressManager(), false).loaded);
        std::unique_ptr<CDeferredMeshSearch> deferred = CDeferredMeshSearch::Copy(target.GetMesh());
        ASSERT_NE(nullptr, deferred);
        // The copy is all the build reads: the specimen may change while it runs.
        std::thread build(
            [&deferred, &c]()
            {
                if (c.build)
                    deferred->Build();
            });
        // Runs on this thread while the build may still be working. No fatal assertion may stand
        // between the thread's start and its join: returning early would destroy a joinable thread
        // and end the program.
        c.change(target);
        build.join();
        EXPECT_FALSE(deferred->PublishInto(target));
        Toolbox::CPoint<float> point;
        // The rays are taken from the mesh as it is after the change, and none may hit, since a
        // refused search must not reach the specimen.
        for (const Toolbox::CRay<float>& ray : RaysThrough(target.GetMesh()))
            ASSERT_FALSE(target.GetMeshSearch().FindNearestHit(ray, point));
    }
}

TEST(CDeferredMeshSearch, MeshesWithoutACopyableTriangleListAreRefused)
{
    CMesh empty;
    EXPECT_EQ(nullptr, CDeferredMeshSearch::Copy(empty));
    CMesh unset;
    const std::array<int, 3> corners[] = {{0, 1, 2}};
    // One complete triangle comes first, so the refusal below is due to the added triangle and not
    // to an empty mesh.
    ASSERT_TRUE(unset.AssignGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, corners));
    unset.AddTriangle(); // corners not set
    EXPECT_EQ(nullptr, CDeferredMeshSearch::Copy(unset));
}
