#pragma once

#include "transfer/MatchRecord.h"

#include <vector>

class CMesh;

// Turns matched records of kind 0 or above whose target lies within
// sqrt(anchorSmoothingWeight * edgeLength) of the vertex's committed position into anchors (kind -1),
// then marks matched anchors (kind below 0, not -2) without any neighbour of kind 0 or above as -2.
// Returns the number of records that still used their second candidate (a pass-order fault to report).
int ClassifyAnchors(std::vector<MatchRecord>& records, const CMesh& committedMesh,
                    float anchorSmoothingWeight, float edgeLength);

// Drops matched records of kind 0 whose target lies further than factor * edgeLength from the vertex's
// working position: matched flag cleared, kind 1. Returns the number that used their second candidate.
int SiftMatches(std::vector<MatchRecord>& records, const CMesh& workingMesh, float factor, float edgeLength);
