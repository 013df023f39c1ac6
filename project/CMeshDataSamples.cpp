// Sample points of curves and patches on a specimen's mesh: quadratic curves and biquadratic patches
// through the landmark points, sampled evenly in parameter and cast onto the surface.

#include "project/CMeshData.h"
#include "project/SampleAt.h"

#include "landmarks/CurveControlPoint.h"
#include "landmarks/EvaluatePatchPoint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace CMeshBlend
{

namespace
{

using Ray = Toolbox::CRay<float>;

// (1 - t)^2 a + 2t(1 - t) c + t^2 b, for the position and the direction.
Ray EvaluateQuadraticBezier(float t, const Ray& a, const Ray& c, const Ray& b)
{
    const float wa = (1 - t) * (1 - t);
    const float wc = 2 * t * (1 - t);
    const float wb = t * t;
    Ray r;
    r.origin = Toolbox::CPoint<float>(wa * a.origin.x + wc * c.origin.x + wb * b.origin.x,
                                      wa * a.origin.y + wc * c.origin.y + wb * b.origin.y,
                                      wa * a.origin.z + wc * c.origin.z + wb * b.origin.z);
    r.direction = Toolbox::CVector<float>(wa * a.direction.x + wc * c.direction.x + wb * b.direction.x,
                                          wa * a.direction.y + wc * c.direction.y + wb * b.direction.y,
                                          wa * a.direction.z + wc * c.direction.z + wb * b.direction.z);
    return r;
}

// The parameter of sample i of n: evenly from 0 to 1, and 0.5 for a single sample.
float Parameter(int i, int n)
{
    return n == 1 ? 0.5f : static_cast<float>(i) * (1.0f / static_cast<float>(n - 1));
}

// How far from a landmark point of a curve or patch its sample may be cast beyond the least cast of its
// landmark points, as a share of the curve's size: the landmark points lie on the surface, but for rounding.
constexpr float kCastRounding = 0.05f;

// How far between its landmark points a curve's sample at parameter t lies, 0 at them (t = 0, 1/2, 1) to 1
// midway between (t = 1/4, 3/4): a quadratic through points on the surface strays from it only between them.
float BetweenLandmarks(float t)
{
    return 4 * std::min({std::abs(t), std::abs(t - 0.5f), std::abs(t - 1)});
}

} // namespace

bool CMeshData::Project(Ray& sample, bool keepDirection, float reach) const
{
    const Toolbox::CVector<float>& d = sample.direction;
    if (d.x == 0 && d.y == 0 && d.z == 0)
        return false;
    Toolbox::CPoint<float> hit;
    Toolbox::CVector<float> normal;
    if (!GetSearch().IntersectRay(sample, hit, &normal, false) || (hit - sample.origin).Length() > reach)
        return false;
    sample.origin = hit;
    if (!keepDirection)
        sample.direction = normal;
    return true;
}

float CMeshData::CastReach(const std::vector<Ray>& controls, float size) const
{
    float nearest = INFINITY;
    for (Ray control : controls)
    {
        const Toolbox::CPoint<float> from = control.origin;
        if (Project(control, true))
            nearest = std::min(nearest, (control.origin - from).Length());
    }
    return (std::isfinite(nearest) ? nearest : 0) + kCastRounding * size;
}

void CMeshData::TraceCurve(bool zero, bool noProjection, const Ray& start, const Ray& middle, const Ray& end,
                           std::vector<Ray>& samples, int count, std::vector<Ray>* unprojected) const
{
    samples.clear();
    if (unprojected)
        unprojected->clear();
    if (count <= 0)
        return;
    samples.reserve(static_cast<std::size_t>(count));
    const Ray control(CurveControlPoint(start.origin, middle.origin, end.origin),
                      CurveControlPoint(start.direction, middle.direction, end.direction));
    // A cast through a hole under the curve (a cut, a slot) would land on another part of the surface: a
    // sample is cast no farther than the curve strays from the surface, at most half its length between
    // its landmark points and nothing at them.
    const float size = (middle.origin - start.origin).Length() + (end.origin - middle.origin).Length();
    const float reach = zero || noProjection ? 0 : CastReach({start, middle, end}, size);
    for (int i = 0; i < count; ++i)
    {
        Ray sample;
        if (!zero)
            sample = EvaluateQuadraticBezier(Parameter(i, count), start, control, end);
        if (unprojected)
            unprojected->push_back(sample);
        if (!zero && !noProjection)
            Project(sample, false, reach + size / 2 * BetweenLandmarks(Parameter(i, count)));
        samples.push_back(sample);
    }
}

bool CMeshData::ComputeCurvePoints(int curve, bool reverse, CPrimitivePoints& result,
                                   const CPrimitiveSelection* lists, const CLandmarkData& reference,
                                   int referenceCurve, int count, bool noSharedFlags,
                                   CPrimitivePoints* second) const
{
    Ray start;
    Ray middle;
    Ray end;
    const bool referenceKnown = referenceCurve >= 0 && referenceCurve < reference.GetNumberOfCurves();
    if (!m_landmarks.GetCurvePoints(curve, start, middle, end) || (!noSharedFlags && !referenceKnown))
        return false;
    if (reverse)
        std::swap(start, end);
    const bool selectedMissing = m_landmarks.CurveHasSelectedMissingPoint(curve);
    result.zero = m_landmarks.CurveHasMissingPoint(curve) && !selectedMissing;
    result.missingSymmetry = m_landmarks.CurveHasMissingSymmetry(curve);
    TraceCurve(result.zero, selectedMissing, start, middle, end, result.samples, count,
               second ? &second->samples : nullptr);
    result.sharedFlags.assign(result.samples.size(), false);
    if (!result.samples.empty() && !noSharedFlags)
    {
        const CCurve& owner = reference.GetCurve(referenceCurve);
        const int points[3] = {owner.GetPointIndex(0), owner.GetPointIndex(1), owner.GetPointIndex(2)};
        for (int k = 0; k < 3; ++k)
        {
            const int sample = SampleAt(k, count);
            if (sample >= 0 &&
                !reference.IsPointUsedBy(points[k], referenceCurve, CLandmarkData::kKindCurve, lists))
                result.sharedFlags[static_cast<std::size_t>(sample)] = true;
        }
    }
    if (second)
    {
        second->zero = result.zero;
        second->missingSymmetry = result.missingSymmetry;
        second->sharedFlags = result.sharedFlags;
    }
    return true;
}

bool CMeshData::ComputePatchPoints(int patch, bool flip, int turns, CPrimitivePoints& result,
                                   const CPrimitiveSelection* lists, const CLandmarkData& reference,
                                   int referencePatch, int uCount, int vCount, bool noSharedFlags,
                                   CPrimitivePoints* second) const
{
    CPatchControlGrid grid;
    CPatch::CIndexGrid own{};
    CPatch::CIndexGrid points{};
    if (!m_landmarks.GetPatchControlGrid(patch, grid, flip, turns) ||
        !m_landmarks.GetPatchPointIndices(patch, own, flip, turns) ||
        !reference.GetPatchPointIndices(referencePatch, points, false, 0))
        return false;
    const bool selectedMissing = m_landmarks.PatchHasSelectedMissingPoint(patch);
    result.zero = m_landmarks.PatchHasMissingPoint(patch) && !selectedMissing;
    result.missingSymmetry = m_landmarks.PatchHasMissingSymmetry(patch);
    result.Clear();
    if (second)
    {
        second->zero = result.zero;
        second->missingSymmetry = result.missingSymmetry;
        second->Clear();
    }
    const int nu = std::max(uCount, 0);
    const int nv = std::max(vCount, 0);
    // The patch's reach, as a curve's: its points at (0, 1/2, 1) squared, and its size along its diagonals.
    std::vector<Ray> controls;
    for (const float u : {0.0f, 0.5f, 1.0f})
        for (const float v : {0.0f, 0.5f, 1.0f})
            controls.push_back(EvaluatePatchPoint(u, v, grid));
    const auto diagonal = [&](std::size_t a, std::size_t b)
    {
        return (controls[4].origin - controls[a].origin).Length() +
               (controls[b].origin - controls[4].origin).Length();
    };
    const float size = std::max(diagonal(0, 8), diagonal(2, 6));
    const float reach = result.zero || selectedMissing || nu * nv == 0 ? 0 : CastReach(controls, size);
    result.samples.reserve(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv));
    for (int j = 0; j < nv; ++j)
    {
        for (int i = 0; i < nu; ++i)
        {
            Ray sample;
            if (!result.zero)
                sample = EvaluatePatchPoint(Parameter(i, nu), Parameter(j, nv), grid);
            if (second)
                second->samples.push_back(sample);
            if (!result.zero && !selectedMissing)
                Project(sample, true,
                        reach + size / 2 *
                                    std::max(BetweenLandmarks(Parameter(i, nu)),
                                             BetweenLandmarks(Parameter(j, nv))));
            result.samples.push_back(sample);
        }
    }
    result.sharedFlags.assign(result.samples.size(), false);
    if (!result.samples.empty() && !noSharedFlags)
    {
        // owned[r][c]: another primitive of the reference set owns patch point (r, c).
        bool owned[3][3] = {};
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                const bool examined = !(r == 1 && c == 1) || (nu % 2 == 1 && nv % 2 == 1);
                owned[r][c] =
                    examined && !reference.IsPointUsedBy(points[static_cast<std::size_t>(3 * r + c)],
                                                         referencePatch, CLandmarkData::kKindPatch, lists);
            }
        }
        auto flag = [&](int i, int j) { result.sharedFlags[static_cast<std::size_t>(j * nu + i)] = true; };
        for (int r = 0; r < 3; ++r)
        {
            for (int c = 0; c < 3; ++c)
            {
                const int i = SampleAt(r, nu);
                const int j = SampleAt(c, nv);
                if (owned[r][c] && !(r == 1 && c == 1) && i >= 0 && j >= 0)
                    flag(i, j);
            }
        }
        for (int k = 0; k < 3; ++k)
        {
            const int i = SampleAt(k, nu);
            if (i >= 0 && owned[k][0] && owned[k][1] && owned[k][2])
            {
                for (int j = 0; j < nv; ++j)
                    flag(i, j);
            }
            const int j = SampleAt(k, nv);
            if (j >= 0 && owned[0][k] && owned[1][k] && owned[2][k])
            {
                for (int i2 = 0; i2 < nu; ++i2)
                    flag(i2, j);
            }
        }
    }
    if (second)
        second->sharedFlags = result.sharedFlags;
    return true;
}

} // namespace CMeshBlend
