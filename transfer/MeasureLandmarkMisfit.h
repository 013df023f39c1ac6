#pragma once

#include "toolbox/CPoint.h"

#include <vector>

// How far transferred landmarks lie from where the template's shape puts them: the template's landmarks
// carried onto the transferred ones by the best affine map (least squares; it takes up the specimen's size,
// pose and any stretch or shear of the whole), and each transferred landmark's distance from its carried
// template landmark. What no affine map takes up is where the transfer bent the template's landmark
// configuration: a landmark slid up an ear, a part of the set dragged over the surface. Needs no known
// places, only the two sets.
struct CLandmarkMisfit
{
    std::vector<float> residuals; // per landmark, in the transferred set's units; empty when not measured
    float rms = 0;                // root-mean-square of the residuals
    float size = 0; // root-mean-square distance of the transferred landmarks from their centroid
};

// Pairs templatePoints[i] with placed[i]. Not measured (empty residuals): sets of other counts, fewer than
// kLeastMisfitLandmarks landmarks (an affine map fits four exactly), or template landmarks in one plane.
// Cost: linear in the count.
constexpr std::size_t kLeastMisfitLandmarks = 6;
CLandmarkMisfit MeasureLandmarkMisfit(const std::vector<Toolbox::CPoint<float>>& templatePoints,
                                      const std::vector<Toolbox::CPoint<float>>& placed);
