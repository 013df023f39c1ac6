/*
 * Supplies the concrete growth strategies and the factory that picks one by number. The first
 * family puts every reachable neighbour straight into the front and differs only in cost. The
 * other two open the region in passes, by a widening angle or a rising fraction: the secondary
 * cost decides in which pass a node may enter, and the cost decides its turn within the pass. The
 * base class's Propagate drives them all through the virtual hooks.
 */
#include "fields/PropagationMethod.h"

#include <cmath>
#include <functional>

// The three families of propagation methods and their members; see CreatePropagationMethod.
namespace
{
constexpr float kPi = 3.1415927f;
using Node = CPropagationMethod::Node;

// One pass opens the whole reachable region.
class CSquaredDistanceClosest : public CPropagationMethod
{
protected:
    void BeginIterations() override { m_iteration = 1; }
    // Can stay true because Propagate also stops once both heaps are empty. InCurrentIteration is
    // not overridden, so nothing is deferred and the first pass empties the front.
    bool HasMoreIterations() const override { return true; }
    void NextIteration() override { ++m_iteration; }
    float IterationValue() const override { return static_cast<float>(m_iteration); }
    // Depends on the reached node alone, not on the node it was reached from.
    float Cost(const Node&, const Node& n) const override { return A(n); }

private:
    int m_iteration = 1;
};

// Subtracting from 1 reverses the order: A values of 0.9 and 0.2 cost 0.1 and 0.8, so the 0.9 node
// is popped first.
class CSquaredDistanceFarthest : public CSquaredDistanceClosest
{
    float Cost(const Node&, const Node& n) const override { return 1 - A(n); }
};

class CFirstSecondDistance : public CSquaredDistanceClosest
{
    float Cost(const Node&, const Node& n) const override { return B(n); }
};

// The cost is the equal-weight mean of the two fields, not their product: A = 0.2 and B = 0.6 give
// 0.4.
class CFirstSecondDistanceTimesSquaredDistanceClosest : public CSquaredDistanceClosest
{
    float Cost(const Node&, const Node& n) const override { return 0.5f * A(n) + 0.5f * B(n); }
};

// Passes of a growing angle: a neighbour opens when its vector is within the angle of the node's.
class CIterativeAngleBase : public CPropagationMethod
{
protected:
    // Starts at a tenth of a degree, where the cosine is just below 1, so at first only almost
    // parallel neighbours open. These values match the member initialisers that are in force while
    // the seed is pushed.
    void BeginIterations() override
    {
        m_angle = 0.1f;
        m_threshold = std::cos(0.1f / 180.0f * kPi);
    }
    // Growth of 0.5% a pass takes 0.1 to 65 degrees in about 1300 passes. CanPropagate still
    // applies its own limit, so neighbours beyond the valid angle do not enter even when the
    // pass's angle is wider.
    bool HasMoreIterations() const override { return m_angle <= 65; }
    void NextIteration() override
    {
        m_angle *= 1.005f;
        m_threshold = std::cos(m_angle / 180.0f * kPi);
    }
    float IterationValue() const override { return m_angle; }
    bool QualifiesNow(float s) const override { return std::fabs(s) > m_threshold; }
    // Secondary costs are cosines here, so the larger one is the smaller angle.
    bool IsBetter(float a, float b) const override { return a > b; }
    bool InCurrentIteration(const Node& node, const Node& n) const override
    {
        // AbsDot does not normalise, so reading the threshold as an angle holds only for unit
        // vectors in D.
        return AbsDot(node, n) > m_threshold;
    }
    float SecondaryCost(const Node& node, const Node& n) const override { return AbsDot(node, n); }

private:
    float m_angle = 0.1f;
    float m_threshold = 1;
};

// The angle to the pushing node decides the pass; within it, nodes with a small A go first.
class CIterativeAngleThenSquaredDistanceClosest : public CIterativeAngleBase
{
    float Cost(const Node&, const Node& n) const override { return A(n); }
};

// Same passes, but within each one nodes with a large A go first.
class CIterativeAngleThenSquaredDistanceFarthest : public CIterativeAngleBase
{
    float Cost(const Node&, const Node& n) const override { return 1 - A(n); }
};

// Same passes, ordered within each one by a small B.
class CIterativeAngleThenFirstSecondDistance : public CIterativeAngleBase
{
    float Cost(const Node&, const Node& n) const override { return B(n); }
};

// Passes of a growing fraction: a neighbour opens when its threshold value is below the fraction. The
// members give the threshold value of a node (also its seed score where the table has one) and the cost.
class CPercentageBase : public CPropagationMethod
{
protected:
    // The percentage runs 0.1, 1.1, 2.1 and so on up to 99.1, a hundred passes; the next step
    // gives a fraction of 1.001 and ends them. A node whose value is 0.991 or more can enter only
    // as the entry RefillFront holds.
    void BeginIterations() override
    {
        m_percent = 0.1f;
        m_fraction = 0.001f;
    }
    bool HasMoreIterations() const override { return m_fraction <= 1; }
    void NextIteration() override
    {
        m_percent += 1;
        m_fraction = m_percent / m_divisor;
    }
    float IterationValue() const override { return m_percent; }
    bool QualifiesNow(float s) const override { return s < m_fraction; }
    // Smaller is better both for choosing the seed and for the entry held in RefillFront, the
    // opposite of the angle family.
    bool IsBetter(float a, float b) const override { return a < b; }
    bool InCurrentIteration(const Node& node, const Node& n) const override
    {
        return SecondaryCost(node, n) < m_fraction;
    }
    // Uses the reached node alone, so a node's pass does not depend on which neighbour found it.
    float SecondaryCost(const Node&, const Node& n) const override { return Threshold(n); }
    virtual float Threshold(const Node& n) const = 0;

private:
    float m_percent = 0.1f;
    float m_fraction = 0.001f;
    float m_divisor = 100;
};

// Seeds at the smallest A and opens nodes as A falls below the fraction. Among open nodes the best
// aligned goes first: an AbsDot of 0.95 costs 0.05 and one of 0.7 costs 0.3.
class CIterativeSquaredDistanceClosestThenAngle : public CPercentageBase
{
    float SeedScore(const Node& n) const override { return A(n); }
    float Threshold(const Node& n) const override { return A(n); }
    float Cost(const Node& node, const Node& n) const override { return 1 - AbsDot(node, n); }
};

// Seeds at the largest A and opens from large A to small: A = 0.9 becomes 0.1 and enters once the
// fraction passes that.
class CIterativeSquaredDistanceFarthestThenAngle : public CPercentageBase
{
    float SeedScore(const Node& n) const override { return 1 - A(n); }
    float Threshold(const Node& n) const override { return 1 - A(n); }
    float Cost(const Node& node, const Node& n) const override { return 1 - AbsDot(node, n); }
};

// Has no seed score of its own, so every candidate scores 0 and FindSeed keeps the first eligible
// node.
class CIterativeFirstSecondDistanceThenAngle : public CPercentageBase
{
    float Threshold(const Node& n) const override { return B(n); }
    float Cost(const Node& node, const Node& n) const override { return 1 - AbsDot(node, n); }
};

// Opens nodes with a large B first; the seed is again the first eligible node.
class CIterativeInverseFirstSecondDistanceThenAngle : public CPercentageBase
{
    float Threshold(const Node& n) const override { return 1 - B(n); }
    float Cost(const Node& node, const Node& n) const override { return 1 - AbsDot(node, n); }
};

// B decides the pass and A the order within it, with no seed score.
class CIterativeFirstSecondDistanceThenSquaredDistanceClosest : public CPercentageBase
{
    float Threshold(const Node& n) const override { return B(n); }
    float Cost(const Node&, const Node& n) const override { return A(n); }
};

// The reverse split: A chooses the seed and the pass, B the order within the pass.
class CIterativeSquaredDistanceClosestThenFirstSecondDistance : public CPercentageBase
{
    float SeedScore(const Node& n) const override { return A(n); }
    float Threshold(const Node& n) const override { return A(n); }
    float Cost(const Node&, const Node& n) const override { return B(n); }
};

// One product serves as seed score, threshold and cost. A = 0.5 and B = 0.4 give 0.2, which is
// first admitted in the pass at 20.1 percent.
class CIterativeSDCCombinedWithFSD : public CPercentageBase
{
    float SeedScore(const Node& n) const override { return A(n) * B(n); }
    float Threshold(const Node& n) const override { return A(n) * B(n); }
    float Cost(const Node&, const Node& n) const override { return A(n) * B(n); }
};
} // namespace

// Each call returns a fresh object owned by the caller, and a new one is needed for each
// propagation because the visited set and heaps live in it. Numbers without a case, negative ones
// included, fall through to the closest-distance method.
std::unique_ptr<CPropagationMethod> CreatePropagationMethod(int type)
{
    switch (type)
    {
    case 2:
        return std::make_unique<CSquaredDistanceFarthest>();
    case 3:
        return std::make_unique<CFirstSecondDistance>();
    case 4:
        return std::make_unique<CFirstSecondDistanceTimesSquaredDistanceClosest>();
    case 5:
        return std::make_unique<CIterativeAngleBase>();
    case 6:
        return std::make_unique<CIterativeAngleThenSquaredDistanceClosest>();
    case 7:
        return std::make_unique<CIterativeAngleThenSquaredDistanceFarthest>();
    case 8:
        return std::make_unique<CIterativeAngleThenFirstSecondDistance>();
    case 9:
        return std::make_unique<CIterativeSquaredDistanceClosestThenAngle>();
    case 10:
        return std::make_unique<CIterativeSquaredDistanceFarthestThenAngle>();
    case 11:
        return std::make_unique<CIterativeFirstSecondDistanceThenAngle>();
    case 12:
        return std::make_unique<CIterativeInverseFirstSecondDistanceThenAngle>();
    case 13:
        return std::make_unique<CIterativeFirstSecondDistanceThenSquaredDistanceClosest>();
    case 14:
        return std::make_unique<CIterativeSquaredDistanceClosestThenFirstSecondDistance>();
    case 15:
        return std::make_unique<CIterativeSDCCombinedWithFSD>();
    default:
        return std::make_unique<CSquaredDistanceClosest>();
    }
}
