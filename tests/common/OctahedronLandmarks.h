#pragma once

#include "landmarks/CLandmarkData.h"

#include <vector>

// Three single points and a curve on the corners of the unit octahedron: four primitives to pair.
inline CLandmarkData OctahedronLandmarks()
{
    CLandmarkData data;
    const float corners[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<int> points;
    for (const auto& c : corners)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(c[0], c[1], c[2]);
        points.push_back(data.FindOrAddPoint(point, -1));
    }
    for (int i = 0; i < 3; ++i)
        data.AddSinglePoint(points[i]);
    data.AddCurve(points[3], points[4], points[5]);
    return data;
}
