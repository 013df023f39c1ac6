#pragma once

#include "trees/DescribeUnequalScans.h"

// The tree's shapes are averaged vertex by vertex, so scans whose vertex counts agree (DescribeUnequalScans)
// must also join the same vertices into triangles: a scan whose vertices are numbered otherwise (a permuted
// copy, its faces renumbered to match) has the count but would be averaged with the wrong vertices. A
// triangle is compared by the set of its three vertex numbers (the order of its corners, which only turns
// it over, and the order of the file's faces do not matter). The triangles most scans share stand for the
// others (on a tie the first scan's, the atlas's); each scan without them gets a paragraph naming its leaf
// (or the atlas) and model, how many of its triangles the others lack with one of them, and what to do.
// Scans without triangles are not compared. Empty when all agree.
std::string DescribeUnmatchedTriangles(const std::vector<CTreeScan>& scans);
