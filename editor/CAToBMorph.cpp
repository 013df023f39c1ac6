/*
 * Aligns two specimens and then gives their warped surfaces for any morph position. Align stores
 * the aligned vertices and landmarks, which Warp reads without changing, so Align comes first and
 * Warp may follow any number of times. The costly spline fits are put off until the first warp
 * that needs them and kept until the next successful Align; after that a change of t costs only a
 * blend per vertex. Without landmarks, or when a fit fails, the aligned vertices are handed out as
 * they are.
 */
#include "editor/CAToBMorph.h"

#include <cmath>

namespace
{
using Point = Toolbox::CPoint<float>;

// Moves set rigidly by translation alone.
void Translate(CHornAlignment& alignment, const Point& by)
{
    alignment.GetTransform().SetFromQuaternion({by.x, by.y, by.z}, {1, 0, 0, 0});
}

// sqrt(target / spread), or 1 when the spread is zero (coincident landmarks cannot be scaled).
float SpreadScale(float target, float spread)
{
    // The root is there because spread grows with the square of the size: target 36 and spread 9
    // give a scale of 2.
    return spread > 0 ? std::sqrt(target / spread) : 1.0f;
}
} // namespace

const char* CAToBMorph::GetMessage(Status status)
{
    switch (status)
    {
    case Status::CountsDiffer:
        return "Landmarks points for A and B do not match";
    case Status::TooFewPoints:
        return "You need at least four landmarks points";
    case Status::FitFailed:
        return "The landmarks of A and B could not be fitted; the surfaces are shown unwarped";
    case Status::Ok:
        break;
    }
    return "";
}

CAToBMorph::Status CAToBMorph::Align(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                                     const CSimplePointSet& landmarksA, const CSimplePointSet& landmarksB,
                                     const Point& halfSizeA, const Point& halfSizeB)
{
    // Both checks stay ahead of the resets below, so a refused pair leaves the previous alignment
    // usable.
    if (landmarksA.GetCount() != landmarksB.GetCount())
        return Status::CountsDiffer;
    // Zero points pass, as the case without landmarks; 1 to 3 are refused.
    if (landmarksA.GetCount() > 0 && landmarksA.GetCount() < 4)
        return Status::TooFewPoints;
    // Everything is reset because AlignWithoutLandmarks sets no scales or centres, and
    // GetCombineInput would otherwise pass on those of the previous pair.
    m_alignmentA = CHornAlignment();
    m_alignmentB = CHornAlignment();
    m_scaleA = m_scaleB = 1;
    m_centreA = m_centreB = Point(0, 0, 0);
    m_redEnergy = m_blueEnergy = 0;
    // Drops the cached end warps, which belong to the previous pair's landmarks and vertices.
    m_endsPrepared = false;
    m_endsFailed = false;
    if (landmarksA.GetCount() == 0)
        AlignWithoutLandmarks(verticesA, verticesB, halfSizeA, halfSizeB);
    else
        AlignLandmarks(verticesA, verticesB, landmarksA, landmarksB);
    return Status::Ok;
}

void CAToBMorph::AlignWithoutLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                                       const Point& halfSizeA, const Point& halfSizeB)
{
    // Half sizes of 10 and 20 along x meet at 15, so A moves by +5 and B by -5.
    const Point meet((halfSizeA.x + halfSizeB.x) / 2, (halfSizeA.y + halfSizeB.y) / 2,
                     (halfSizeA.z + halfSizeB.z) / 2);
    m_morphPoints.Clear();
    // This single point stays as it is, since Warp recomputes the morph points only when there are
    // landmarks.
    m_morphPoints.AddPoint(meet, false, 0);
    Translate(m_alignmentA, Point(meet.x - halfSizeA.x, meet.y - halfSizeA.y, meet.z - halfSizeA.z));
    Translate(m_alignmentB, Point(meet.x - halfSizeB.x, meet.y - halfSizeB.y, meet.z - halfSizeB.z));
    m_alignmentA.Transform(verticesA, m_verticesA);
    m_alignmentB.Transform(verticesB, m_verticesB);
    // Empty sets make HasLandmarks false, which keeps Warp away from the splines.
    m_landmarksA.Clear();
    m_landmarksB.Clear();
}

void CAToBMorph::AlignLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                                const CSimplePointSet& landmarksA, const CSimplePointSet& landmarksB)
{
    // A copy, because ScaleAbout works in place and the caller's set is const.
    CSimplePointSet scaledA(landmarksA);
    m_landmarksB = landmarksB;
    float spreadA = 0;
    float spreadB = 0;
    scaledA.GetCentroidAndSpread(spreadA, m_centreA);
    m_landmarksB.GetCentroidAndSpread(spreadB, m_centreB);
    // The set with the larger spread keeps scale 1 and the other is enlarged: spreads 9 for A and
    // 36 for B give scales 2 and 1.
    const float spread = std::max(spreadA, spreadB);
    m_scaleA = SpreadScale(spread, spreadA);
    m_scaleB = SpreadScale(spread, spreadB);
    scaledA.ScaleAbout(m_scaleA, m_centreA);
    m_landmarksB.ScaleAbout(m_scaleB, m_centreB);
    // A failed rigid fit leaves the identity: A is then shown where it stands.
    m_alignmentA.Compute(scaledA, m_landmarksB);
    m_alignmentA.Transform(scaledA, m_landmarksA);

    CSimplePointSet scaledVertices(verticesA);
    // The vertices take the same steps in the same order as the landmarks: scaled about the
    // landmark centroid, not their own, then aligned. Any other centre or order would shift the
    // surface against its landmarks.
    scaledVertices.ScaleAbout(m_scaleA, m_centreA);
    m_alignmentA.Transform(scaledVertices, m_verticesA);
    m_verticesB = verticesB;
    m_verticesB.ScaleAbout(m_scaleB, m_centreB);
}

namespace
{
// The morph targets at an end: the set's own point where present, else the other set's (missing when
// both are). Between the ends the weighted average of the two sets equals their linear blend.
CSimplePointSet EndTargets(const CSimplePointSet& own, const CSimplePointSet& other)
{
    CSimplePointSet targets;
    targets.Reserve(own.GetCount());
    for (int i = 0; i < own.GetCount(); ++i)
    {
        const bool ownPresent = !own.IsMissing(i);
        const bool otherPresent = i < other.GetCount() && !other.IsMissing(i);
        // A point present only in one set gets that position at both ends, so its target stands
        // still for every t. When both lack it, the own stored position is kept but marked
        // missing.
        const Point& p = ownPresent || !otherPresent ? *own.GetPoint(i) : *other.GetPoint(i);
        targets.AddPoint(p, !ownPresent && !otherPresent, 0);
    }
    return targets;
}

// a + b point by point (missing where either is).
CSimplePointSet SumOf(const CSimplePointSet& a, const CSimplePointSet& b)
{
    CSimplePointSet sum;
    sum.Reserve(a.GetCount());
    for (int i = 0; i < a.GetCount(); ++i)
    {
        const Point& p = *a.GetPoint(i);
        // Needs b to be at least as long as a; this holds because Align accepts only landmark sets
        // of equal size.
        const Point& q = *b.GetPoint(i);
        sum.AddPoint(Point(p.x + q.x, p.y + q.y, p.z + q.z), a.IsMissing(i) || b.IsMissing(i), 0);
    }
    return sum;
}

// out = (1 - t) start + t end, vertex by vertex (the warped vertices are never missing).
void BlendEnds(const CSimplePointSet& start, const CSimplePointSet& end, float t, CSimplePointSet& out)
{
    const int count = start.GetCount();
    // Resized only when the count differs, so repeated warps of one pair reuse the storage.
    if (out.GetCount() != count)
    {
        out.Clear();
        out.Resize(count);
    }
    const float s = 1.0f - t;
    for (int i = 0; i < count; ++i)
    {
        const Point& a = *start.GetPoint(i);
        const Point& b = *end.GetPoint(i);
        *out.GetPoint(i) = Point(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
    }
}

float EnergyAt(float t, float e0, float e1, float cross)
{
    const float s = 1.0f - t;
    // Gives e0 at t = 0 and e1 at t = 1. With e0 = 4, e1 = 8 and cross = 1, t = 0.5 gives 1 + 2 +
    // 0.5 = 3.5.
    return s * s * e0 + t * t * e1 + 2.0f * t * s * cross;
}
} // namespace

bool CAToBMorph::FitEnds(const CSimplePointSet& source, const CSimplePointSet& vertices,
                         const CSimplePointSet& targets0, const CSimplePointSet& targets1, CEndWarps& ends)
{
    // One spline serves three fits in turn, so the vertices and energy of each fit have to be
    // taken before the next Compute.
    CThinPlateSpline spline;
    ends.start.Clear();
    ends.end.Clear();
    if (!spline.Compute(source, targets0))
        return false;
    spline.Transform(vertices, ends.start);
    ends.e0 = spline.GetBendingEnergy();
    if (!spline.Compute(source, targets1))
        return false;
    spline.Transform(vertices, ends.end);
    ends.e1 = spline.GetBendingEnergy();
    // The energy is a quadratic form in the targets: E(T0 + T1) = e0 + e1 + 2 cross.
    if (!spline.Compute(source, SumOf(targets0, targets1)))
        return false;
    // With e0 = 4, e1 = 8 and an energy of 14 for the summed targets, cross is 1. The third fit
    // serves only this term and warps no vertices.
    ends.cross = (spline.GetBendingEnergy() - ends.e0 - ends.e1) / 2.0f;
    return true;
}

bool CAToBMorph::PrepareEnds()
{
    if (!m_endsPrepared)
    {
        // Set before fitting, so that a failure is remembered too: later warps report it at once
        // and do not fit again until Align clears the flag.
        m_endsPrepared = true;
        const CSimplePointSet targets0 = EndTargets(m_landmarksA, m_landmarksB);
        const CSimplePointSet targets1 = EndTargets(m_landmarksB, m_landmarksA);
        // Both specimens are fitted onto the same two target sets, which is what makes their
        // warped landmarks meet at every t. The second fit is skipped when the first fails.
        m_endsFailed = !FitEnds(m_landmarksA, m_verticesA, targets0, targets1, m_endsA) ||
                       !FitEnds(m_landmarksB, m_verticesB, targets0, targets1, m_endsB);
    }
    return !m_endsFailed;
}

CAToBMorph::Status CAToBMorph::Warp(float t, bool noWarp, CSimplePointSet& pointsA, CSimplePointSet& pointsB)
{
    // Cleared first, so that each unwarped way out reports energies of 0.
    m_redEnergy = m_blueEnergy = 0;
    // Done before the warp is decided, so the morph points follow t even with noWarp or after a
    // failed fit.
    if (HasLandmarks())
        m_morphPoints.SetWeightedAverage({&m_landmarksA, &m_landmarksB}, {1 - t, t});
    Status status = Status::Ok;
    if (!noWarp && HasLandmarks())
    {
        if (PrepareEnds())
        {
            BlendEnds(m_endsA.start, m_endsA.end, t, pointsA);
            BlendEnds(m_endsB.start, m_endsB.end, t, pointsB);
            m_redEnergy = EnergyAt(t, m_endsA.e0, m_endsA.e1, m_endsA.cross);
            m_blueEnergy = EnergyAt(t, m_endsB.e0, m_endsB.e1, m_endsB.cross);
            return Status::Ok;
        }
        status = Status::FitFailed;
    }
    // Reached with noWarp, without landmarks or after a failed fit; only the last returns
    // something other than Ok.
    pointsA = m_verticesA;
    pointsB = m_verticesB;
    return status;
}

CLandmarkCombineInput CAToBMorph::GetCombineInput(const CLandmarkData& a, const CLandmarkData& b,
                                                  float t) const
{
    CLandmarkCombineInput input;
    input.setA = &a;
    input.setB = &b;
    input.t = t;
    // The input holds the addresses of this object's alignments and of a and b, so it must not
    // outlive them, and a later Align changes what it refers to.
    input.alignmentA = &m_alignmentA;
    input.alignmentB = &m_alignmentB;
    input.scaleA = m_scaleA;
    input.centreA = m_centreA;
    input.scaleB = m_scaleB;
    input.centreB = m_centreB;
    return input;
}
