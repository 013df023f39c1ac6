// A reflected copy of a specimen paired with its atlas, stored as a new model (Reflect, then Import from
// C), is paired with the atlas as the specimen is: both ways, every primitive, so that the export and the
// species average find the atlas for it.

#include "common/CorrespondencePairs.h"
#include "common/StoreSpecimen.h"

#include "project/CarryPairingsToCopy.h"
#include "project/FindSpeciesAverageAtlases.h"
#include "project/ReflectLandmarkData.h"

#include "toolbox/CPlyFile.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";

class CarryPairingsToCopyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        CImportQuestions questions;
        ASSERT_TRUE(database.ImportModelFile(kScans + "lapin_atlas_été.ply", 0, questions, atlas));
        ASSERT_TRUE(database.ImportModelFile(kScans + "lapin_déplacé.ply", 0, questions, moved));
    }

    // The moved scan reflected as Reflect shows it, stored as the model name; bare: without its landmarks.
    int StoreReflection(const std::string& name, bool bare = false)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(moved, &database));
        CMesh mesh;
        EXPECT_TRUE(storage->LoadMesh(mesh));
        MirrorMesh(mesh);
        CLandmarkData landmarks;
        landmarks.AssignFrom(ReadStoredLandmarks(database, moved));
        EXPECT_TRUE(ReflectSpecimenLandmarks(landmarks, ReflectMatchTolerance(landmarks), {}));
        return StoreSpecimen(database, name, mesh, bare ? CLandmarkData() : landmarks);
    }

    // The atlas FindSpeciesAverageAtlases preselects for the model alone.
    int Preselected(int id)
    {
        std::vector<int> offered;
        const int chosen = FindSpeciesAverageAtlases(database, {id}, offered);
        return offered.at(static_cast<std::size_t>(chosen));
    }

    StreamTest::TempFolder temp;
    std::string path = temp.File("study.tess");
    CModelDatabase database;
    int atlas = 0, moved = 0;
};

} // namespace

TEST_F(CarryPairingsToCopyTest, AReflectedCopyIsPairedWithTheAtlasAsItsSource)
{
    const int copy = StoreReflection("Model1");
    EXPECT_EQ(copy, Preselected(copy)) << "unpaired, the copy is its own atlas";
    std::vector<std::string> partners;
    ASSERT_TRUE(CarryPairingsToCopy(database, moved, copy, partners));
    const std::string atlasName = database.GetItem(atlas).GetName();
    EXPECT_EQ(std::vector<std::string>{atlasName}, partners);
    // Read back from the project, both ways.
    const CLandmarkData atlasSet = ReadStoredLandmarks(database, atlas);
    const CLandmarkData source = ReadStoredLandmarks(database, moved);
    const CLandmarkData copySet = ReadStoredLandmarks(database, copy);
    ASSERT_NE("none", CorrespondencePairs(atlasSet, "lapin_déplacé"));
    EXPECT_EQ(CorrespondencePairs(atlasSet, "lapin_déplacé"), CorrespondencePairs(atlasSet, "Model1"));
    EXPECT_EQ(CorrespondencePairs(source, atlasName), CorrespondencePairs(copySet, atlasName));
    EXPECT_EQ(atlas, Preselected(copy));
}

// Nothing is carried to a copy whose primitives are not the source's (a surface without landmarks), nor
// from a source paired with no one.
TEST_F(CarryPairingsToCopyTest, NothingIsCarriedWhereThePairsWouldNotHold)
{
    std::vector<std::string> partners;
    const int bare = StoreReflection("Model1", true);
    ASSERT_TRUE(CarryPairingsToCopy(database, moved, bare, partners));
    EXPECT_TRUE(partners.empty());
    EXPECT_EQ("none", CorrespondencePairs(ReadStoredLandmarks(database, atlas), "Model1"));
    const int unpaired = StoreReflection("Model2"), copy = StoreReflection("Model3");
    ASSERT_TRUE(CarryPairingsToCopy(database, unpaired, copy, partners));
    EXPECT_TRUE(partners.empty());
    EXPECT_EQ(copy, Preselected(copy));
}

// The atlas shown in a pane with an edit not yet stored: the stored record takes only the new
// correspondence, the pane's set takes it too and keeps its edit, so that a later No to storing the
// pane's changes drops the edit and keeps the pairing.
TEST_F(CarryPairingsToCopyTest, AShownPartnersUnstoredEditsStayThePanesOwn)
{
    const int copy = StoreReflection("Model1");
    const CLandmarkData before = ReadStoredLandmarks(database, atlas);
    CLandmarkData shown = before;
    CLandmarkPoint edited = shown.GetPoint(0);
    edited.position.x += 0.01f;
    shown.SetPointRecord(0, edited);
    CLandmarkPoint added = edited;
    added.position.y += 0.01f;
    shown.AddSinglePoint(shown.FindOrAddPoint(added, -1));
    const HeldLandmarks held = [&](int id) { return id == atlas ? &shown : nullptr; };
    std::vector<std::string> partners;
    ASSERT_TRUE(CarryPairingsToCopy(database, moved, copy, partners, held));

    const CLandmarkData stored = ReadStoredLandmarks(database, atlas);
    EXPECT_EQ(before.GetNumberOfSinglePoints(), stored.GetNumberOfSinglePoints());
    ASSERT_EQ(before.GetNumberOfPoints(), stored.GetNumberOfPoints());
    for (int p = 0; p < stored.GetNumberOfPoints(); ++p)
        EXPECT_EQ(before.GetPoint(p).position, stored.GetPoint(p).position) << p;
    EXPECT_EQ(CorrespondencePairs(before, "lapin_déplacé"), CorrespondencePairs(stored, "Model1"));
    EXPECT_EQ(CorrespondencePairs(shown, "lapin_déplacé"), CorrespondencePairs(shown, "Model1"));
    EXPECT_EQ(edited.position, shown.GetPoint(0).position);
    EXPECT_EQ(before.GetNumberOfSinglePoints() + 1, shown.GetNumberOfSinglePoints());
}
