#include "toolbox/PiecePlace.h"

#include "toolbox/CMesh.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{

// Up to this many points, the largest distance between two of them is found among all pairs.
constexpr std::size_t kAllPairs = 2000;

double LargestDistanceAmong(const std::vector<Toolbox::CPoint<float>>& points)
{
    double largest = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j)
            largest = std::max<double>(largest, (points[i] - points[j]).Length());
    return largest;
}

// The largest distance between two of the points: among all pairs up to kAllPairs points, else among the
// farthest along each direction of whole components -2..2 (62 of them, none more than about 15 degrees
// from the pair's direction).
double LargestDistance(const std::vector<Toolbox::CPoint<float>>& points)
{
    if (points.size() <= kAllPairs)
        return LargestDistanceAmong(points);
    std::vector<std::size_t> ends;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k)
            {
                if (!(i > 0 || (i == 0 && (j > 0 || (j == 0 && k > 0)))))
                    continue; // a direction and its opposite find the same ends
                std::size_t low = 0, high = 0;
                const auto along = [&](std::size_t n)
                { return i * points[n].x + j * points[n].y + k * points[n].z; };
                for (std::size_t n = 1; n < points.size(); ++n)
                {
                    low = along(n) < along(low) ? n : low;
                    high = along(n) > along(high) ? n : high;
                }
                ends.push_back(low), ends.push_back(high);
            }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    std::vector<Toolbox::CPoint<float>> farthest;
    for (const std::size_t n : ends)
        farthest.push_back(points[n]);
    return LargestDistanceAmong(farthest);
}

} // namespace

CPiecePlace PlaceOfPoints(const std::vector<Toolbox::CPoint<float>>& points, int triangles)
{
    CPiecePlace piece;
    piece.triangles = triangles;
    if (points.empty())
        return piece;
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto& p : points)
        for (int a = 0; a < 3; ++a)
            low[a] = std::min(low[a], p[a]), high[a] = std::max(high[a], p[a]);
    piece.where = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    piece.across = LargestDistance(points);
    return piece;
}

CPiecePlace PlaceOfPiece(const CMesh& mesh, const std::vector<int>& triangles)
{
    std::vector<int> corners;
    for (const int t : triangles)
        for (int k = 0; k < 3; ++k)
            corners.push_back(mesh.GetTriangle(t).GetVertex(k));
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    std::vector<Toolbox::CPoint<float>> points;
    for (const int v : corners)
        points.push_back(mesh.GetVertex(v));
    return PlaceOfPoints(points, static_cast<int>(triangles.size()));
}

std::string DescribePlace(const CPiecePlace& piece, double voxel, const CPlaceInFrame& place)
{
    const Toolbox::CPoint<float> p = place ? place(piece.where) : piece.where;
    std::ostringstream words;
    words.precision(3);
    words << "around (" << p.x << ", " << p.y << ", " << p.z << "), ";
    const double size = voxel > 0 ? piece.across / voxel : piece.across;
    // A size that rounds to nothing is said as below the least it is given in.
    std::ostringstream figure;
    if (size < 0.05)
        figure << "less than 0.1";
    else
    {
        figure.precision(size < 10 ? 2 : 3);
        figure << size;
    }
    words << figure.str() << (voxel > 0 ? figure.str() == "1" ? " voxel" : " voxels" : "") << " across";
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
