#pragma once

#include "toolbox/CPoint.h"

#include <functional>
#include <string>
#include <vector>

class CMesh;

// Where a piece of a surface lies and how large it is, for words that name it.
struct CPiecePlace
{
    Toolbox::CPoint<float> where; // the middle of its corners' box
    double across = 0;            // the largest distance between two of its corners, in the mesh's units
    int triangles = 0;
};

// The place of the piece of mesh made of the given triangles (all set); a piece of no triangle has none.
// Cost: quadratic in the piece's corners up to a few thousand, linear beyond.
CPiecePlace PlaceOfPiece(const CMesh& mesh, const std::vector<int>& triangles);

// The place of a piece of triangles count given by some of its points (its rim, say): the middle of their
// box, and the largest distance between two of them (exact among a few thousand points; beyond, among the
// farthest along 62 directions, within a few percent of it).
CPiecePlace PlaceOfPoints(const std::vector<Toolbox::CPoint<float>>& points, int triangles);

// Moves a point of the frame words are computed in to the frame the user knows (the identity when empty).
using CPlaceInFrame = std::function<Toolbox::CPoint<float>(const Toolbox::CPoint<float>&)>;

// "around (0.0212, 0.0881, 0.00894), 2.5 voxels across": the place moved by place (when given), the size
// in voxels (voxel above 0) or else in the mesh's units.
std::string DescribePlace(const CPiecePlace& piece, double voxel, const CPlaceInFrame& place = {});

// Up to most of the places described, joined by "; ", and "and N more" for the rest; empty when none.
std::string DescribePlaces(const std::vector<CPiecePlace>& pieces, double voxel,
                           const CPlaceInFrame& place = {}, std::size_t most = 3);
