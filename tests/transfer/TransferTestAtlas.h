#pragma once

// The atlas scan of tests/data/average-peg with its landmarks (every landmark point, named by its number),
// copies of it decimated, turned and moved, their species average, and the distances of transferred
// landmarks from their known places, for the tests of transfers between real scans.

#include "transfer/ExtractLargestPiece.h"
#include "transfer/LandmarkTransfer.h"

#include "morphometrics/ScanAverage.h"

#include "landmarks/CLandmarkData.h"
#include "project/CMeshName.h"
#include "toolbox/CProgressManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TransferTestAtlas
{

using Point = Toolbox::CPoint<float>;

inline const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
inline const std::string kAtlas = "lapin_atlas_été.ply";
inline const std::string kMoved = "lapin_déplacé.ply";
inline const Toolbox::CVector<float> kShift(0.3f, -0.1f, 0.2f);

// The mesh as the transfer operations take it: its largest piece with fresh normals.
inline CMesh AsTransferMesh(const CMesh& mesh)
{
    CMesh piece;
    ExtractLargestPiece(mesh, piece);
    piece.ComputeVertexNormals();
    return piece;
}

struct Scan
{
    CMesh mesh;
    std::vector<TransferLandmark> landmarks; // every landmark point, named by its number
};

inline Scan ReadScan(const std::string& name)
{
    std::unique_ptr<CMeshBlend::CMeshName> file(CMeshBlend::CMeshName::Create(kScans, name));
    Scan scan;
    CMesh mesh;
    EXPECT_TRUE(file->LoadMesh(mesh)) << name;
    scan.mesh = AsTransferMesh(mesh);
    CLandmarkData data;
    bool newer = false;
    EXPECT_TRUE(file->ReadLandmarks(data, newer)) << name;
    for (int p = 0; p < data.GetNumberOfPoints(); ++p)
        scan.landmarks.push_back({std::to_string(p + 1), 0, 0, data.GetPoint(p).position, {0, 0, 0}});
    return scan;
}

// The average of the atlas and its moved copy, as the Species Average dialog makes it at resolution.
inline CMesh AverageOfTheScans(const std::string& folder, int resolution)
{
    CMeshBlend::CMeshList list;
    list.Add(CMeshBlend::CMeshName::Create(kScans, kAtlas));
    list.Add(CMeshBlend::CMeshName::Create(kScans, kMoved));
    return AsTransferMesh(ScanAverage::AverageList(list, folder, resolution));
}

// The mesh decimated to about share of its triangles (quadric decimation: triangles not the mesh's own).
inline CMesh Decimated(const CMesh& mesh, double share)
{
    CMesh decimated;
    decimated.DecimateFrom(mesh, static_cast<int>(share * mesh.GetTriangleCount()), CProgressManager());
    return AsTransferMesh(decimated);
}

// A rigid motion p' = R (p - centre) + centre + move, R row by row.
struct Motion
{
    double rotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Point centre;
    Toolbox::CVector<float> move;

    Point operator()(const Point& p) const
    {
        const double d[3] = {p.x - centre.x, p.y - centre.y, p.z - centre.z};
        double q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = rotation[i][0] * d[0] + rotation[i][1] * d[1] + rotation[i][2] * d[2];
        return Point(static_cast<float>(q[0] + centre.x + move.x),
                     static_cast<float>(q[1] + centre.y + move.y),
                     static_cast<float>(q[2] + centre.z + move.z));
    }
};

// A turn by degrees about coordinate axis (0 x, 1 y, 2 z), then the turn before (first applied first).
inline Motion TurnAbout(int axis, double degrees, const Motion& first = {})
{
    const double a = degrees * 3.14159265358979323846 / 180;
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    r[i][i] = std::cos(a), r[i][j] = -std::sin(a), r[j][i] = std::sin(a), r[j][j] = std::cos(a);
    Motion motion = first;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            motion.rotation[row][col] = r[row][0] * first.rotation[0][col] +
                                        r[row][1] * first.rotation[1][col] +
                                        r[row][2] * first.rotation[2][col];
    return motion;
}

// The mesh moved by motion, with fresh normals.
inline CMesh Moved(const CMesh& mesh, const Motion& motion)
{
    CMesh moved = mesh;
    for (int v = 0; v < moved.GetVertexCount(); ++v)
        moved.GetVertex(v) = motion(mesh.GetVertex(v));
    moved.ComputeVertexNormals();
    return moved;
}

// The centroid of the mesh's vertices.
inline Point VertexCentroid(const CMesh& mesh)
{
    double s[3] = {0, 0, 0};
    for (const Point& p : mesh.GetVertices())
        s[0] += p.x, s[1] += p.y, s[2] += p.z;
    const double n = std::max(1, mesh.GetVertexCount());
    return Point(static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n));
}

// The distances of the transferred landmarks from their known places (motion of known[i] for landmark i).
template <typename Motion>
std::vector<float> Misses(const std::vector<TransferLandmark>& placed,
                          const std::vector<TransferLandmark>& known, const Motion& motion)
{
    std::vector<float> misses;
    for (const TransferLandmark& landmark : placed)
    {
        const int i = std::stoi(landmark.name) - 1;
        misses.push_back((landmark.position - motion(known[static_cast<std::size_t>(i)].position)).Length());
    }
    return misses;
}

inline std::vector<float> Misses(const std::vector<TransferLandmark>& placed,
                                 const std::vector<TransferLandmark>& known,
                                 const Toolbox::CVector<float>& shift)
{
    return Misses(placed, known, [&](const Point& p) { return p + shift; });
}

inline float Median(std::vector<float> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0f : values[values.size() / 2];
}

inline float Largest(const std::vector<float>& values)
{
    return values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
}

inline float Height(const CMesh& mesh)
{
    float low = INFINITY, high = -INFINITY;
    for (const Point& p : mesh.GetVertices())
        low = std::min(low, p.y), high = std::max(high, p.y);
    return high - low;
}

} // namespace TransferTestAtlas
