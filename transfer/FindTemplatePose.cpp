#include "transfer/FindTemplatePose.h"

#include "transfer/SampleSurfacePoints.h"
#include "transfer/SurfaceMoments.h"
#include "transfer/SurfaceNearest.h"

#include "toolbox/CHornAlignment.h"
#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "toolbox/ForEachSlice.h"
#include "toolbox/GslHandles.h"

#include <gsl/gsl_eigen.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

using Point = Toolbox::CPoint<float>;
using Points = std::vector<Point>;
using Matrix = double[3][3];

constexpr double kPi = 3.14159265358979323846;

// Points per surface and iterations of the first fit of every candidate, and of the fits of the best.
constexpr int kCoarseSamples = 150;
constexpr int kCoarseIterations = 6;
constexpr int kFineSamples = 1000;
constexpr int kFineIterations = 25;
constexpr std::size_t kRefinedCandidates = 4;
// A fit that moves the pose less than this (degrees, and of the unit radius) has settled.
constexpr double kSettledTurn = 0.01;
constexpr double kSettledMove = 1e-4;
// Pairs farther apart than this many times the median pair's distance are left out of a fit (a part one
// surface lacks), but never those within kLeastTrim of the unit radius.
constexpr float kTrimFactor = 3.0f;
constexpr float kLeastTrim = 0.02f;

void Multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

void Transpose(const Matrix& a, Matrix& out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = a[j][i];
}

// The eigenvectors of a surface's covariance as the columns of axes, largest eigenvalue first, made a
// proper rotation (the third column flipped where needed). False when GSL fails.
bool PrincipalAxes(const CSurfaceMoments& moments, Matrix& axes)
{
    GslMatrixPtr a = MakeGslMatrix(3, 3), vectors = MakeGslMatrix(3, 3);
    GslVectorPtr values = MakeGslVector(3);
    gsl_eigen_symmv_workspace* work = gsl_eigen_symmv_alloc(3);
    if (!a || !vectors || !values || !work)
    {
        if (work)
            gsl_eigen_symmv_free(work);
        return false;
    }
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            gsl_matrix_set(a.get(), i, j, moments.covariance[i][j]);
    const bool solved = gsl_eigen_symmv(a.get(), values.get(), vectors.get(), work) == GSL_SUCCESS;
    gsl_eigen_symmv_free(work);
    if (!solved)
        return false;
    gsl_eigen_symmv_sort(values.get(), vectors.get(), GSL_EIGEN_SORT_VAL_DESC);
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            axes[i][j] = gsl_matrix_get(vectors.get(), i, j);
    const double det = axes[0][0] * (axes[1][1] * axes[2][2] - axes[1][2] * axes[2][1]) -
                       axes[0][1] * (axes[1][0] * axes[2][2] - axes[1][2] * axes[2][0]) +
                       axes[0][2] * (axes[1][0] * axes[2][1] - axes[1][1] * axes[2][0]);
    if (det < 0)
        for (int i = 0; i < 3; ++i)
            axes[i][2] = -axes[i][2];
    return true;
}

// The 24 turns that carry the coordinate axes onto themselves: signed permutation matrices of
// determinant 1.
std::vector<std::array<std::array<double, 3>, 3>> AxisTurns()
{
    const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int parity[6] = {1, -1, -1, 1, 1, -1};
    std::vector<std::array<std::array<double, 3>, 3>> turns;
    for (int p = 0; p < 6; ++p)
        for (int signs = 0; signs < 8; ++signs)
        {
            const int s[3] = {signs & 1 ? -1 : 1, signs & 2 ? -1 : 1, signs & 4 ? -1 : 1};
            if (s[0] * s[1] * s[2] * parity[p] != 1)
                continue;
            std::array<std::array<double, 3>, 3> m{};
            for (int r = 0; r < 3; ++r)
                m[static_cast<std::size_t>(r)][static_cast<std::size_t>(permutations[p][r])] = s[r];
            turns.push_back(m);
        }
    return turns;
}

// A turn by angle (radians) about coordinate axis k.
void AxisTurn(int k, double angle, Matrix& out)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = i == j ? 1 : 0;
    const int a = (k + 1) % 3, b = (k + 2) % 3;
    out[a][a] = std::cos(angle), out[a][b] = -std::sin(angle);
    out[b][a] = std::sin(angle), out[b][b] = std::cos(angle);
}

// The pose with rotation r that lays the template's surface centroid on the target's.
CRigidPose PoseAbout(const Matrix& r, const Point& from, const Point& to)
{
    CRigidPose pose;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            pose.rotation[i][j] = r[i][j];
        pose.translation[i] = 0;
    }
    const Point turned = pose.Apply(from);
    pose.translation[0] = double(to.x) - turned.x;
    pose.translation[1] = double(to.y) - turned.y;
    pose.translation[2] = double(to.z) - turned.z;
    return pose;
}

struct Surfaces
{
    const SurfaceNearest& templateSurface;
    const SurfaceNearest& targetSurface;
};

struct Samples
{
    Points templatePoints;
    Points targetPoints;
};

// Pairs of a fit: a template-frame point, its target-frame partner and their distance.
struct Pairs
{
    Points from, to;
    std::vector<float> distances;
    double templateMean = 0, targetMean = 0;
};

void Pair(const CRigidPose& pose, const Surfaces& surfaces, const Samples& samples, Pairs& pairs)
{
    pairs.from.clear(), pairs.to.clear(), pairs.distances.clear();
    double sum = 0;
    for (const Point& s : samples.templatePoints)
    {
        const Point moved = pose.Apply(s);
        const Point q = surfaces.targetSurface.Closest(moved);
        pairs.from.push_back(s), pairs.to.push_back(q), pairs.distances.push_back((q - moved).Length());
        sum += pairs.distances.back();
    }
    pairs.templateMean = samples.templatePoints.empty() ? 0 : sum / double(samples.templatePoints.size());
    sum = 0;
    for (const Point& g : samples.targetPoints)
    {
        const Point back = pose.ApplyInverse(g);
        const Point q = surfaces.templateSurface.Closest(back);
        pairs.from.push_back(q), pairs.to.push_back(g), pairs.distances.push_back((q - back).Length());
        sum += pairs.distances.back();
    }
    pairs.targetMean = samples.targetPoints.empty() ? 0 : sum / double(samples.targetPoints.size());
}

double Gap(const Pairs& pairs)
{
    return 0.5 * (pairs.templateMean + pairs.targetMean);
}

// One Horn fit of the pairs within the trim; false when it fails.
bool FitPairs(const Pairs& pairs, CRigidPose& pose)
{
    std::vector<float> sorted = pairs.distances;
    if (sorted.empty())
        return false;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const float limit = std::max(kTrimFactor * sorted[sorted.size() / 2], kLeastTrim);
    CSimplePointSet from, to;
    from.Reserve(static_cast<int>(pairs.from.size()));
    to.Reserve(static_cast<int>(pairs.to.size()));
    for (std::size_t i = 0; i < pairs.from.size(); ++i)
        if (pairs.distances[i] <= limit)
        {
            from.AddPoint(pairs.from[i], false, 0);
            to.AddPoint(pairs.to[i], false, 0);
        }
    CHornAlignment horn;
    if (from.GetCount() < 3 || !horn.Compute(from, to))
        return false;
    const CRigidTransform& fit = horn.GetTransform();
    for (std::size_t i = 0; i < 3; ++i)
    {
        for (std::size_t j = 0; j < 3; ++j)
            pose.rotation[i][j] = fit.GetRotation()[i][j];
        pose.translation[i] = fit.GetTranslation()[i];
    }
    return true;
}

// Iterative closest points from pose; returns the gap at the pose it ends with.
double Refine(CRigidPose& pose, const Surfaces& surfaces, const Samples& samples, int iterations)
{
    Pairs pairs;
    for (int k = 0; k < iterations; ++k)
    {
        Pair(pose, surfaces, samples, pairs);
        CRigidPose next = pose;
        if (!FitPairs(pairs, next))
            break;
        const bool still =
            pose.TurnTo(next) < kSettledTurn && std::abs(next.translation[0] - pose.translation[0]) +
                                                        std::abs(next.translation[1] - pose.translation[1]) +
                                                        std::abs(next.translation[2] - pose.translation[2]) <
                                                    kSettledMove;
        pose = next;
        if (still)
            break;
    }
    Pair(pose, surfaces, samples, pairs);
    return Gap(pairs);
}

struct Candidate
{
    CRigidPose pose;
    double gap = 0;
};

// The candidate turns: the principal axes matched every way, each also turned 45 degrees about each axis,
// and no turn at all.
std::vector<Candidate> Candidates(const CSurfaceMoments& templateMoments,
                                  const CSurfaceMoments& targetMoments)
{
    std::vector<Candidate> candidates;
    Matrix identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    candidates.push_back({PoseAbout(identity, templateMoments.centroid, targetMoments.centroid), 0});
    Matrix templateAxes, targetAxes, templateInverse;
    if (!PrincipalAxes(templateMoments, templateAxes) || !PrincipalAxes(targetMoments, targetAxes))
        return candidates;
    Transpose(templateAxes, templateInverse);
    for (int extra = -1; extra < 3; ++extra)
    {
        Matrix further = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (extra >= 0)
            AxisTurn(extra, kPi / 4, further);
        for (const auto& turn : AxisTurns())
        {
            Matrix c, a, b, r;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    c[i][j] = turn[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            Multiply(c, further, a);
            Multiply(targetAxes, a, b);
            Multiply(b, templateInverse, r);
            candidates.push_back({PoseAbout(r, templateMoments.centroid, targetMoments.centroid), 0});
        }
    }
    return candidates;
}

// Every candidate fitted coarsely, over the cores.
void FitCoarsely(std::vector<Candidate>& candidates, const Surfaces& surfaces, const Samples& samples)
{
    ForEachSlice(candidates.size(), 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t i = first; i < last; ++i)
                         candidates[i].gap = Refine(candidates[i].pose, surfaces, samples, kCoarseIterations);
                 });
}

// The best candidates that are distinct poses, best first.
std::vector<Candidate> BestDistinct(std::vector<Candidate> candidates, std::size_t count)
{
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.gap < b.gap; });
    std::vector<Candidate> kept;
    for (const Candidate& c : candidates)
    {
        if (kept.size() == count)
            break;
        bool distinct = true;
        for (const Candidate& k : kept)
            distinct = distinct && (k.pose.TurnTo(c.pose) >= kDistinctPoseTurn);
        if (distinct)
            kept.push_back(c);
    }
    return kept;
}

// The axis of the turn from a to b (b's rotation times a's inverse), a unit vector.
Toolbox::CVector<float> TurnAxis(const CRigidPose& a, const CRigidPose& b)
{
    Matrix inverse, d;
    Transpose(a.rotation, inverse);
    Multiply(b.rotation, inverse, d);
    double x = d[2][1] - d[1][2], y = d[0][2] - d[2][0], z = d[1][0] - d[0][1];
    double length = std::sqrt(x * x + y * y + z * z);
    if (length < 1e-6)
    {
        // Half a turn: the axis is the column of d + I with the largest length.
        int best = 0;
        double bestLength = -1;
        for (int k = 0; k < 3; ++k)
        {
            const double c[3] = {d[0][k] + (k == 0), d[1][k] + (k == 1), d[2][k] + (k == 2)};
            const double l = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
            if (l > bestLength)
                bestLength = l, best = k;
        }
        x = d[0][best] + (best == 0), y = d[1][best] + (best == 1), z = d[2][best] + (best == 2);
        length = std::sqrt(x * x + y * y + z * z);
    }
    if (!(length > 0))
        return Toolbox::CVector<float>(1, 0, 0);
    return Toolbox::CVector<float>(static_cast<float>(x / length), static_cast<float>(y / length),
                                   static_cast<float>(z / length));
}

} // namespace

Toolbox::CPoint<float> CRigidPose::Apply(const Toolbox::CPoint<float>& p) const
{
    const double v[3] = {p.x, p.y, p.z};
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = rotation[i][0] * v[0] + rotation[i][1] * v[1] + rotation[i][2] * v[2] + translation[i];
    return Point(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
}

Toolbox::CPoint<float> CRigidPose::ApplyInverse(const Toolbox::CPoint<float>& p) const
{
    const double v[3] = {p.x - translation[0], p.y - translation[1], p.z - translation[2]};
    double q[3];
    for (int i = 0; i < 3; ++i)
        q[i] = rotation[0][i] * v[0] + rotation[1][i] * v[1] + rotation[2][i] * v[2];
    return Point(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]));
}

double CRigidPose::TurnTo(const CRigidPose& other) const
{
    double trace = 0; // trace of other's rotation times this one's inverse
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            trace += other.rotation[i][k] * rotation[i][k];
    return std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) * 180 / kPi;
}

namespace
{

// The best distinct poses of the template on the target, best first, each refined on the fine samples;
// empty when either surface has no area.
std::vector<Candidate> SearchPoses(const CMesh& templateMesh, const CMesh& targetMesh)
{
    CSurfaceMoments templateMoments, targetMoments;
    if (!MeasureSurfaceMoments(templateMesh, templateMoments) ||
        !MeasureSurfaceMoments(targetMesh, targetMoments))
        return {};
    const SurfaceNearest templateSurface(templateMesh), targetSurface(targetMesh);
    const Surfaces surfaces{templateSurface, targetSurface};
    const Samples coarse{SampleSurfacePoints(templateMesh, kCoarseSamples, 1),
                         SampleSurfacePoints(targetMesh, kCoarseSamples, 2)};
    const Samples fine{SampleSurfacePoints(templateMesh, kFineSamples, 3),
                       SampleSurfacePoints(targetMesh, kFineSamples, 4)};
    if (coarse.templatePoints.empty() || coarse.targetPoints.empty())
        return {};

    std::vector<Candidate> candidates = Candidates(templateMoments, targetMoments);
    FitCoarsely(candidates, surfaces, coarse);
    std::vector<Candidate> best = BestDistinct(candidates, kRefinedCandidates);
    ForEachSlice(best.size(), 1,
                 [&](std::size_t first, std::size_t last)
                 {
                     for (std::size_t i = first; i < last; ++i)
                         best[i].gap = Refine(best[i].pose, surfaces, fine, kFineIterations);
                 });
    return BestDistinct(best, best.size());
}

// The mesh reflected in the plane x = its first vertex's x, its triangles turned to keep their sides.
CMesh Reflected(const CMesh& mesh)
{
    CMesh reflected = mesh;
    const float plane = mesh.GetVertexCount() > 0 ? mesh.GetVertex(0).x : 0.0f;
    for (int v = 0; v < reflected.GetVertexCount(); ++v)
        reflected.GetVertex(v).x = 2 * plane - reflected.GetVertex(v).x;
    const int reverse[3] = {0, 2, 1};
    for (int t = 0; t < reflected.GetTriangleCount(); ++t)
        reflected.GetTriangle(t).Permute(reverse);
    reflected.ComputeVertexNormals();
    return reflected;
}

} // namespace

bool FindTemplatePose(const CMesh& templateMesh, const CMesh& targetMesh, CTemplatePose& result)
{
    const std::vector<Candidate> best = SearchPoses(templateMesh, targetMesh);
    if (best.empty())
        return false;

    CTemplatePose found;
    found.pose = best.front().pose;
    found.gap = static_cast<float>(best.front().gap);
    if (best.size() > 1)
    {
        found.otherGap = static_cast<float>(best[1].gap);
        found.otherTurn = static_cast<float>(found.pose.TurnTo(best[1].pose));
        found.otherAxis = TurnAxis(found.pose, best[1].pose);
        found.decided = best[1].gap > (1 + kUndecidedShare) * best.front().gap + kUndecidedGap;
    }
    // A surface the best turn fits closely is no mirror image: only a looser fit asks whether the
    // template's mirror image fits far better.
    if (found.gap > kMirrorCheckGap)
    {
        const std::vector<Candidate> mirrored = SearchPoses(Reflected(templateMesh), targetMesh);
        if (!mirrored.empty())
        {
            found.mirroredGap = static_cast<float>(mirrored.front().gap);
            found.mirrored = (1 + kUndecidedShare) * found.mirroredGap + kUndecidedGap < found.gap;
        }
    }
    result = found;
    return true;
}

CSurfaceGaps MeasureSurfaceGaps(const CMesh& templateMesh, const CMesh& targetMesh, const CRigidPose& pose,
                                int count)
{
    const Samples samples{SampleSurfacePoints(templateMesh, count, 5),
                          SampleSurfacePoints(targetMesh, count, 6)};
    CSurfaceGaps gaps;
    if (samples.templatePoints.empty() || samples.targetPoints.empty())
        return gaps;
    const SurfaceNearest templateSurface(templateMesh), targetSurface(targetMesh);
    Pairs pairs;
    Pair(pose, Surfaces{templateSurface, targetSurface}, samples, pairs);
    gaps.templateToTarget = static_cast<float>(pairs.templateMean);
    gaps.targetToTemplate = static_cast<float>(pairs.targetMean);
    return gaps;
}
