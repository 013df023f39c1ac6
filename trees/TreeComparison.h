#pragma once

#include "trees/ColorRamp.h"

#include <map>
#include <vector>

class CSimplePointSet;

// One edge's colouring by a comparison: a colour per sample along the edge and, when the overall minimum
// lies on it, its position.
struct CComparisonEntry
{
    int edge = -1;
    int parent = -1;
    int child = -1;
    std::vector<CRampBytes> colours;
    bool found = false;
    float position = 0;
};
// Keyed by the edge's parent id.
using CComparisonEntries = std::multimap<int, CComparisonEntry>;

// One measurement along an edge: a Procrustes distance (or its square), the edge's length in millions of
// years; missing for an edge to a leaf without a mesh (value and length -1).
struct CComparisonSample
{
    int edge = -1;
    int parent = -1;
    int child = -1;
    float value = -1;
    float edgeLength = -1;
    bool missing = true;
};
using CComparisonResults = std::vector<std::vector<CComparisonSample>>;

// Brings a and b to unit spread about their centroids, then moves a onto b by a rigid fit.
void SuperimposePointSets(CSimplePointSet& a, CSimplePointSet& b);
// The sum over the points of a of the squared distance to b's point of the same index; b must hold at
// least as many points.
void SumSquaredDistances(const CSimplePointSet& a, const CSimplePointSet& b, float& sum);

// Colours a comparison: present values become their square roots; values up to min + 0.15 (max - min)
// take the ramp from dark red (the minimum) to dark blue, larger ones grey, missing samples black; the
// first sample equal to the minimum marks its edge at index / samples. False, entries empty, when no
// sample is present.
bool ColourComparison(CComparisonResults& results, CComparisonEntries& entries);

// Colours the rate of shape change from one sample per edge (the squared distance between the edge's end
// shapes): each present sample's distance over its edge length (times 10 when
// the shortest edge is below 1) over the ramp between the smallest and largest rate, no grey cut and no
// mark; missing samples and edges of no length black. False, entries empty, when no sample is present.
bool ColourRateOfChange(const CComparisonResults& results, float shortestEdge, CComparisonEntries& entries);
