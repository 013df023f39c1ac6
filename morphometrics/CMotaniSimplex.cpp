/*
 * Minimises the pair error over five bounded variables with a simplex of six vertices, whose
 * errors sit at the same index in a parallel array. Minimize seeds a run through StartRun, then
 * alternates OrderVertices, which ranks the errors, and Step, which replaces the highest vertex.
 * Points are evaluated through Trial, which clamps them first, so what Accept stores is the
 * clamped point. The result matrix is scratch space during the search and is rebuilt from the
 * answer at the end.
 */
#include "morphometrics/CMotaniSimplex.h"

#include "morphometrics/MotaniMatrices.h"
#include "platform/Random.h"
#include "toolbox/CSimplePointSet.h"

#include <cmath>

namespace
{

constexpr double kDegreesToRadians = 3.14159 / 180;
// Large but finite, so an undefined point can still be ranked against the others and loses to
// ordinary errors.
constexpr double kUndefinedError = 100000000.0;
constexpr double kInitialOffset = 0.1;
constexpr double kTolerance = 0.001;
constexpr double kTiny = 1e-6;
constexpr int kIterationsPerRun = 100;
constexpr int kRuns = 40;
constexpr double kNudge = 0.0001;

using Vector = CMotaniSimplex::Vector;

// a * x + b * y, element by element.
Vector Combine(double a, const Vector& x, double b, const Vector& y)
{
    Vector out;
    for (int j = 0; j < 5; ++j)
        out[j] = a * x[j] + b * y[j];
    return out;
}

// Relative difference of two errors: 1.001 against 1.000 gives 0.002 / 2.001, just under
// kTolerance. kTiny keeps two zero errors from dividing 0 by 0.
double Spread(double high, double low)
{
    return 2 * std::abs(high - low) / (std::abs(high) + std::abs(low) + kTiny);
}

} // namespace

CMotaniSimplex::CMotaniSimplex(const CSimplePointSet& points, const MathMatrixBase<float>& centre,
                               const std::array<double, 10>& bounds, Platform::CRandom15& random,
                               MotaniPairErrorFunction pairError)
    : m_points(points), m_centre(centre), m_bounds(bounds), m_random(random), m_pairError(pairError)
{
}

double CMotaniSimplex::Evaluate(const Vector& x, MathMatrixBase<float>& result)
{
    ++m_evaluations;
    const double i = x[0] * kDegreesToRadians;
    const double j = x[1] * kDegreesToRadians;
    const double k = x[2] * kDegreesToRadians;
    // This return comes before the pair error is called, so result keeps its previous contents,
    // though the evaluation has been counted.
    if (i == 0 && j == 0)
        return kUndefinedError;
    const int pairs = m_points.GetCount() / 2;
    const float w =
        m_pairError(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k),
                    static_cast<float>(x[3]), static_cast<float>(x[4]), m_points, result, m_centre);
    // With A = B = 100 and 4 pairs the factors are 1 and 25, so the error is 25 w.
    const double error = std::sqrt(x[3] * x[4]) / 100 * (100.0 / pairs) * w;
    // A NaN, such as from a negative A B, would make every comparison in the ordering false, so it
    // is replaced here.
    return std::isfinite(error) ? error : kUndefinedError;
}

void CMotaniSimplex::Clamp(Vector& x) const
{
    for (int j = 0; j < 5; ++j)
    {
        if (x[j] < m_bounds[2 * j])
            x[j] = m_bounds[2 * j];
        else if (x[j] > m_bounds[2 * j + 1])
            x[j] = m_bounds[2 * j + 1];
    }
}

void CMotaniSimplex::Minimize(const Vector& start, std::array<float, 6>& answer,
                              MathMatrixBase<float>& result)
{
    Vector x = start;
    double best = 0;
    double spread = 0;
    bool first = true;
    bool converged = false;
    int runs = 0;
    while (first || spread > kTolerance)
    {
        // I = J = 0 has no direction, so the start is nudged off it. The loop condition still
        // holds after continue, and no run is counted.
        if (x[0] == 0 && x[1] == 0)
        {
            x[0] = x[1] = kNudge;
            continue;
        }
        StartRun(x, result);
        for (int iteration = 0; iteration < kIterationsPerRun && !converged; ++iteration)
        {
            // spread is still 0 before the first ordering, so the very first iteration skips the
            // test that would otherwise end the search without a step. Later runs enter with the
            // spread of the run before, which is above the tolerance.
            if (first)
                first = false;
            else if (spread <= kTolerance)
            {
                converged = true;
                break;
            }
            const Order order = OrderVertices();
            // Measured before the step, so a small spread is noticed one iteration later, after
            // one more step. If that happens in a run's last iteration, the outer loop condition
            // ends the search instead of converged.
            spread = Spread(m_errors[order.high], m_errors[order.low]);
            Step(order, result);
        }
        if (converged)
            break;
        // The best vertex seeds the next run, whose fresh offsets rebuild a simplex that may have
        // collapsed.
        const int low = Lowest();
        x = m_vertices[low];
        best = m_errors[low];
        if (++runs == kRuns)
            break;
    }
    if (converged)
    {
        // Convergence leaves the loop before the run's best vertex is copied, so it is fetched
        // here.
        const int low = Lowest();
        x = m_vertices[low];
        best = m_errors[low];
    }
    for (int j = 0; j < 5; ++j)
        answer[j] = static_cast<float>(x[j]);
    answer[5] = static_cast<float>(best);
    // The last trial need not have been the best vertex, so the matrices are built again from x.
    // The error matrix is discarded.
    MathMatrixBase<float> error;
    BuildMotaniMatrices(static_cast<float>(x[0] * kDegreesToRadians),
                        static_cast<float>(x[1] * kDegreesToRadians),
                        static_cast<float>(x[2] * kDegreesToRadians), static_cast<float>(x[3]),
                        static_cast<float>(x[4]), error, result);
}

void CMotaniSimplex::StartRun(const Vector& x, MathMatrixBase<float>& result)
{
    // Vertex 5 stays at x, while vertices 0 to 4 are each shifted along their own variable. A draw
    // of 0 shifts by 0.09 and one of kRand15Max by 0.11.
    m_vertices.fill(x);
    for (int j = 0; j < 5; ++j)
        m_vertices[j][j] += kInitialOffset * (0.9 + 0.2 * m_random.Next() / Platform::kRand15Max);
    for (int v = 0; v < 6; ++v)
        m_errors[v] = Trial(m_vertices[v], result);
}

int CMotaniSimplex::Lowest() const
{
    int low = 0;
    for (int v = 1; v < 6; ++v)
        if (m_errors[v] < m_errors[low])
            low = v;
    return low;
}

CMotaniSimplex::Order CMotaniSimplex::OrderVertices() const
{
    Order order;
    order.low = Lowest();
    // For errors 3, 5, 4, 1, 6, 2 this starts with high 1 and nextHigh 0, and the loop ends with
    // high 4 and nextHigh 1. The v != order.high test stops vertex 1 from filling both places.
    // With all errors equal, low is 0 and high is 1, so they still differ.
    order.high = m_errors[0] > m_errors[1] ? 0 : 1;
    order.nextHigh = 1 - order.high;
    for (int v = 0; v < 6; ++v)
    {
        if (m_errors[v] > m_errors[order.high])
        {
            order.nextHigh = order.high;
            order.high = v;
        }
        else if (m_errors[v] > m_errors[order.nextHigh] && v != order.high)
            order.nextHigh = v;
    }
    return order;
}

double CMotaniSimplex::Trial(Vector& t, MathMatrixBase<float>& result)
{
    // Clamps the caller's vector itself, so a later Accept pairs the error with the point that was
    // really evaluated.
    Clamp(t);
    return Evaluate(t, result);
}

void CMotaniSimplex::Accept(int vertex, const Vector& t, double error)
{
    m_vertices[vertex] = t;
    m_errors[vertex] = error;
}

void CMotaniSimplex::Step(const Order& order, MathMatrixBase<float>& result)
{
    const int hi = order.high;
    const int lo = order.low;
    // Mean of the five vertices other than the highest, each weighted 0.2. On one axis, centroid 4
    // and high 6 give reflected 2 and expanded 0, before clamping.
    Vector centroid{};
    for (int v = 0; v < 6; ++v)
        if (v != hi)
            centroid = Combine(1, centroid, 0.2, m_vertices[v]);

    Vector reflected = Combine(2, centroid, -1, m_vertices[hi]);
    const double yr = Trial(reflected, result);
    if (yr <= m_errors[lo])
    {
        Vector expanded = Combine(2, reflected, -1, centroid);
        const double ye = Trial(expanded, result);
        if (ye < yr)
            Accept(hi, expanded, ye);
        else
            Accept(hi, reflected, yr);
        return;
    }
    if (yr < m_errors[order.nextHigh])
    {
        Accept(hi, reflected, yr);
        return;
    }
    // A reflection that beats only the highest vertex is kept, yet the step goes on: the
    // contraction below then starts from the reflected point and must beat its error.
    if (yr < m_errors[hi])
        Accept(hi, reflected, yr);
    Vector contracted = Combine(0.5, centroid, 0.5, m_vertices[hi]);
    const double yk = Trial(contracted, result);
    if (yk < m_errors[hi])
    {
        Accept(hi, contracted, yk);
        return;
    }
    Vector middle = Combine(0.5, m_vertices[hi], 0.5, m_vertices[lo]);
    const double ym = Trial(middle, result);
    if (ym < m_errors[hi])
    {
        Accept(hi, middle, ym);
        return;
    }
    Vector through = Combine(2, m_vertices[lo], -1, m_vertices[hi]);
    const double yq = Trial(through, result);
    if (yq < m_errors[hi])
    {
        Accept(hi, through, yq);
        return;
    }
    // A parabola through the high, middle, low and through points suggests one more trial on the line.
    const double yh = m_errors[hi];
    const double yl = m_errors[lo];
    const double a = 3 * yh - 8 * ym + 6 * yl - yq;
    const double b = yh - 2 * yl + yq;
    const double c = 8 * ym / 3 - yh / 2 - 2 * yl + yq / 6;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant > 0)
    {
        const double s = (-b - std::sqrt(discriminant)) / (2 * a);
        // When a is 0 the division gives an infinity or NaN, and the extra trial is skipped.
        if (std::isfinite(s))
        {
            // On this line s = 1 is the high vertex, 0 the low, 0.5 the middle and -1 the through
            // point.
            Vector line = Combine(1 - s, m_vertices[lo], s, m_vertices[hi]);
            const double yp = Trial(line, result);
            if (yp < yh)
            {
                Accept(hi, line, yp);
                return;
            }
        }
    }
    // No trial improved on the highest vertex, so it becomes a copy of the lowest, which still
    // removes the largest error from the simplex.
    Accept(hi, m_vertices[lo], yl);
}
