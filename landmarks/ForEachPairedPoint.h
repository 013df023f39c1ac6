#pragma once

#include <functional>

class CLandmarkData;

// Walks the points that own's active correspondence pairs with atlas points, in pair order: each single
// point pair, each curve pair's start, middle and end (reversal applied), each patch pair's nine grid points
// (the own grid oriented by the pair's flip and rotation). Incomplete primitives give -1 on their side.
// Calls visit(own point index, atlas point index) once per paired point position.
void ForEachPairedPoint(const CLandmarkData& atlas, const CLandmarkData& own,
                        const std::function<void(int ownPoint, int atlasPoint)>& visit);
