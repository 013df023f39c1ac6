#pragma once

#include "landmarks/CLandmarkElement.h"
#include "landmarks/CLandmarkPoint.h"
#include "landmarks/CPatchControlGrid.h"

#include "toolbox/CRay.h"

#include <array>
#include <vector>

// A patch over a 3 x 3 grid of landmark points, stored row by row. Its semi-landmarks are computed on the
// surface; the six projected polylines (three rows, three columns) and the semi-landmark points are caches
// of the semi-landmark code, copied with the patch and never stored.
class CPatch : public CLandmarkElement
{
public:
    using CIndexGrid = std::array<int, 9>;

    static constexpr int kMinDensity = 3;
    static constexpr int kMaxDensity = 33;
    static constexpr int kDefaultDensity = 5;

    // An empty patch: indices -1, densities 5 and 5, mode 0, needs projection.
    CPatch() { m_points.fill(-1); }
    explicit CPatch(const CIndexGrid& points) : m_points(points) {}

    // The nine indices row by row.
    virtual void SetPointIndices(const CIndexGrid& points) { m_points = points; }
    virtual void GetPointIndices(CIndexGrid& points) const { points = m_points; }
    const CIndexGrid& GetPointIndices() const { return m_points; }
    // The nine indices mirrored and turned by OrientPatchGrid.
    CIndexGrid GetOrientedPointIndices(bool flip, int quarterTurns) const;

    int GetDensityU() const { return m_densityU; }
    int GetDensityV() const { return m_densityV; }
    // Nothing when both equal the current densities; otherwise stores each clamped to 3..33, empties the
    // semi-landmark points and sets changed.
    void SetDensity(int u, int v);
    // Out: u, v - the densities, exchanged when (flip ? 1 : 0) + quarterTurns is odd and not negative.
    void GetOrientedDensity(bool flip, int quarterTurns, int& u, int& v) const;
    int GetMode() const { return m_mode; }
    // Stores m and sets changed when it differs.
    void SetMode(int m);

    // Builds the biquadratic control grid through the nine landmark points (positions and negated
    // normals), then orients it with OrientControlGrid (flip, rotation).
    // In:  points - the set's point list.
    // Out: grid - unchanged on failure.
    // Returns false when an index of the patch is not a point of the list.
    bool BuildControlGrid(const std::vector<CLandmarkPoint>& points, bool flip, int rotation,
                          CPatchControlGrid& grid) const;

    // The control grid through nine rays given row by row: corners copied, edge controls by
    // CurveControlPoint of their row or column, the centre control by SetPatchCenterControlPoint.
    static CPatchControlGrid ControlGridThrough(const std::array<Toolbox::CRay<float>, 9>& rays);

    bool NeedsProjection() const { return m_needsProjection; }
    void SetNeedsProjection(bool needs) { m_needsProjection = needs; }
    // Polyline k: rows 0..2 of the grid, then columns 0..2.
    std::array<std::vector<Toolbox::CRay<float>>, 6>& GetProjection() { return m_projection; }
    const std::array<std::vector<Toolbox::CRay<float>>, 6>& GetProjection() const { return m_projection; }
    std::vector<CLandmarkPoint>& GetSemiLandmarks() { return m_semiLandmarks; }
    const std::vector<CLandmarkPoint>& GetSemiLandmarks() const { return m_semiLandmarks; }

    bool UsesPoint(int point) const override { return ArrayUses(m_points.data(), 9, point); }
    void OnPointErased(int erased) override { ArrayOnPointErased(m_points.data(), 9, erased); }
    void ReplacePointIndex(int oldIndex, int newIndex) override
    {
        ArrayReplace(m_points.data(), 9, oldIndex, newIndex);
    }
    bool IsComplete() const override { return ArrayIsComplete(m_points.data(), 9); }
    // Also empties the semi-landmark points and sets needs-projection.
    void MarkChanged() override;
    void CollectPointIndices(std::vector<int>& indices) const override
    {
        indices.insert(indices.end(), m_points.begin(), m_points.end());
    }

    // Record: header, nine indices row by row, density u, density v, mode. Read: the header and densities
    // (through SetDensity) from stream version 515 on, the mode from 516 on.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version);

private:
    CIndexGrid m_points;
    std::array<std::vector<Toolbox::CRay<float>>, 6> m_projection;
    int m_densityU = kDefaultDensity;
    int m_densityV = kDefaultDensity;
    int m_mode = 0;
    std::vector<CLandmarkPoint> m_semiLandmarks;
    bool m_needsProjection = true;
};
