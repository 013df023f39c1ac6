/*
 * Checks how pairs between the primitives of two specimens are stored, streamed and reconciled. A
 * correspondence maps in one direction, from A to B, and holds one partner for each A. Two
 * correspondences running in opposite directions can be reconciled, which drops the pairs the
 * other one does not confirm. Their names must match crosswise for this, and the comparison of
 * file titles at the end decides what counts as the same name.
 */
#include "LandmarkTestSupport.h"

#include "landmarks/ReconcileBothWays.h"
#include "landmarks/ReconcileCorrespondences.h"
#include "landmarks/SameFileTitle.h"

using namespace LandmarkTest;

TEST(COneWayCurveCorrespondenceTest, SetOverwritesThePairOfItsA)
{
    COneWayCurveCorrespondence c;
    c.SetInvalid(true);
    c.SetCurvePair(3, 5, false);
    // Two curves of A may share the same B; only A identifies a pair.
    c.SetCurvePair(4, 5, false);
    c.SetModified(false);
    c.SetInvalid(true);
    // Curve 3 already has a pair, so it is replaced in place: the count stays 2 and the pair keeps
    // index 0. Setting a pair also lifts the invalid mark.
    c.SetCurvePair(3, 7, true);
    EXPECT_EQ(2, c.GetNumberOfCurvePairs());
    EXPECT_EQ(0, c.FindCurvePair(3, 7));
    EXPECT_TRUE(c.GetCurvePair(0).reversed);
    EXPECT_FALSE(c.IsInvalid());
    EXPECT_TRUE(c.IsModified());
    int a = -1;
    bool reversed = false;
    // Curve 3 now points to 7, which leaves 4 as the only partner of 5.
    EXPECT_TRUE(c.FindCurveA(5, a, reversed));
    EXPECT_EQ(4, a);
    c.SetModified(false);
    c.RemoveCurvePair(7);
    EXPECT_FALSE(c.IsModified()) << "an index out of range removes nothing";
    // The pairs behind a removed one move up, so indices kept from before the call no longer fit.
    c.RemoveCurvePair(0);
    EXPECT_EQ(4, c.GetCurvePair(0).a);
    EXPECT_TRUE(c.IsModified());
}

TEST(COneWayCurveCorrespondenceTest, InvalidCorrespondenceIsWrittenWithoutPairs)
{
    COneWayCurveCorrespondence c;
    c.SetNameA("a.ply");
    c.SetNameB("b.ply");
    c.SetSinglePointPair(1, 2);
    c.SetFlexiblePatchPair(1, 2);
    c.SetInvalid(true);
    Toolbox::CMemoryFile file;
    file.SetVersion(534);
    ASSERT_TRUE(c.Write(file));
    ASSERT_TRUE(c.WriteFlexiblePatchPairs(file));
    // Only the two names and four zero counts are expected, though the object still holds pairs
    // when it is written.
    const std::vector<unsigned char> expected =
        StreamBytes().Str("a.ply").Str("b.ply").I32(0).I32(0).I32(0).I32(0).Get();
    ASSERT_EQ(static_cast<long>(expected.size()), file.Tell());
    EXPECT_EQ(expected, std::vector<unsigned char>(file.GetBuffer(), file.GetBuffer() + file.Tell()));

    // Writing leaves the position at the end, so the file is rewound before reading. The invalid
    // mark itself does not survive the trip: the copy is merely empty.
    file.Seek(0, Toolbox::CGenericFile::kSeekSet);
    COneWayCurveCorrespondence read;
    ASSERT_TRUE(read.Read(file));
    ASSERT_TRUE(read.ReadFlexiblePatchPairs(file));
    EXPECT_FALSE(read.HasPairs());
    EXPECT_FALSE(read.IsInvalid());
}

TEST(COneWayCurveCorrespondenceTest, ReconcileKeepsOnlyPairsMappedBack)
{
    COneWayCurveCorrespondence p, q;
    // The names match crosswise once folder, extension and case are ignored: p goes from skull to
    // jaw and q from jaw to skull.
    p.SetNameA("/x/Skull.ply");
    p.SetNameB("jaw.ply");
    q.SetNameA("C:\\y\\JAW.stl");
    q.SetNameB("skull");
    p.SetSinglePointPair(1, 2);
    q.SetSinglePointPair(2, 1);
    q.SetSinglePointPair(4, 9);
    q.SetFlexiblePatchPair(0, 0);
    // The first argument is pruned against the second. The pair 1 to 2 in p is confirmed by 2 to 1
    // in q, so it stays.
    EXPECT_TRUE(ReconcileCorrespondences(&p, &q));
    EXPECT_EQ(1, p.GetNumberOfSinglePointPairs());
    // With the roles exchanged, q loses 4 to 9 and its flexible patch pair, since p has nothing
    // that maps back.
    EXPECT_TRUE(ReconcileCorrespondences(&q, &p));
    EXPECT_EQ(1, q.GetNumberOfSinglePointPairs());
    EXPECT_EQ(0, q.FindSinglePointPair(2, 1));
    EXPECT_EQ(0, q.GetNumberOfFlexiblePatchPairs());
    // Without a counterpart the call still succeeds, and p keeps its pair, as the last check of
    // this test shows.
    EXPECT_TRUE(ReconcileCorrespondences(&p, nullptr));

    COneWayCurveCorrespondence empty1, empty2;
    empty1.SetNameA("a");
    empty1.SetNameB("b");
    empty2.SetNameA("b");
    empty2.SetNameB("a");
    EXPECT_FALSE(ReconcileBothWays(&empty1, &empty2)) << "nothing to reconcile";
    COneWayCurveCorrespondence other;
    other.SetNameA("c");
    other.SetNameB("a");
    other.SetSinglePointPair(0, 0);
    EXPECT_FALSE(ReconcileCorrespondences(&p, &other)) << "names do not cross-match";
    EXPECT_EQ(1, p.GetNumberOfSinglePointPairs());
}

TEST(COneWayCurveCorrespondenceTest, FileTitlesIgnoreFolderSpecimenExtensionAndCase)
{
    EXPECT_TRUE(SameFileTitle("/data/scans/Skull.ply", "skull.stl"));
    EXPECT_TRUE(SameFileTitle("C:\\scans\\SKULL_01.PLY", "skull_01.stl"));
    EXPECT_TRUE(SameFileTitle("C:skull", "SKULL"));
    EXPECT_TRUE(SameFileTitle("AMNH.1001", "scans/amnh.1001.obj"));
    // Known extensions are stripped repeatedly, here ".corr" and then ".ply", while ".1001" stays
    // part of the name.
    EXPECT_TRUE(SameFileTitle("AMNH.1001.ply.corr", "AMNH.1001"));
    EXPECT_TRUE(SameFileTitle("AMNH.1001.nts", "AMNH.1001.pts"));
    EXPECT_FALSE(SameFileTitle("skull.ply", "skull2.ply"));
    // Only the last path component counts: "skull" is compared with "a".
    EXPECT_FALSE(SameFileTitle("a/skull.ply", "skull/a.ply"));
    // Dots that are not a mesh or landmark extension belong to the name.
    EXPECT_FALSE(SameFileTitle("AMNH.1001", "AMNH.1002"));
    EXPECT_FALSE(SameFileTitle("AMNH.1001.ply", "AMNH.1002.ply"));
    EXPECT_FALSE(SameFileTitle("AMNH.1001", "AMNH"));
    EXPECT_FALSE(SameFileTitle("skull.v2", "skull.v3"));
}

TEST(COneWayCurveCorrespondenceTest, OlderStreamsCarryNoSinglePointPairs)
{
    StreamBytes b;
    // After the names come one curve pair, 3 to 4 reversed, and a further count of zero. The
    // stream ends there, so Read must not look for a single point count at version 512.
    b.Str("a").Str("b").I32(1).I32(3).I32(4).Bool(true).I32(0);
    Toolbox::CMemoryFile file;
    file.Assign(b.Get().data(), b.Size());
    file.SetVersion(512);
    COneWayCurveCorrespondence c;
    ASSERT_TRUE(c.Read(file));
    EXPECT_EQ(0, c.GetNumberOfSinglePointPairs());
    EXPECT_EQ(0, c.FindCurvePair(3, 4));
    EXPECT_TRUE(file.IsEOF());
}
