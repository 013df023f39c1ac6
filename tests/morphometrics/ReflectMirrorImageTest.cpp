// A left element among right ones, put right as the refusal advises: a bilateral scan (the shared bunny
// joined with its mirror image) with landmarks on both sides and a complete transverse base plane is the
// atlas; its copy mirrored with its landmarks (x to -x) and paired with it is refused as a mirror image.
// Reflect mirrors the copy back; stored as a new specimen, it takes the source's pairing with the atlas.
// Without relabelling, every landmark keeps its label and the reflection passes the check; relabelling
// swaps left and right and makes it a mirror image again, so Reflect does not offer it where it can tell
// that a mirror image is being put right.

#include "common/BilateralLandmarks.h"
#include "common/CorrespondencePairs.h"
#include "common/MirrorScan.h"
#include "common/PairWithTheFirst.h"
#include "common/StoreSpecimen.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CheckSpecimenFits.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/FindMirroredPartner.h"
#include "morphometrics/LoadSpecimens.h"

#include "project/CMeshData.h"
#include "project/CMeshList.h"
#include "project/CMeshName.h"
#include "project/CarryPairingsToCopy.h"
#include "project/ReflectLandmarkData.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

namespace
{

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";

class ReflectMirrorImageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::unique_ptr<CMeshBlend::CMeshName> file(
            CMeshBlend::CMeshName::Create(kScans, "lapin_atlas_été.ply"));
        CMesh scan;
        ASSERT_TRUE(file->LoadMesh(scan));
        mesh = BilateralLandmarks::WithMirrorImage(scan);
        const BilateralLandmarks::CBounds box = BilateralLandmarks::BoundsOf(mesh);
        const CLandmarkData landmarks = BilateralLandmarks::Place(mesh, BilateralLandmarks::Plane::Transverse,
                                                                  0.01f * (box.high.y - box.low.y));
        ASSERT_TRUE(landmarks.GetBasePlane().IsComplete());
        ASSERT_GE(landmarks.GetNumberOfSinglePoints(), 6);
        ASSERT_TRUE(CModelDatabase::CreateNewFile("study", path));
        ASSERT_TRUE(database.Open(path));
        atlas = StoreSpecimen(database, "bilateral", mesh, landmarks);
        CMesh mirroredMesh = mesh;
        CLandmarkData mirroredLandmarks = landmarks;
        MirrorScanX(mirroredMesh, mirroredLandmarks);
        mirrored = StoreSpecimen(database, "mirrored", mirroredMesh, mirroredLandmarks);
        // A second specimen as scanned, moved: the atlas is paired with one of each hand.
        CMesh movedMesh = mesh;
        CLandmarkData movedLandmarks = landmarks;
        const auto move = [](Toolbox::CPoint<float>& p)
        { p = Toolbox::CPoint<float>(p.x + 0.1f, p.y - 0.05f, p.z); };
        for (int v = 0; v < movedMesh.GetVertexCount(); ++v)
            move(movedMesh.GetVertex(v));
        for (int p = 0; p < movedLandmarks.GetNumberOfPoints(); ++p)
        {
            CLandmarkPoint point = movedLandmarks.GetPoint(p);
            move(point.position);
            move(point.rayOrigin);
            movedLandmarks.SetPointRecord(p, point);
        }
        const int moved = StoreSpecimen(database, "moved", movedMesh, movedLandmarks);
        ASSERT_TRUE(PairWithTheFirst(database, {atlas, mirrored, moved}, kEveryPrimitive));
    }

    // The check the species average and Blend Meshes make before aligning, of model id against the atlas:
    // its words, empty when it passes.
    std::string Check(int id)
    {
        CMeshBlend::CMeshList list;
        list.Add(CMeshBlend::CMeshDatabase::Create(atlas, &database));
        list.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
        std::string words;
        const ReportFunction report = [&words](const std::string& text) { words += text + "\n"; };
        std::vector<CMeshBlend::CMeshData> specimens;
        CLandmarkPointSets sets;
        EXPECT_TRUE(LoadSpecimens(list, specimens, CProgressManager(), false, report)) << words;
        EXPECT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                               false, nullptr, false, report))
            << words;
        EXPECT_EQ(words.empty(), CheckMirrorImages(specimens, sets, "average", report)) << words;
        return words;
    }

    // The mirrored specimen reflected as Reflect shows it in pane C, the relabel question answered relabel,
    // stored as name and paired as Import from C pairs it. Out: told - what Reflect said after relabelling.
    int Reflect(const std::string& name, bool relabel, std::string& told)
    {
        CMesh copy = ReadMesh(mirrored);
        MirrorMesh(copy);
        CLandmarkData landmarks;
        landmarks.AssignFrom(ReadStoredLandmarks(database, mirrored));
        CReflectQuestions questions;
        questions.askRelabel = [relabel] { return relabel; };
        questions.tell = [&told](const std::string& text) { told = text; };
        EXPECT_TRUE(ReflectSpecimenLandmarks(landmarks, ReflectMatchTolerance(landmarks), questions));
        const int id = StoreSpecimen(database, name, copy, landmarks);
        std::vector<std::string> partners;
        EXPECT_TRUE(CarryPairingsToCopy(database, mirrored, id, partners));
        EXPECT_EQ(std::vector<std::string>{"bilateral"}, partners);
        return id;
    }

    CMesh ReadMesh(int id)
    {
        std::unique_ptr<CMeshBlend::CMeshDatabase> storage(CMeshBlend::CMeshDatabase::Create(id, &database));
        CMesh read;
        EXPECT_TRUE(storage->LoadMesh(read));
        return read;
    }

    StreamTest::TempFolder temp;
    std::string path = temp.File("study.tess");
    CModelDatabase database;
    CMesh mesh;
    int atlas = 0, mirrored = 0;
};

} // namespace

TEST_F(ReflectMirrorImageTest, TheAdvicesWayEndsInAPairedReflectionThatPassesWithoutRelabelling)
{
    const std::string refused = Check(mirrored);
    EXPECT_EQ(0u, refused.find("\"mirrored\" is a mirror image of the atlas \"bilateral\": ")) << refused;
    // The advice says what to answer where Reflect asks.
    EXPECT_NE(std::string::npos, refused.find("if Reflect asks whether to fix the reflected primitives, "
                                              "answer No"))
        << refused;
    // Reflect can tell: the specimen is a mirror image of the one it is paired with.
    const CMirroredPartner partner = FindMirroredPartner(database, mirrored);
    EXPECT_EQ(atlas, partner.id);
    EXPECT_EQ("bilateral", partner.name);
    EXPECT_TRUE(partner.fit.IsMirrorImage());
    EXPECT_EQ(0, FindMirroredPartner(database, atlas).id) << "the atlas fits one partner, mirrors one";

    const CLandmarkData source = ReadStoredLandmarks(database, mirrored);
    const int points = source.GetNumberOfSinglePoints();
    std::string told;
    const int kept = Reflect("Model1", false, told);
    EXPECT_EQ("", told) << "nothing relabelled";
    // The carried pairing pairs every primitive with the atlas's of the same index, as the source's does,
    // and each of them now lies where the atlas's lies (the check passes).
    const CLandmarkData copy = ReadStoredLandmarks(database, kept);
    EXPECT_EQ(CorrespondencePairs(source, "bilateral"), CorrespondencePairs(copy, "bilateral"));
    EXPECT_EQ(CorrespondencePairs(ReadStoredLandmarks(database, atlas), "mirrored"),
              CorrespondencePairs(ReadStoredLandmarks(database, atlas), "Model1"));
    EXPECT_EQ("", Check(kept));
    EXPECT_EQ(0, FindMirroredPartner(database, kept).id);
    const CLandmarkData atlasSet = ReadStoredLandmarks(database, atlas);
    for (int s = 0; s < points; ++s)
    {
        const Toolbox::CPoint<float>& a =
            atlasSet.GetPoint(atlasSet.GetSinglePoint(s).GetPointIndex()).position;
        const Toolbox::CPoint<float>& c = copy.GetPoint(copy.GetSinglePoint(s).GetPointIndex()).position;
        EXPECT_LT((a - c).Length(), 1e-6f) << "s" << s + 1;
    }

    // Relabelling swaps left and right: the reflection is a mirror image of the atlas again.
    const int relabelled = Reflect("Model2", true, told);
    EXPECT_EQ(0u, told.find("All ")) << told;
    const std::string again = Check(relabelled);
    EXPECT_EQ(0u, again.find("\"Model2\" is a mirror image of the atlas \"bilateral\": ")) << again;
}
