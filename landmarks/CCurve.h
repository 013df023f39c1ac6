#pragma once

#include "landmarks/CLandmarkElement.h"
#include "landmarks/CLandmarkPoint.h"

#include "toolbox/CRay.h"

#include <vector>

// A curve through three landmark points: end A, middle, end B. Its semi-landmarks are computed on the
// surface by the semi-landmark code; the projected polyline and the semi-landmark points are caches of
// that code, copied with the curve and never stored.
class CCurve : public CLandmarkElement
{
public:
    static constexpr int kMinSemiLandmarks = 3;
    static constexpr int kMaxSemiLandmarks = 41;
    static constexpr int kDefaultSemiLandmarks = 10;

    // An empty curve: indices -1, 10 semi-landmarks, mode 0, needs projection.
    CCurve() = default;
    CCurve(int endA, int middle, int endB) : m_points{endA, middle, endB} {}

    // Index k: 0 end A, 1 middle, 2 end B. Precondition: 0 <= k < 3.
    int GetPointIndex(int k) const { return m_points[k]; }
    void SetPointIndices(int endA, int middle, int endB);

    int GetSemiLandmarkCount() const { return m_semiLandmarkCount; }
    // Nothing when n equals the current count; otherwise stores n clamped to 3..41, empties the
    // semi-landmark points and sets changed.
    void SetSemiLandmarkCount(int n);
    int GetMode() const { return m_mode; }
    // Stores m and sets changed when it differs.
    void SetMode(int m);

    bool NeedsProjection() const { return m_needsProjection; }
    void SetNeedsProjection(bool needs) { m_needsProjection = needs; }
    // Samples of the curve on the surface (position and direction each).
    std::vector<Toolbox::CRay<float>>& GetProjection() { return m_projection; }
    const std::vector<Toolbox::CRay<float>>& GetProjection() const { return m_projection; }
    std::vector<CLandmarkPoint>& GetSemiLandmarks() { return m_semiLandmarks; }
    const std::vector<CLandmarkPoint>& GetSemiLandmarks() const { return m_semiLandmarks; }

    bool UsesPoint(int point) const override { return ArrayUses(m_points, 3, point); }
    void OnPointErased(int erased) override { ArrayOnPointErased(m_points, 3, erased); }
    void ReplacePointIndex(int oldIndex, int newIndex) override { ArrayReplace(m_points, 3, oldIndex, newIndex); }
    bool IsComplete() const override { return ArrayIsComplete(m_points, 3); }
    // Also empties the semi-landmark points and sets needs-projection.
    void MarkChanged() override;
    void CollectPointIndices(std::vector<int>& indices) const override
    {
        indices.insert(indices.end(), m_points, m_points + 3);
    }

    // Record: header, end A, middle, end B, semi-landmark count, mode. Read: the header, the count (through
    // SetSemiLandmarkCount) only from stream version 515 on, the mode from 516 on.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version);

private:
    int m_points[3] = {-1, -1, -1};
    std::vector<Toolbox::CRay<float>> m_projection;
    int m_semiLandmarkCount = kDefaultSemiLandmarks;
    int m_mode = 0;
    std::vector<CLandmarkPoint> m_semiLandmarks;
    bool m_needsProjection = true;
};
