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
    if (landmarksA.GetCount() != landmarksB.GetCount())
        return Status::CountsDiffer;
    if (landmarksA.GetCount() > 0 && landmarksA.GetCount() < 4)
        return Status::TooFewPoints;
    m_alignmentA = CHornAlignment();
    m_alignmentB = CHornAlignment();
    m_scaleA = m_scaleB = 1;
    m_centreA = m_centreB = Point(0, 0, 0);
    m_redEnergy = m_blueEnergy = 0;
    if (landmarksA.GetCount() == 0)
        AlignWithoutLandmarks(verticesA, verticesB, halfSizeA, halfSizeB);
    else
        AlignLandmarks(verticesA, verticesB, landmarksA, landmarksB);
    return Status::Ok;
}

void CAToBMorph::AlignWithoutLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                                       const Point& halfSizeA, const Point& halfSizeB)
{
    const Point meet((halfSizeA.x + halfSizeB.x) / 2, (halfSizeA.y + halfSizeB.y) / 2,
                     (halfSizeA.z + halfSizeB.z) / 2);
    m_morphPoints.Clear();
    m_morphPoints.AddPoint(meet, false, 0);
    Translate(m_alignmentA, Point(meet.x - halfSizeA.x, meet.y - halfSizeA.y, meet.z - halfSizeA.z));
    Translate(m_alignmentB, Point(meet.x - halfSizeB.x, meet.y - halfSizeB.y, meet.z - halfSizeB.z));
    m_alignmentA.Transform(verticesA, m_verticesA);
    m_alignmentB.Transform(verticesB, m_verticesB);
    m_landmarksA.Clear();
    m_landmarksB.Clear();
}

void CAToBMorph::AlignLandmarks(const CSimplePointSet& verticesA, const CSimplePointSet& verticesB,
                                const CSimplePointSet& landmarksA, const CSimplePointSet& landmarksB)
{
    CSimplePointSet scaledA(landmarksA);
    m_landmarksB = landmarksB;
    float spreadA = 0;
    float spreadB = 0;
    scaledA.GetCentroidAndSpread(spreadA, m_centreA);
    m_landmarksB.GetCentroidAndSpread(spreadB, m_centreB);
    const float spread = std::max(spreadA, spreadB);
    m_scaleA = SpreadScale(spread, spreadA);
    m_scaleB = SpreadScale(spread, spreadB);
    scaledA.ScaleAbout(m_scaleA, m_centreA);
    m_landmarksB.ScaleAbout(m_scaleB, m_centreB);
    // A failed rigid fit leaves the identity: A is then shown where it stands.
    m_alignmentA.Compute(scaledA, m_landmarksB);
    m_alignmentA.Transform(scaledA, m_landmarksA);

    CSimplePointSet scaledVertices(verticesA);
    scaledVertices.ScaleAbout(m_scaleA, m_centreA);
    m_alignmentA.Transform(scaledVertices, m_verticesA);
    m_verticesB = verticesB;
    m_verticesB.ScaleAbout(m_scaleB, m_centreB);
}

CAToBMorph::Status CAToBMorph::Warp(float t, bool noWarp, CSimplePointSet& pointsA, CSimplePointSet& pointsB)
{
    m_redEnergy = m_blueEnergy = 0;
    if (HasLandmarks())
        m_morphPoints.SetWeightedAverage({&m_landmarksA, &m_landmarksB}, {1 - t, t});
    Status status = Status::Ok;
    if (!noWarp && HasLandmarks())
    {
        if (m_splineA.Compute(m_landmarksA, m_morphPoints) && m_splineB.Compute(m_landmarksB, m_morphPoints))
        {
            pointsA.Clear();
            pointsB.Clear();
            m_splineA.Transform(m_verticesA, pointsA);
            m_splineB.Transform(m_verticesB, pointsB);
            m_redEnergy = m_splineA.GetBendingEnergy();
            m_blueEnergy = m_splineB.GetBendingEnergy();
            return Status::Ok;
        }
        status = Status::FitFailed;
    }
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
    input.alignmentA = &m_alignmentA;
    input.alignmentB = &m_alignmentB;
    input.scaleA = m_scaleA;
    input.centreA = m_centreA;
    input.scaleB = m_scaleB;
    input.centreB = m_centreB;
    return input;
}
