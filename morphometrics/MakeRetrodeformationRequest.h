#pragma once

#include "toolbox/CPoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLandmarkData;
struct CRetrodeformationRequest;

// What a retrodeformation request reads of one mesh pane.
struct CRetrodeformationPane
{
    // The pane's landmark data; none while the pane holds no mesh.
    const CLandmarkData* landmarks = nullptr;
    // The chosen (highlighted) dimension indices, in the order they were chosen.
    std::vector<int> dimensions;
    // Whether the midline mesh has a middle vertex; middleVertex is its position then its normal.
    bool hasMiddleVertex = false;
    std::array<float, 6> middleVertex{};
};

// Exchanges a and b when a lies on the positive side of the plane through middle with the given normal,
// that is when ((a - middle) . normal) / |a - middle|^2 > 0, so that the first end point of a pair lies on
// the non-positive side.
void OrderAcrossMidline(Toolbox::CPoint<float>& a, Toolbox::CPoint<float>& b,
                        const std::array<float, 6>& middleVertex);

// The fewest dimensions a retrodeformation takes.
constexpr int kMinimumRetrodeformationDimensions = 4;

// Fills a request from the pane whose chosen list is not empty, pane A first: the two end points of
// every chosen dimension in list order, ordered across the midline, both flags clear, a dimension that
// joins the same two points as one before it left out (each distinct pair counts once), with each pair's
// dimension index; the midline's place as centre and centre vertex: the middle vertex, or, where there is
// none or it lies farther from the mean of the pair midpoints than the pair points' RMS distance from their
// centre (a midline surface bent far out), that mean with the pairs' mean direction as its normal; the
// method and the bounds. Progress is the caller's.
bool MakeRetrodeformationRequest(const CRetrodeformationPane& paneA, const CRetrodeformationPane& paneB,
                                 std::int32_t method, const std::array<std::int32_t, 10>& bounds,
                                 CRetrodeformationRequest& request, std::string& error);
