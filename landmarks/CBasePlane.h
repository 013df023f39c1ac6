#pragma once

#include "landmarks/CLandmarkElement.h"

#include "toolbox/CPoint.h"

#include <array>

// The base plane of a specimen: four landmark points in a 2 x 2 arrangement, in the order (row 0, column
// 0), (row 0, column 1), (row 1, column 0), (row 1, column 1). Its geometry (four corner positions and the
// two staffs of its reference plane) is not stored in files; the drawing code sets it when it draws.
class CBasePlane : public CLandmarkElement
{
public:
    using CCorners = std::array<Toolbox::CPoint<float>, 4>;

    // A segment from start to end.
    struct CSegment
    {
        Toolbox::CPoint<float> start;
        Toolbox::CPoint<float> end;
    };

    // Indices -1, geometry zero.
    CBasePlane() = default;

    // Point index of corner k (0 to 3). Precondition: 0 <= k < 4.
    int GetPointIndex(int k) const { return m_points[k]; }
    void SetPointIndex(int k, int point) { m_points[k] = point; }
    const std::array<int, 4>& GetPointIndices() const { return m_points; }

    const CCorners& GetCorners() const { return m_corners; }
    // Stores the four corner positions.
    void SetCorners(const CCorners& corners) { m_corners = corners; }
    // The two staffs of the reference plane as last drawn (each from above to below the plane along its
    // normal); zero-length segments before the plane was first drawn.
    const std::array<CSegment, 2>& GetAxes() const { return m_axes; }
    void SetAxes(const std::array<CSegment, 2>& axes) { m_axes = axes; }

    bool UsesPoint(int point) const override { return ArrayUses(m_points.data(), 4, point); }
    void OnPointErased(int erased) override { ArrayOnPointErased(m_points.data(), 4, erased); }
    void ReplacePointIndex(int oldIndex, int newIndex) override
    {
        ArrayReplace(m_points.data(), 4, oldIndex, newIndex);
    }
    bool IsComplete() const override { return ArrayIsComplete(m_points.data(), 4); }
    void CollectPointIndices(std::vector<int>& indices) const override
    {
        indices.insert(indices.end(), m_points.begin(), m_points.end());
    }

    // Record: header, the four point indices.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

private:
    CCorners m_corners{};
    std::array<CSegment, 2> m_axes{};
    std::array<int, 4> m_points = {-1, -1, -1, -1};
};
