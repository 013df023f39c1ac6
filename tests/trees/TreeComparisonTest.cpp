// Colouring a comparison along the tree's edges and the Procrustes distance behind it.

#include "trees/TreeComparison.h"

#include "toolbox/CSimplePointSet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Every sample of the edge repeats its ids and branch length; the closing false marks the sample
// as present. The values are squared distances, so a distance of 3 goes in as 9.
std::vector<CComparisonSample> Edge(int edge, int parent, int child, std::vector<float> values, float length)
{
    std::vector<CComparisonSample> samples;
    for (const float v : values)
        samples.push_back(CComparisonSample{edge, parent, child, v, length, false});
    return samples;
}

// The counterpart of Edge for samples that could not be compared: the flag is true, and -1 stands
// in for both distance and length.
std::vector<CComparisonSample> MissingEdge(int edge, int parent, int child, int count)
{
    return std::vector<CComparisonSample>(static_cast<std::size_t>(count),
                                          CComparisonSample{edge, parent, child, -1, -1, true});
}

// Entries are keyed by parent, which siblings share, so the search goes by child. The reference
// points into the map and holds only while that entry stays there.
const CComparisonEntry& EntryOf(const CComparisonEntries& entries, int child)
{
    for (const auto& [parent, entry] : entries)
        if (entry.child == child)
            return entry;
    throw std::runtime_error("no entry");
}

} // namespace

TEST(TreeComparisonTest, NearValuesOnTheRampFarOnesGreyMissingBlackAndTheMinimumMarked)
{
    // Squared distances; their roots are 2, 1, 3, 10 on the first edge and 1.5 on the third.
    CComparisonResults results = {
        Edge(0, 0, 1, {4, 1, 9, 100}, 4), MissingEdge(1, 1, 2, 3), Edge(2, 1, 3, {2.25f}, 6), {}};
    CComparisonEntries entries;
    ASSERT_TRUE(ColourComparison(results, entries));
    // The call rewrites the samples in place, turning squared distances into distances: 100 has
    // become 10.
    EXPECT_FLOAT_EQ(10, results[0][3].value);
    ASSERT_EQ(3u, entries.size()); // the edge without samples adds none

    const CComparisonEntry& first = EntryOf(entries, 1);
    EXPECT_TRUE(first.found);
    // The smallest distance of the whole tree, 1, is sample 1 of 4 on this edge, so the mark sits
    // at 1/4.
    EXPECT_FLOAT_EQ(0.25f, first.position);
    CRampBytes near{};
    // The ramp ends 15% of the way from the smallest distance to the largest: 1 + 9 * 0.15 = 2.35.
    // So 2 gets a ramp colour, while 3 and 10 turn grey.
    ValueToColor(near, 2, 1, 1 + 9 * 0.15f);
    EXPECT_EQ((std::vector<CRampBytes>{near, {128, 0, 0}, {128, 128, 128}, {128, 128, 128}}), first.colours);
    EXPECT_EQ(0, entries.find(0)->first);

    const CComparisonEntry& missing = EntryOf(entries, 2);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(std::vector<CRampBytes>(3, CRampBytes{0, 0, 0}), missing.colours);
    EXPECT_EQ(2u, entries.count(1)); // both edges below node 1
}

TEST(TreeComparisonTest, NothingPresentGivesNoColours)
{
    CComparisonResults results = {MissingEdge(0, 0, 1, 2)};
    // The leftover entry shows that a failed call still empties the map.
    CComparisonEntries entries = {{0, CComparisonEntry{}}};
    EXPECT_FALSE(ColourComparison(results, entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(ColourRateOfChange(results, 1, entries));
}

TEST(TreeComparisonTest, EqualDistancesTakeOneColour)
{
    // The range is zero here, so both samples take the colour of the minimum.
    CComparisonResults results = {Edge(0, 0, 1, {4, 4}, 1)};
    CComparisonEntries entries;
    ASSERT_TRUE(ColourComparison(results, entries));
    EXPECT_EQ((std::vector<CRampBytes>{{128, 0, 0}, {128, 0, 0}}), entries.begin()->second.colours);
}

TEST(TreeComparisonTest, RateOfChangeIsDistanceOverLength)
{
    // Distances 4, 3, 2 over lengths 2, 0, 4; the shortest edge is below 1, so rates are in tenths.
    const CComparisonResults results = {Edge(0, 0, 1, {16}, 2), Edge(1, 1, 2, {9}, 0), Edge(2, 1, 3, {4}, 4)};
    CComparisonEntries entries;
    // The rates are 4 / 2 = 2 and 2 / 4 = 0.5; the edge of length 0 has none and comes out black.
    ASSERT_TRUE(ColourRateOfChange(results, 0, entries));
    EXPECT_EQ((std::vector<CRampBytes>{{0, 0, 64}}), EntryOf(entries, 1).colours);  // fastest
    EXPECT_EQ((std::vector<CRampBytes>{{0, 0, 0}}), EntryOf(entries, 2).colours);   // no length
    EXPECT_EQ((std::vector<CRampBytes>{{128, 0, 0}}), EntryOf(entries, 3).colours); // slowest
    for (const auto& [parent, entry] : entries)
        EXPECT_FALSE(entry.found);
}

TEST(TreeComparisonTest, SuperimposedCopiesOfOneShapeAreZeroApart)
{
    CSimplePointSet a, b, other;
    const std::vector<Toolbox::CPoint<float>> shape = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 3}, {1, 1, 1}};
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    for (const auto& p : shape)
    {
        a.AddPoint(p, false, 0);
        // Turned, scaled by 3 and moved.
        b.AddPoint({3 * (c * p.x - s * p.y) + 5, 3 * (s * p.x + c * p.y) - 2, 3 * p.z + 1}, false, 0);
        // Stretching one axis changes the shape itself, which no turn, scaling or move can undo.
        other.AddPoint({p.x, p.y * 2, p.z}, false, 0);
    }
    // Starting at -1 makes the check below fail if the sum is never written.
    float sum = -1;
    SuperimposePointSets(a, b);
    SumSquaredDistances(a, b, sum);
    EXPECT_NEAR(0, sum, 1e-5f);
    SuperimposePointSets(other, b);
    SumSquaredDistances(other, b, sum);
    EXPECT_GT(sum, 0.01f);
}
