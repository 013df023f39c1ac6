#include "editor/DescribeLostPairings.h"

#include "landmarks/CLandmarkData.h"
#include "landmarks/FindLostPairings.h"

#include <gtest/gtest.h>

namespace
{
// "t9" with three single points and its record to "atlas" active.
CLandmarkData Target()
{
    CLandmarkData data;
    data.SetModelName("t9");
    for (const float x : {0.0f, 1.0f, 2.0f})
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(x, 0, 0);
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    data.SelectCorrespondence("atlas");
    return data;
}

// The pane held s1-s1 from before the run and s3-s2, paired during the run; No to its question took the
// stored landmarks, in which the run paired s2-s3 and left s3 unpaired: s3-s2 is named as dropped, the
// pairing both hold is not, and a pairing the store holds alone is no loss.
TEST(DescribeLostPairingsTest, APairingDroppedByNoIsNamedInTheClosingWords)
{
    CLandmarkData pane = Target();
    pane.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    pane.GetActiveCorrespondence()->SetSinglePointPair(2, 1);
    CLandmarkData stored = Target();
    stored.GetActiveCorrespondence()->SetSinglePointPair(0, 0);
    stored.GetActiveCorrespondence()->SetSinglePointPair(1, 2);

    const std::vector<CLostPairing> lost = FindLostPairings(pane, stored);
    ASSERT_EQ(1u, lost.size());
    EXPECT_EQ("atlas", lost[0].partner);
    EXPECT_EQ("The pairing of s3 of \"t9\" with s2 of \"atlas\", held in pane A, was dropped: No to pane A's "
              "question took the landmarks the plug-in operation stored, which do not hold it. Pair the two "
              "again in Edit > Correspondences... if they mark one feature.\r\n\r\n",
              DescribeLostPairings("A", "t9", "the plug-in operation", lost));
    EXPECT_TRUE(FindLostPairings(stored, stored).empty());
    EXPECT_EQ("", DescribeLostPairings("A", "t9", "the plug-in operation", {}));

    // A record the store does not hold at all loses every pair of it.
    EXPECT_EQ(2u, FindLostPairings(pane, CLandmarkData()).size());
}
} // namespace
