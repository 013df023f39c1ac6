#include "fields/PropagationMethod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace
{

using Vector = Toolbox::CVector<float>;

// Radial unit vectors with random signs on a band around a sphere of radius 7 in a 20^3 lattice, with A
// growing with the squared distance to the sphere and B with the distance from the centre, both inside
// 0.05..0.9 (the percentage passes end at a fraction of 1: nodes whose threshold value reaches it are
// never opened).
struct SphereBand
{
    SparseGridHashWithDefault<float> a, b;
    SparseGridHashWithDefault<Vector> d;
    SparseGridHashWithDefault<bool> mask;
    int count = 0;

    SphereBand()
    {
        const int n = 20;
        for (auto* g : {&a, &b})
            g->Allocate(n, n, n);
        d.Allocate(n, n, n);
        mask.Allocate(n, n, n);
        std::mt19937 random(7);
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    const Vector r(x - 9.5f, y - 9.5f, z - 9.5f);
                    const float distance = std::sqrt(r.Dot(r)) - 7;
                    if (std::fabs(distance) > 2)
                        continue;
                    const float sign = random() % 2 ? 1.0f : -1.0f;
                    d.GetRef(x, y, z) = r * (sign / std::sqrt(r.Dot(r)));
                    a.GetRef(x, y, z) = 0.05f + 0.85f * distance * distance / 4;
                    b.GetRef(x, y, z) = 0.05f + 0.85f * (distance + 2) / 4;
                    mask.GetRef(x, y, z) = true;
                    ++count;
                }
    }
};

} // namespace

TEST(PropagationMethodTest, ValidAngleFollowsTheLatticeSize)
{
    EXPECT_FLOAT_EQ(CPropagationMethod::ValidAngle(50), 50.0f);
    EXPECT_FLOAT_EQ(CPropagationMethod::ValidAngle(600), 5.0f);
    EXPECT_FLOAT_EQ(CPropagationMethod::ValidAngle(10), 54.0f);
    EXPECT_FLOAT_EQ(CPropagationMethod::ValidAngle(0), 55.0f);
}

TEST(PropagationMethodTest, AdmissionHonoursTheValidAngleAndFacingVectors)
{
    // A run on an empty 50-node lattice sets the valid angle to 50 degrees and orients nothing.
    SparseGridHashWithDefault<float> a, b;
    SparseGridHashWithDefault<Vector> d, out;
    SparseGridHashWithDefault<bool> mask;
    SparseGridHash<unsigned> order;
    out.Allocate(50, 3, 3);
    d.Allocate(50, 3, 3);
    int counter = -1;
    std::ostringstream log;
    auto method = CreatePropagationMethod(4);
    method->Propagate(a, d, d, d, b, out, mask, order, counter, false, &log);
    EXPECT_EQ(counter, 0);
    EXPECT_NE(log.str().find("Valid Angle: 50\n"), std::string::npos);
    EXPECT_NE(log.str().find("Finding seed point: 100%\r\n"), std::string::npos);
    EXPECT_EQ(out.GetPresentBlockCount(), 0);

    const auto along = [](float degrees)
    {
        const float r = degrees / 180.0f * 3.1415927f;
        return Vector(std::cos(r), std::sin(r), 0);
    };
    const Vector p(0, 0, 0), q(1, 0, 0);
    struct Case
    {
        Vector u, v;
        bool admitted;
    };
    const Case cases[] = {
        {along(0), along(40), true},     // within the angle, agreeing
        {along(0), along(60), false},    // beyond the angle
        {along(180), along(10), false},  // nearly opposite, u pointing away from q
        {along(0), along(170), true},    // u points at q, v points at p
        {along(180), along(-10), false}, // both point away from the other node
        {Vector(0, 0, 0), along(0), false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(method->CanPropagate(p, cases[i].u, q, cases[i].v), cases[i].admitted) << "case " << i;
}

TEST(PropagationMethodTest, EveryMethodOrientsASphereBandConsistently)
{
    const SphereBand band;
    for (int type = 0; type <= 16; ++type)
    {
        SCOPED_TRACE("type " + std::to_string(type));
        SparseGridHashWithDefault<Vector> out;
        out.Allocate(20, 20, 20);
        SparseGridHash<unsigned> order;
        int counter = 0;
        CreatePropagationMethod(type)->Propagate(band.a, band.d, band.d, band.d, band.b, out, band.mask,
                                                 order, counter, true, nullptr);
        // Nearly every band node is reached (a few touch the band only across an edge or a corner).
        EXPECT_GT(counter + 1, band.count * 99 / 100);
        int outward = 0, inward = 0;
        for (int z = 0; z < 20; ++z)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    if (out.IsSet(x, y, z))
                        (out.Get(x, y, z).Dot(Vector(x - 9.5f, y - 9.5f, z - 9.5f)) > 0 ? outward : inward)++;
        EXPECT_TRUE(outward == 0 || inward == 0) << outward << " outward, " << inward << " inward";
        EXPECT_EQ(order.GetSizeX(), 20);
    }
}

TEST(PropagationMethodTest, ClosestMethodTakesNodesInOrderOfIncreasingCost)
{
    // Two touching rows of agreeing vectors, seeded at the start of the dear one (A = 0.5): the cheap row
    // (A = 0.01) is taken whole before the rest of the dear row.
    SparseGridHashWithDefault<float> a, b;
    SparseGridHashWithDefault<Vector> d, out;
    SparseGridHashWithDefault<bool> mask;
    SparseGridHash<unsigned> order;
    for (auto* g : {&a, &b})
        g->Allocate(12, 4, 3);
    d.Allocate(12, 4, 3);
    out.Allocate(12, 4, 3);
    mask.Allocate(12, 4, 3);
    for (int x = 1; x < 11; ++x)
        for (const int y : {1, 2})
        {
            d.GetRef(x, y, 1) = Vector(1, 0, 0);
            a.GetRef(x, y, 1) = y == 1 ? 0.5f : 0.01f;
        }
    mask.GetRef(1, 1, 1) = true;
    int counter = 0;
    CreatePropagationMethod(0)->Propagate(a, d, d, d, b, out, mask, order, counter, true, nullptr);
    EXPECT_EQ(counter, 19);
    for (int x = 1; x < 11; ++x)
        EXPECT_EQ(order.Get(x, 2, 1), static_cast<unsigned>(x - 1)) << x;
    for (int x = 2; x < 11; ++x)
        EXPECT_GE(order.Get(x, 1, 1), 10u) << x;
}
