/*
 * Feeds directions one by one into a running sum and count, expecting each nonzero one to add unit
 * length, turned to agree with those before it.
 */
#include "landmarks/AccumulateOrientedDirection.h"

#include <gtest/gtest.h>

using Vec = Toolbox::CVector<float>;

namespace
{
constexpr float kTolerance = 1e-6f;
}

TEST(AccumulateOrientedDirectionTest, OpposingDirectionsAreTurnedToAgree)
{
    struct Case
    {
        const char* name;
        std::vector<Vec> inputs;
        Vec sum;
        int count;
    };
    // In FlippedNormalIsTurned, (0, 0, -2) counts as (0, 0, 1), making the sum (0, 0, 2); the
    // perpendicular (0, 1, 0) then gives (0, 1, 2).
    const Case cases[] = {
        {"LengthsDoNotCount", {Vec(0, 0, 3), Vec(0, 0, 0.5f)}, Vec(0, 0, 2), 2},
        {"FlippedNormalIsTurned", {Vec(0, 0, 1), Vec(0, 0, -2), Vec(0, 1, 0)}, Vec(0, 1, 2), 3},
        {"FirstOneSetsTheSense", {Vec(0, 0, -1), Vec(0, 0, 1)}, Vec(0, 0, -2), 2},
        {"ZeroVectorOnlyCounts", {Vec(1, 0, 0), Vec(), Vec(1, 0, 0)}, Vec(2, 0, 0), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sum and count restart for each case because the calls accumulate into them.
        Vec sum;
        int count = 0;
        for (const Vec& d : c.inputs)
            AccumulateOrientedDirection(sum, count, d);
        EXPECT_NEAR(0.0f, (sum - c.sum).Length(), kTolerance);
        EXPECT_EQ(c.count, count);
    }
}
