/*
 * Gathers the messages that the base plane tool's describing functions return, then checks that
 * IsBasePlaneToolText accepts each of them and rejects other texts, some of them close lookalikes.
 */
#include "editor/BasePlaneToolWords.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

TEST(BasePlaneToolWordsTest, EveryTextOfTheToolIsKnownAsItsOwnAndNoOther)
{
    const CLandmarkData data;
    std::vector<std::string> own = {DescribeBasePlaneTool(data), DescribeMissedCorner(),
                                    DescribeLandmarkNotCorner()};
    for (int corner = 0; corner < 4; ++corner)
    {
        own.push_back(DescribeCornerNotMoved(corner));
        // The second index wraps round, so corner 3 is paired with corner 0 and the two always
        // differ.
        own.push_back(DescribeCornerOnUsedLandmark(corner, (corner + 1) % 4));
        own.push_back(DescribeCornerPlaced(data, corner));
    }
    for (const std::string& text : own)
        EXPECT_TRUE(IsBasePlaneToolText(text)) << text;
    // Three of these begin with "Corner", so recognising a text by that word alone would fail
    // here.
    for (const std::string text : {"", "Ready", "Corner", "Corner 5 was not moved: it is not a corner.",
                                   "Corner 1 of the scan is ragged.", "Plugin project created in /tmp/a/",
                                   "No landmark was moved: the click is not on the surface."})
        EXPECT_FALSE(IsBasePlaneToolText(text)) << text;
}
