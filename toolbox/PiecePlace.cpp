#include "toolbox/PiecePlace.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>
#include <sstream>

CPiecePlace PlaceOfPiece(const CMesh& mesh, const std::vector<int>& triangles)
{
    CPiecePlace piece;
    piece.triangles = static_cast<int>(triangles.size());
    if (triangles.empty())
        return piece;
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const int t : triangles)
        for (int k = 0; k < 3; ++k)
        {
            const auto& p = mesh.GetVertex(mesh.GetTriangle(t).GetVertex(k));
            for (int a = 0; a < 3; ++a)
                low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
        }
    piece.where = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    piece.across = std::hypot(double(high[0]) - low[0], double(high[1]) - low[1], double(high[2]) - low[2]);
    return piece;
}

std::string DescribePlace(const CPiecePlace& piece, double voxel, const CPlaceInFrame& place)
{
    const Toolbox::CPoint<float> p = place ? place(piece.where) : piece.where;
    std::ostringstream words;
    words.precision(3);
    words << "around (" << p.x << ", " << p.y << ", " << p.z << "), ";
    const double size = voxel > 0 ? piece.across / voxel : piece.across;
    // A size that rounds to nothing is said as below the least it is given in.
    if (size < 0.05)
        words << "less than 0.1";
    else
    {
        words.precision(size < 10 ? 2 : 3);
        words << size;
    }
    words << (voxel > 0 ? " voxels" : "") << " across";
    return words.str();
}

std::string DescribePlaces(const std::vector<CPiecePlace>& pieces, double voxel, const CPlaceInFrame& place,
                           std::size_t most)
{
    std::string words;
    for (std::size_t k = 0; k < pieces.size() && k < most; ++k)
        words += (k == 0 ? "" : "; ") + DescribePlace(pieces[k], voxel, place);
    if (pieces.size() > most)
        words += " and " + std::to_string(pieces.size() - most) + " more";
    return words;
}
