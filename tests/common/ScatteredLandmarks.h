#pragma once

// Landmarks that outgrow their stored record: the full-disk and failed-store tests add them so that the
// next store of the landmarks needs the project file to grow.
#include "landmarks/CLandmarkData.h"

#include <random>

// Adds 300 single points at fixed pseudo-random places in the cube [-1, 1]^3, in no order.
inline void AddScatteredPoints(CLandmarkData& landmarks)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1, 1);
    for (int i = 0; i < 300; ++i)
    {
        CLandmarkPoint point;
        point.position = Toolbox::CPoint<float>(coordinate(random), coordinate(random), coordinate(random));
        landmarks.AddSinglePoint(landmarks.FindOrAddPoint(point, -1));
    }
}
