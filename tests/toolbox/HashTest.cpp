/*
 * Checks the hash table that numbers its values in order of insertion, together with the two key
 * classes that give it a bucket and an equality test. Find looks only into the bucket of the
 * probe, so a match needs both the same bucket and Equals; several tests check the two conditions
 * separately before they use the table. Points compare with a relative tolerance, triangles by
 * their corner indices in any order. The last test makes allocations fail inside Insert and checks
 * that the table keeps its earlier state.
 */
#include "toolbox/Hash.h"
#include "toolbox/CKnot.h"
#include "toolbox/PointKey.h"
#include "toolbox/TriKey.h"

#include "AllocationFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using Point = Toolbox::CPoint<float>;
using PointHash = Hash<PointKey, Point>;
using TriangleHash = Hash<TriKey, TRI>;

// Tables in these tests are built with the default bucket count, so buckets computed with this
// number are the ones the tables use.
const std::uint32_t kBuckets = PointHash::kDefaultBucketCount;

TRI MakeTriangle(int a, int b, int c)
{
    CKnot knots[3];
    const int corners[3] = {a, b, c};
    TRI triangle;
    for (int k = 0; k < 3; ++k)
    {
        knots[k].SetIndex(corners[k]);
        triangle.SetCorner(k, &knots[k]);
    }
    return triangle;
}

} // namespace

TEST(HashTest, InsertNumbersValuesDenselyAndFindAnswersTheirIndex)
{
    // An empty table already answers -1, the same answer as for a value that is absent from a
    // filled one.
    PointHash hash;
    EXPECT_EQ(-1, hash.Find(Point(1, 2, 3)));
    const Point points[] = {{1, 2, 3}, {-4, 5.5f, 0}, {1e-3f, 7, -7}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, hash.Insert(points[i]));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, hash.Find(points[i]));
    EXPECT_EQ(-1, hash.Find(Point(1, 2, 4)));
    EXPECT_EQ(3, hash.Insert(points[1])) << "Insert does not look for an equal value";
    EXPECT_EQ(1, hash.Find(points[1])) << "the first equal entry wins";
    EXPECT_EQ(4, hash.GetCount());
}

// The bucket comes from truncated products of the coordinates, so two floats within the tolerance
// can still land on different integers. 2.0 and its lower neighbour differ by 1.19e-7, inside the
// tolerance of 2e-7, yet their buckets differ and Find misses the stored point.
TEST(HashTest, NearlyEqualPointsAreFoundOnlyInTheSameBucket)
{
    // Each probe is the float just below the stored coordinate, within the relative tolerance of 10^-7.
    // (One step above 1.0 is not: 1.0000001 / 10^7 is smaller than the step of 1.19e-7.)
    struct Case
    {
        const char* name;
        Point stored;
        bool sameBucket;
    };
    const Case cases[] = {{"WithinOneTruncationStep", {1.9000001f, 2.0f, 3.0f}, true},
                          {"LargeCoordinateStepsOverManyIntegers", {12345.678f, -9876.5f, 3.0f}, false},
                          {"AcrossATruncationStep", {2.0f, 2.0f, 3.0f}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Point probe(std::nextafter(c.stored.x, 0.0f), c.stored.y, c.stored.z);
        ASSERT_TRUE(PointKey::Equals(c.stored, probe)) << "the pair must lie within the tolerance";
        // Also guards against two different truncated values meeting in one bucket by chance,
        // which would turn the expected miss into a hit.
        ASSERT_EQ(c.sameBucket, PointKey::Bucket(c.stored, kBuckets) == PointKey::Bucket(probe, kBuckets));
        PointHash hash;
        hash.Insert(c.stored);
        EXPECT_EQ(c.sameBucket ? 0 : -1, hash.Find(probe));
    }
}

TEST(HashTest, ToleranceIsRelativeToTheStoredPoint)
{
    EXPECT_TRUE(PointKey::Equals(Point(0, 0, 0), Point(0, 0, 0)));
    EXPECT_FALSE(PointKey::Equals(Point(0, 0, 0), Point(1e-30f, 0, 0))) << "the origin matches only itself";
    EXPECT_FALSE(PointKey::Equals(Point(1, 2, 3), Point(1.001f, 2, 3)));
    PointHash hash;
    // Here the tolerance is 10^-37, still far below the distance of 10^-30 to the origin.
    hash.Insert(Point(1e-30f, 0, 0));
    EXPECT_EQ(-1, hash.Find(Point(0, 0, 0)));
}

// A NaN point can be inserted but not found again, so inserting the same one repeatedly would add
// a new entry each time.
TEST(HashTest, NaNGoesToOneBucketAndEqualsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Point nanPoints[] = {{nan, 0, 0}, {1, nan, 2}, {3, 4, nan}, {nan, nan, nan}};
    PointHash hash;
    for (const Point& p : nanPoints)
    {
        EXPECT_EQ(0u, PointKey::Bucket(p, kBuckets));
        // Asked before and after the insertion: the second answer shows that the point does not
        // even match its own stored copy.
        EXPECT_EQ(-1, hash.Find(p));
        EXPECT_GE(hash.Insert(p), 0);
        EXPECT_EQ(-1, hash.Find(p));
    }
    EXPECT_EQ(4, hash.GetCount());
}

TEST(HashTest, HugeCoordinatesSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    // Products beyond the 64-bit range all saturate to the same end, so these share their buckets.
    EXPECT_EQ(PointKey::Bucket(Point(1e30f, 0, 0), kBuckets), PointKey::Bucket(Point(big, 0, 0), kBuckets));
    EXPECT_EQ(PointKey::Bucket(Point(1e30f, 0, 0), kBuckets), PointKey::Bucket(Point(inf, 0, 0), kBuckets));
    EXPECT_EQ(PointKey::Bucket(Point(0, -1e30f, 0), kBuckets), PointKey::Bucket(Point(0, -inf, 0), kBuckets));
    // INT64_MAX has all low 32 bits set; INT64_MIN none.
    EXPECT_EQ(0xFFFFFFFFu % kBuckets, PointKey::Bucket(Point(inf, 0, 0), kBuckets));
    // The expected buckets of both ends show that only the low 32 bits enter the bucket number.
    EXPECT_EQ(0u, PointKey::Bucket(Point(0, 0, -inf), kBuckets));
    PointHash hash;
    // The infinite point is only inserted; the lookups below cover the two finite ones.
    const Point huge[] = {{1e30f, -1e30f, 5}, {big, big, big}, {inf, -inf, 0}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, hash.Insert(huge[i]));
    EXPECT_EQ(0, hash.Find(huge[0]));
    EXPECT_EQ(1, hash.Find(huge[1]));
}

TEST(HashTest, TrianglesAreEqualInAnyCornerOrder)
{
    const TRI base = MakeTriangle(4, 7, 9);
    // Two rotations of the base order and one reversal, so the winding does not matter either.
    const TRI orders[] = {MakeTriangle(9, 4, 7), MakeTriangle(7, 9, 4), MakeTriangle(9, 7, 4)};
    for (const TRI& other : orders)
    {
        EXPECT_EQ(TriKey::Bucket(base, kBuckets), TriKey::Bucket(other, kBuckets));
        EXPECT_TRUE(TriKey::Equals(base, other));
    }
    EXPECT_FALSE(TriKey::Equals(base, MakeTriangle(4, 7, 8)));
    TriangleHash hash;
    EXPECT_EQ(0, hash.Insert(base));
    EXPECT_EQ(1, hash.Insert(MakeTriangle(0, 1, 2)));
    EXPECT_EQ(1, hash.Find(MakeTriangle(1, 0, 2)));
    EXPECT_EQ(0, hash.Find(MakeTriangle(7, 4, 9)));
    EXPECT_EQ(-1, hash.Find(MakeTriangle(0, 1, 3)));
    // Unlike a NaN point, a triangle without corners equals another one of its kind.
    TRI unset;
    EXPECT_EQ(2, hash.Insert(unset));
    EXPECT_EQ(2, hash.Find(TRI())) << "incomplete triangles count once";
}

// With no allocation allowed the bucket entry fails; with one allowed the entry succeeds and the
// growth of the value array fails, so the entry must not remain visible. The loop can reuse one
// table because each failed Insert must leave it with a single value.
TEST(HashTest, FailedAllocationInInsertLeavesTheTableUnchanged)
{
    PointHash hash;
    ASSERT_EQ(0, hash.Insert(Point(1, 1, 1)));
    for (const int successes : {0, 1})
    {
        SCOPED_TRACE(successes == 0 ? "bucket entry fails" : "value fails");
        // A new bucket needs its first allocation; the value array (capacity 1) must grow as well.
        int answer = 0;
        {
            // Confined to this block so that the checks below, which may allocate themselves, run
            // normally.
            CScopedAllocationFailure failure(successes);
            answer = hash.Insert(Point(2, 2, 2));
        }
        EXPECT_EQ(-1, answer);
        EXPECT_EQ(1, hash.GetCount());
        EXPECT_EQ(-1, hash.Find(Point(2, 2, 2)));
        EXPECT_EQ(0, hash.Find(Point(1, 1, 1)));
    }
    // The failed attempts have used up no index: the next value still gets 1.
    EXPECT_EQ(1, hash.Insert(Point(2, 2, 2)));
    EXPECT_EQ(1, hash.Find(Point(2, 2, 2)));
}
