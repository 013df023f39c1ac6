#pragma once

#include "landmarks/CLandmarkElement.h"

// A measured distance between two landmark points. Units: 0 none, 1 centimetres, 2 metres, 3 inches,
// 4 feet. A dimension is measured when its units are not 0 and its length is above 0.
class CDimension : public CLandmarkElement
{
public:
    static constexpr int kUnitsNone = 0;
    static constexpr int kUnitsCentimetres = 1;
    static constexpr int kUnitsMetres = 2;
    static constexpr int kUnitsInches = 3;
    static constexpr int kUnitsFeet = 4;

    // An empty dimension: indices -1, length 0, units 0.
    CDimension() = default;
    CDimension(int a, int b) : m_points{a, b} {}

    int GetPointA() const { return m_points[0]; }
    int GetPointB() const { return m_points[1]; }
    void SetPoints(int a, int b)
    {
        m_points[0] = a;
        m_points[1] = b;
    }
    float GetLength() const { return m_length; }
    int GetUnits() const { return m_units; }
    // Stores the measured length and its units.
    void SetMeasurement(float length, int units)
    {
        m_length = length;
        m_units = units;
    }
    // True when the units are not 0 and the measured length is above 0.
    bool HasMeasurement() const { return m_units != kUnitsNone && m_length > 0; }

    bool UsesPoint(int point) const override { return ArrayUses(m_points, 2, point); }
    void OnPointErased(int erased) override { ArrayOnPointErased(m_points, 2, erased); }
    void ReplacePointIndex(int oldIndex, int newIndex) override { ArrayReplace(m_points, 2, oldIndex, newIndex); }
    bool IsComplete() const override { return ArrayIsComplete(m_points, 2); }
    void CollectPointIndices(std::vector<int>& indices) const override
    {
        indices.insert(indices.end(), m_points, m_points + 2);
    }

    // Record: header, index a, index b, length (float) and units (int); length and units only from
    // stream version 529 on.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version);

private:
    int m_points[2] = {-1, -1};
    float m_length = 0;
    int m_units = kUnitsNone;
};
