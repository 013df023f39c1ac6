#pragma once

#include "toolbox/MathMatrixBase.h"

#include <array>

class CSimplePointSet;
namespace Platform
{
class CRandom15;
}

// The pair error of the Motani variables (I, J, K in radians, A, B in percent): MotaniPairError, or
// another implementation of the same arithmetic that a caller compares.
using MotaniPairErrorFunction = float (*)(float i, float j, float k, float a, float b,
                                          const CSimplePointSet& points, MathMatrixBase<float>& result,
                                          const MathMatrixBase<float>& centre);

// A bounded downhill-simplex search over the Motani variables x = (I, J, K in degrees, A, B in percent):
// up to 40 runs of up to 100 iterations, each run restarted from the best vertex of the last, until the
// relative spread of the errors is at most 0.001. Trial points are clamped onto the bounds coordinate by
// coordinate. The error of x is sqrt(A B) / 100 * (100 / n) * the pair error, n the number of pairs.
class CMotaniSimplex
{
public:
    using Vector = std::array<double, 5>;

    // In: points - n >= 1 pairs (points 2k, 2k + 1); centre - 3 x 1; bounds - minimum and maximum of each
    //     variable in the order I, J, K, A, B; random - the run's generator, drawn from for every start;
    //     pairError - the pair error. All must outlive the search.
    CMotaniSimplex(const CSimplePointSet& points, const MathMatrixBase<float>& centre,
                   const std::array<double, 10>& bounds, Platform::CRandom15& random,
                   MotaniPairErrorFunction pairError);

    // The error of x. I = J = 0 (undefined direction) and a non-finite error score 100000000. An evaluation
    // that builds the Motani matrices writes their result matrix into result.
    double Evaluate(const Vector& x, MathMatrixBase<float>& result);

    // One bounded search from start.
    // Out: answer - I, J, K, A, B and the error of the answered variables;
    //      result - the Motani result matrix of the answer (left as the last evaluation wrote it when the
    //      answer's direction is undefined).
    void Minimize(const Vector& start, std::array<float, 6>& answer, MathMatrixBase<float>& result);

    // Moves each variable below its minimum onto it, else above its maximum onto that.
    void Clamp(Vector& x) const;

    // The number of error evaluations so far.
    long long GetEvaluations() const { return m_evaluations; }

private:
    struct Order
    {
        int low = 0;
        int high = 0;
        int nextHigh = 0;
    };

    void StartRun(const Vector& x, MathMatrixBase<float>& result);
    Order OrderVertices() const;
    int Lowest() const;
    void Step(const Order& order, MathMatrixBase<float>& result);
    // Clamps t and answers its error.
    double Trial(Vector& t, MathMatrixBase<float>& result);
    void Accept(int vertex, const Vector& t, double error);

    const CSimplePointSet& m_points;
    const MathMatrixBase<float>& m_centre;
    std::array<double, 10> m_bounds;
    Platform::CRandom15& m_random;
    MotaniPairErrorFunction m_pairError;
    std::array<Vector, 6> m_vertices{};
    std::array<double, 6> m_errors{};
    long long m_evaluations = 0;
};
