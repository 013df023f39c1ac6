#pragma once

#include "landmarks/CLandmarkElement.h"

// A primitive of one landmark point.
class CSingleLandmarkPoint : public CLandmarkElement
{
public:
    // An empty single point (point index -1).
    CSingleLandmarkPoint() = default;
    explicit CSingleLandmarkPoint(int point) : m_point(point) {}

    int GetPointIndex() const { return m_point; }
    void SetPointIndex(int point) { m_point = point; }

    bool UsesPoint(int point) const override { return m_point == point; }
    void OnPointErased(int erased) override { ArrayOnPointErased(&m_point, 1, erased); }
    void ReplacePointIndex(int oldIndex, int newIndex) override { ArrayReplace(&m_point, 1, oldIndex, newIndex); }
    bool IsComplete() const override { return m_point != -1; }
    void CollectPointIndices(std::vector<int>& indices) const override { indices.push_back(m_point); }

    // Record: header, point index.
    bool Write(Toolbox::CGenericFile& file) const override;
    bool Read(Toolbox::CGenericFile& file) override;

    // Smallest size in bytes of a record of the given stream version.
    static unsigned MinimumRecordSize(unsigned version) { return MinimumHeaderSize(version) + 4; }

private:
    int m_point = -1;
};
