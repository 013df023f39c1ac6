// The semi-landmark cache's bookkeeping and its consistency report: too far, opposite directions, too
// close, the report's text and the flagged entries.

#include "editor/CSemiLandmarkCache.h"

#include "landmarks/CLandmarkData.h"

#include <gtest/gtest.h>

namespace
{
using Point = Toolbox::CPoint<float>;
using Vector = Toolbox::CVector<float>;
using Cache = CSemiLandmarkCache;

// The section heads are compared character by character, including the empty line before each, so
// a change of wording in the report has to be made here too.
const std::string kTooFar =
    "\r\nThese primitives have points that project too far to the specimen surface:\r\n";
const std::string kOpposite =
    "\r\nThese primitives have semi-landmark(s) that point in opposite directions:\r\n";
const std::string kTooClose = "\r\nThese primitives have points that are too close to other primitives:\r\n";

// Appends an entry at surface, projected from reference, normal up unless given.
void Add(Cache& cache, int kind, int index, const Point& surface, const Point& reference,
         const Vector& normal = Vector(0, 0, 1), bool missing = false)
{
    // The missing flag is given for the surface point and the reference point alike. The count of
    // the primitive then goes up by one, which keeps the counts in step with the entries.
    cache.AddEntry(surface, missing, 0, reference, missing, 0, normal, {kind, index});
    cache.SetCount(kind, index, cache.GetCount(kind, index) + 1);
}

void AddAt(Cache& cache, int kind, int index, const Point& p, const Vector& normal = Vector(0, 0, 1))
{
    // Surface and reference coincide, so the distance is 0 and the entry cannot be reported as too
    // far; this leaves the other two checks to be tested alone.
    Add(cache, kind, index, p, p, normal);
}

// A set with one complete curve (index 0), its middle point missing when asked.
CLandmarkData SetWithCurve(bool missingPoint)
{
    CLandmarkData set;
    int points[3];
    for (int k = 0; k < 3; ++k)
    {
        CLandmarkPoint p;
        p.position = Point(static_cast<float>(k), 0, 0);
        p.missing = missingPoint && k == 1;
        points[k] = set.FindOrAddPoint(p, -1);
    }
    set.AddCurve(points[0], points[1], points[2]);
    return set;
}

} // namespace

TEST(CSemiLandmarkCacheTest, CountsGrowWithZerosAndClearKeepsTheReport)
{
    Cache cache;
    EXPECT_EQ(-1, cache.revision);
    cache.SetCount(Cache::kPatch, 3, 7);
    // A negative index is ignored: the list below holds the 7 at index 3 and the zeros that fill
    // the places before it, and no 9.
    cache.SetCount(Cache::kPatch, -1, 9);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 7}), cache.counts[Cache::kPatch]);
    EXPECT_EQ(0, cache.GetCount(Cache::kPatch, 4));

    AddAt(cache, Cache::kCurve, 0, Point(0, 0, 0));
    AddAt(cache, Cache::kCurve, 1, Point(0, 0, 0));
    cache.revision = 5;
    // Two entries at the same place belong to different curves, so they are too close at any
    // tolerance and give the report that Clear has to keep.
    cache.CheckConsistency(1.0f, CLandmarkData());
    ASSERT_FALSE(cache.report.empty());
    cache.Clear();
    EXPECT_EQ(-1, cache.revision);
    EXPECT_EQ(0, cache.GetEntryCount());
    EXPECT_TRUE(cache.owners.empty() && cache.normals.empty() && cache.counts[Cache::kCurve].empty());
    EXPECT_FALSE(cache.report.empty()) << "Clear keeps the last report";
    // The flagged numbers outlive the entries they refer to: after Clear they must not be used as
    // indices into the cache.
    EXPECT_EQ((std::set<int>{0, 1}), cache.flaggedEntries);
}

TEST(CSemiLandmarkCacheTest, ReportsEachDefectAtItsBoundary)
{
    // Curve 0 is complete without a missing point, so the direction check applies to it.
    const CLandmarkData landmarks = SetWithCurve(false);
    struct Case
    {
        const char* name;
        std::function<void(Cache&)> fill;
        std::string report;
        std::set<int> flagged;
    };
    // The cases run with a tolerance of 2, so too far starts at a distance of 2 and too close ends
    // at 0.2. Reports number primitives from 1, while the flagged sets hold entry numbers from 0
    // in the order of adding. A NaN compares false with everything, so the distance check has to
    // treat whatever is not below the tolerance as too far.
    const Case cases[] = {
        {"empty", [](Cache&) {}, "", {}},
        {"distance exactly the tolerance is too far",
         [](Cache& c) { Add(c, Cache::kCurve, 0, Point(0, 0, 0), Point(0, 0, 2)); },
         kTooFar + "\tCurve: 1\r\n",
         {0}},
        {"just under the tolerance is fine",
         [](Cache& c) { Add(c, Cache::kCurve, 0, Point(0, 0, 0), Point(0, 0, 1.99f)); },
         "",
         {}},
        {"a missing entry is never reported",
         [](Cache& c)
         {
             // Without the flag both checks would find something: the first entry is 50 from its
             // reference, and the two entries of different curves lie at the same place.
             Add(c, Cache::kCurve, 0, Point(0, 0, 0), Point(0, 0, 50), Vector(0, 0, 1), true);
             Add(c, Cache::kCurve, 1, Point(0, 0, 0), Point(0, 0, 0), Vector(0, 0, 1), true);
         },
         "",
         {}},
        {"a NaN distance is too far",
         [](Cache& c) { Add(c, Cache::kSinglePoint, 2, Point(0, 0, 0), Point(NAN, 0, 0)); },
         kTooFar + "\tSingle point: 3\r\n",
         {0}},
        {"exactly a tenth of the tolerance apart is too close; only the earlier owner is named",
         [](Cache& c)
         {
             // Entries 0 and 1 are 0.2 apart, which is 2 / 10. Both are flagged, but the report
             // names only patch index 1, as number 2, because its entry was added first.
             AddAt(c, Cache::kPatch, 1, Point(0, 0, 0));
             AddAt(c, Cache::kCurve, 4, Point(0.2f, 0, 0));
             AddAt(c, Cache::kCurve, 4, Point(5, 0, 0));
         },
         kTooClose + "\tPatch: 2\r\n",
         {0, 1}},
        {"entries of one primitive are never compared",
         [](Cache& c)
         {
             AddAt(c, Cache::kCurve, 0, Point(0, 0, 0));
             AddAt(c, Cache::kCurve, 0, Point(0, 0, 0));
         },
         "",
         {}},
        {"a normal at a right angle to its curve's sum points the opposite way",
         [](Cache& c)
         {
             // The five normals add up to (0, 0, 1). Their products with that sum are 1, 1, -1, 0
             // and 0, and those that are not above zero are flagged: entries 2, 3 and 4.
             AddAt(c, Cache::kCurve, 0, Point(0, 0, 0), Vector(0, 0, 1));
             AddAt(c, Cache::kCurve, 0, Point(1, 0, 0), Vector(0, 0, 1));
             AddAt(c, Cache::kCurve, 0, Point(2, 0, 0), Vector(0, 0, -1));
             AddAt(c, Cache::kCurve, 0, Point(3, 0, 0), Vector(0, 1, 0));
             AddAt(c, Cache::kCurve, 0, Point(4, 0, 0), Vector(0, -1, 0));
         },
         kOpposite + "\tCurve: 1\r\n",
         {2, 3, 4}},
        {"a single point with no normal is not opposite",
         [](Cache& c) { AddAt(c, Cache::kSinglePoint, 0, Point(0, 0, 0), Vector(0, 0, 0)); },
         "",
         {}},
        {"sections in order, kinds in order, numbers ascending",
         [](Cache& c)
         {
             // The first three entries are 9 from their references. Curve indices 3 and 0 are
             // added in falling order and still come out as 1, 4. The last two are 0.1 apart, so
             // only the flexible patch, added earlier, is named.
             Add(c, Cache::kCurve, 3, Point(0, 0, 0), Point(0, 0, 9));
             Add(c, Cache::kCurve, 0, Point(10, 0, 0), Point(10, 0, 9));
             Add(c, Cache::kPatch, 1, Point(20, 0, 0), Point(20, 0, 9));
             AddAt(c, Cache::kFlexiblePatch, 0, Point(30, 0, 0));
             AddAt(c, Cache::kSinglePoint, 6, Point(30, 0, 0.1f));
         },
         kTooFar + "\tCurve: 1, 4\r\n\tPatch: 2\r\n" + kTooClose + "\tFlexible patch: 1\r\n",
         {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cache cache;
        c.fill(cache);
        cache.CheckConsistency(2.0f, landmarks);
        EXPECT_EQ(c.report, cache.report);
        EXPECT_EQ(c.flagged, cache.flaggedEntries);
    }
}

TEST(CSemiLandmarkCacheTest, SixteenNumbersBreakTheLineAfterFifteen)
{
    Cache cache;
    // Each curve is 5 from its reference at a tolerance of 1, and 10 from the next curve, so only
    // the too far section appears. The comma and space after 15 stay at the end of the line before
    // the break.
    for (int i = 0; i < 16; ++i)
        Add(cache, Cache::kCurve, i, Point(10.0f * i, 0, 0), Point(10.0f * i, 0, 5));
    cache.CheckConsistency(1.0f, CLandmarkData());
    EXPECT_EQ(kTooFar + "\tCurve: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, \r\n\t16\r\n",
              cache.report);
}

TEST(CSemiLandmarkCacheTest, ACurveWithAMissingPointIsExemptFromTheDirectionCheck)
{
    for (const bool missing : {false, true})
    {
        Cache cache;
        AddAt(cache, Cache::kCurve, 0, Point(0, 0, 0), Vector(0, 0, 1));
        // The two normals cancel, so the product of each with the sum is 0, which already counts
        // as opposite when the curve is complete.
        AddAt(cache, Cache::kCurve, 0, Point(1, 0, 0), Vector(0, 0, -1));
        cache.CheckConsistency(1.0f, SetWithCurve(missing));
        EXPECT_EQ(missing ? "" : kOpposite + "\tCurve: 1\r\n", cache.report) << "missing point " << missing;
    }
}

TEST(CSemiLandmarkCacheTest, TooCloseFindsTheSamePairsAsComparingAll)
{
    // Many entries of a few primitives on a jittered line, some pairs within reach, some just beyond.
    Cache cache;
    for (int i = 0; i < 600; ++i)
    {
        // The reach is 0.8 / 10 = 0.08. Neighbours are normally 0.07 apart in x, about 0.073 at
        // most with the shift in y, and so within reach. Every thirteenth entry is moved by 0.03,
        // which makes the gap before it 0.10, beyond reach, and the gap after it 0.04.
        const float x = 0.07f * static_cast<float>(i) + ((i * 7919) % 13 == 0 ? 0.03f : 0.0f);
        AddAt(cache, Cache::kCurve, i % 5, Point(x, 0.01f * static_cast<float>(i % 3), 0));
    }
    cache.CheckConsistency(0.8f, CLandmarkData());
    std::set<int> expected;
    std::set<int> owners;
    // Compares every pair directly, so the expected set does not depend on how the cache narrows
    // down its search.
    for (int k = 0; k < 600; ++k)
        for (int l = k + 1; l < 600; ++l)
            if (cache.owners[k] != cache.owners[l] &&
                cache.surfacePoints.GetPoint(k)->Distance(*cache.surfacePoints.GetPoint(l)) <= 0.08f)
            {
                expected.insert(k);
                expected.insert(l);
                // Entry k comes before entry l, and only the earlier owner of a pair is named. All
                // entries are curves, so the index alone identifies the owner.
                owners.insert(cache.owners[k].second);
            }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, cache.flaggedEntries);
    // The set yields the owners in ascending order as the report does, and at most five of them
    // occur, too few for a line break.
    std::string line = "\tCurve: ";
    for (int o : owners)
        line += (o == *owners.begin() ? "" : ", ") + std::to_string(o + 1);
    EXPECT_EQ(kTooClose + line + "\r\n", cache.report);
}
