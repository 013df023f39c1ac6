#pragma once

#include <array>
#include <string>
#include <vector>

// One scan a tree blends: the leaf that holds it (empty for an atlas that is no leaf, which pairs the
// leaves' landmarks), its model file, its vertex count as loaded and its triangles (each the three vertex
// numbers of its corners; empty when the mesh was not at hand).
struct CTreeScan
{
    std::string node;
    std::string model;
    int vertices = 0;
    std::vector<std::array<int, 3>> triangles;
};

// The tree's shapes are averaged vertex by vertex, so every scan it blends must have the same vertices.
// The count most scans share stands for the others (on a tie, the first scan's: the atlas leads the list);
// each scan with another count gets a paragraph naming its leaf, its model and both counts, with what to
// do. Empty when every scan has the same count.
std::string DescribeUnequalScans(const std::vector<CTreeScan>& scans);
