#pragma once

// Species averages of two scans of one bunny 0.15 units tall (the second moved), imported into a new
// project with their landmark files as a user imports them and averaged as the dialog averages them,
// measured against the scans in lattice spacings: shared by the true-shape tests and the benchmark that
// reports the figures at the dialog's High and Very High.

#include "ScanAverage.h"
#include "common/PairWithTheFirst.h"
#include "toolbox/SampledHausdorff.h"

#include "fields/BlendBlobDriver.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"
#include "project/FindSpeciesAverageAtlases.h"
#include "toolbox/StreamTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace ScanPairAverage
{

inline const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
inline const std::string kAtlas = "lapin_atlas_été.ply";
inline const std::string kMoved = "lapin_déplacé.ply";
// How far the second scan lies from the first.
inline const Toolbox::CVector<float> kShift(0.3f, -0.1f, 0.2f);

inline CMesh LoadPly(const std::string& path)
{
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile().Load(path, mesh, CProgressManager(), error)) << path << ": " << error;
    return mesh;
}

struct Figures
{
    double voxel = 0;          // the lattice spacing, in the atlas's units
    double farFromInputs = 0;  // the average's farthest sample from every input, in voxels
    double farFromAverage = 0; // the inputs' farthest sample from the average, in voxels
    int innerWalls = 0;        // vertices of the average whose outer side lies inside the average
};

// The largest distance of a vertex of mesh from the nearest of the surfaces.
inline double FarthestFromEvery(const CMesh& mesh,
                                const std::vector<const SampledHausdorff::CTriangleGrid*>& surfaces)
{
    double farthest = 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const auto& p = mesh.GetVertex(v);
        double nearest = INFINITY;
        for (const auto* surface : surfaces)
            nearest = std::min(nearest, surface->Distance({p.x, p.y, p.z}));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// An average measured against the scans both ways, in voxels: its farthest vertex from the nearest scan,
// and the scans' farthest sample from it.
struct BothWays
{
    double farFromScans = 0;
    double farFromAverage = 0;
};

inline BothWays MeasureBothWays(const CMesh& average, const std::vector<CMesh>& scans, double voxel)
{
    const std::vector<SampledHausdorff::CTriangleGrid> scanGrids(scans.begin(), scans.end());
    std::vector<const SampledHausdorff::CTriangleGrid*> surfaces;
    for (const auto& grid : scanGrids)
        surfaces.push_back(&grid);
    const SampledHausdorff::CTriangleGrid averageGrid(average);
    BothWays figures;
    figures.farFromScans = FarthestFromEvery(average, surfaces) / voxel;
    for (const CMesh& scan : scans)
        figures.farFromAverage =
            std::max(figures.farFromAverage, SampledHausdorff::OneSided(scan, averageGrid) / voxel);
    return figures;
}

// Whether points lie inside a closed mesh: the parity of the crossings of the ray from the point along +z,
// the triangles bucketed by their boxes in x and y.
class CRayParity
{
public:
    explicit CRayParity(const CMesh& mesh) : m_mesh(mesh)
    {
        double hi[2] = {-INFINITY, -INFINITY};
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 2; ++k)
                m_lo[k] = std::min<double>(m_lo[k], mesh.GetVertex(v)[k]),
                hi[k] = std::max<double>(hi[k], mesh.GetVertex(v)[k]);
        m_cell = std::max(hi[0] - m_lo[0], hi[1] - m_lo[1]) / kCells * 1.0001;
        m_buckets.resize(kCells * kCells);
        for (int t = 0; t < mesh.GetTriangleCount(); ++t)
        {
            int lo[2] = {kCells, kCells}, high[2] = {0, 0};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 2; ++k)
                {
                    const int cell = Cell(mesh.GetVertex(mesh.GetTriangle(t).GetVertex(c))[k], k);
                    lo[k] = std::min(lo[k], cell), high[k] = std::max(high[k], cell);
                }
            for (int j = lo[1]; j <= high[1]; ++j)
                for (int i = lo[0]; i <= high[0]; ++i)
                    m_buckets[static_cast<std::size_t>(j * kCells + i)].push_back(t);
        }
    }

    bool Inside(double px, double py, double pz) const
    {
        int crossings = 0;
        for (const int t : m_buckets[static_cast<std::size_t>(Cell(py, 1) * kCells + Cell(px, 0))])
        {
            double x[3], y[3], z[3];
            for (int c = 0; c < 3; ++c)
            {
                const auto& v = m_mesh.GetVertex(m_mesh.GetTriangle(t).GetVertex(c));
                x[c] = v.x - px, y[c] = v.y - py, z[c] = v.z;
            }
            const double d = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
            if (d == 0)
                continue;
            const double u = (x[1] * y[2] - x[2] * y[1]) / d, v = (x[2] * y[0] - x[0] * y[2]) / d;
            const double w = 1 - u - v;
            if (u >= 0 && v >= 0 && w >= 0 && u * z[0] + v * z[1] + w * z[2] > pz)
                ++crossings;
        }
        return crossings % 2 == 1;
    }

private:
    static constexpr int kCells = 256;
    int Cell(double x, int k) const
    {
        return std::clamp(static_cast<int>((x - m_lo[k]) / m_cell), 0, kCells - 1);
    }

    const CMesh& m_mesh;
    double m_lo[2] = {INFINITY, INFINITY};
    double m_cell = 1;
    std::vector<std::vector<int>> m_buckets;
};

// How many vertices of the closed mesh have the point a step out along their normal inside the mesh:
// parts of the surface that lie inside another part (inner walls, folds).
inline int VerticesFacingIntoTheSurface(const CMesh& mesh, double step)
{
    const CRayParity parity(mesh);
    int count = 0;
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const auto& n = mesh.GetVertexNormal(v);
        const auto& p = mesh.GetVertex(v);
        const double length = std::sqrt(n.Dot(n));
        if (length > 0 &&
            parity.Inside(p.x + step * n.x / length, p.y + step * n.y / length, p.z + step * n.z / length))
            ++count;
    }
    return count;
}

// The lattice spacing of the blend in the atlas's frame: the padded x extent of the aligned meshes over
// (resolution - 1), times the size of the atlas over that of its aligned copy.
inline double VoxelInAtlasFrame(const std::string& blob, const CMesh& atlas, int resolution)
{
    std::vector<CMesh> aligned;
    EXPECT_EQ(0, ExtractBlobMeshes(0, blob, aligned));
    if (aligned.empty())
        return 1;
    float lo = INFINITY, hi = -INFINITY;
    for (const CMesh& mesh : aligned)
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            lo = std::min(lo, mesh.GetVertex(v).x), hi = std::max(hi, mesh.GetVertex(v).x);
    const auto spread = [](const CMesh& mesh)
    {
        Toolbox::CPoint<double> centre(0, 0, 0);
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                centre[k] += mesh.GetVertex(v)[k] / mesh.GetVertexCount();
        double sum = 0;
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            for (int k = 0; k < 3; ++k)
                sum += std::pow(mesh.GetVertex(v)[k] - centre[k], 2);
        return std::sqrt(sum / mesh.GetVertexCount());
    };
    return 1.4 * (hi - lo) / (resolution - 1) * spread(atlas) / spread(aligned.front());
}

// Imports the scans (the atlas and the moved scan from folder, each with its landmark file, and then
// copies more times the atlas) into a new project, selects them all and averages them with the atlas the
// dialog preselects, at the resolution. Measures the average against the atlas and the moved scan shifted
// back by shift. words, when given, receives the run's reports; expected: how the run is to end (nothing
// is measured unless it is done). second names the scan in place of the moved one.
inline Figures AverageScans(const std::string& folder, int resolution, CMesh& average,
                            const Toolbox::CVector<float>& shift, int copies = 0,
                            std::string* words = nullptr,
                            CSpeciesAverageResult expected = CSpeciesAverageResult::Done,
                            const std::string& second = kMoved)
{
    StreamTest::TempFolder temp;
    const std::string path = temp.File("study.tess");
    EXPECT_TRUE(CModelDatabase::CreateNewFile("study", path));
    CModelDatabase database;
    EXPECT_TRUE(database.Open(path));
    CImportQuestions questions;
    std::vector<int> ids(2 + static_cast<std::size_t>(copies));
    EXPECT_TRUE(database.ImportModelFile(folder + kAtlas, 0, questions, ids[0]));
    EXPECT_TRUE(database.ImportModelFile(folder + (copies > 0 ? kAtlas : second), 0, questions, ids[1]));
    for (int k = 0; k < copies; ++k)
        EXPECT_TRUE(database.ImportModelFile(folder + kAtlas, 0, questions, ids[2 + k]));
    // Copies of the atlas are named apart from it: each is paired with it, every primitive with its own.
    if (copies > 0)
    {
        EXPECT_TRUE(PairWithTheFirst(database, ids, kEveryPrimitive));
    }
    std::vector<int> offered;
    const int chosen = FindSpeciesAverageAtlases(database, ids, offered);
    EXPECT_EQ(ids[0], offered.at(static_cast<std::size_t>(chosen)));
    CMeshBlend::CMeshList list;
    for (const int id : ids)
        list.Add(CMeshBlend::CMeshDatabase::Create(id, &database));
    CSpeciesAverageInput input;
    input.specimens = &list;
    input.folder = temp.File("");
    input.resolution = resolution;
    input.plyPath = temp.File("study average.ply");
    CAlignmentOptions options;
    std::string messages;
    options.report = [&](const std::string& text) { messages += text; };
    std::string written;
    EXPECT_EQ(expected,
              ComputeSpeciesAverage(input, CProgressManager(), CProgressManager(), average, written, options))
        << messages;
    if (words)
        *words = messages;
    if (expected != CSpeciesAverageResult::Done)
        return {};
    const CMesh atlas = LoadPly(folder + kAtlas);
    CMesh moved = copies > 0 ? atlas : LoadPly(folder + second);
    for (int v = 0; v < moved.GetVertexCount() && copies == 0; ++v)
        moved.GetVertex(v) = moved.GetVertex(v) - shift;
    Figures figures;
    figures.voxel = VoxelInAtlasFrame(input.folder + input.fileName, atlas, resolution);
    const SampledHausdorff::CTriangleGrid atlasGrid(atlas), movedGrid(moved), averageGrid(average);
    figures.farFromInputs = FarthestFromEvery(average, {&atlasGrid, &movedGrid}) / figures.voxel;
    figures.farFromAverage = std::max(SampledHausdorff::OneSided(atlas, averageGrid),
                                      SampledHausdorff::OneSided(moved, averageGrid)) /
                             figures.voxel;
    figures.innerWalls = VerticesFacingIntoTheSurface(average, 0.5 * figures.voxel);
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel
              << ", farthest average point " << figures.farFromInputs << " voxels, farthest input point "
              << figures.farFromAverage << " voxels, " << figures.innerWalls << " vertices facing inwards, "
              << average.GetVertexCount() << " vertices\n";
    return figures;
}

} // namespace ScanPairAverage
