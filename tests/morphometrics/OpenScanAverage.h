#pragma once

// The species average of two bunny scans open at their base (every triangle below y = 0.045 removed, the
// moved scan 0.1 lower), measured against the open scans both ways (average to the nearest scan, each scan
// to the average) in lattice spacings: shared by the open-rim test and the benchmark that reports the
// figures at the dialog's High and Very High.

#include "ScanAverage.h"
#include "ScanPairAverage.h"
#include "toolbox/MeshEdgeUses.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"

#include "fields/BlendBlobDriver.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace OpenScanAverage
{

inline const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";

struct OpenScan
{
    const char* name;
    float base;                    // every triangle below this height removed
    Toolbox::CVector<float> shift; // how far the scan lies from the atlas
};

inline const OpenScan kOpenScans[] = {{"lapin_atlas_été.ply", 0.045f, {0, 0, 0}},
                                      {"lapin_déplacé.ply", -0.055f, {0.3f, -0.1f, 0.2f}}};

struct Figures
{
    double voxel = 0;          // the lattice spacing in the atlas's frame
    double farFromScans = 0;   // the average's farthest vertex from the nearest scan, in voxels
    double farFromAverage = 0; // the scans' farthest sample from the average, in voxels
    int rimEdges = 0;          // the average's edges of one triangle: its opening
    int rims = 0;              // the average's openings (rims apart)
    std::string words;         // the run's closing words
};

// Averages both scans open at their base, with their landmarks, as the dialog does at the resolution and
// measures the average against the open scans (the moved one shifted back onto the atlas). raised: how much
// higher the moved scan is cut than the atlas, in the atlas's units.
inline Figures AverageOpenScans(int resolution, float raised = 0)
{
    std::vector<CMeshBlend::CMeshData> specimens(std::size(kOpenScans));
    std::vector<CMesh> scans;
    for (std::size_t k = 0; k < specimens.size(); ++k)
    {
        const OpenScan& scan = kOpenScans[k];
        CMesh mesh = ScanAverage::LoadSpecimen(kScans, scan.name, specimens[k]);
        specimens[k].GetMesh() = mesh = ScanAverage::OpenBelow(mesh, scan.base + (k > 0 ? raised : 0));
        for (int v = 0; v < mesh.GetVertexCount(); ++v)
            mesh.GetVertex(v) = mesh.GetVertex(v) - scan.shift;
        scans.push_back(std::move(mesh));
    }
    StreamTest::TempFolder temp;
    Figures figures;
    const CMesh average = ScanAverage::Average(specimens, temp.File(""), resolution, &figures.words);
    if (average.GetTriangleCount() == 0)
        return figures;
    figures.voxel =
        ScanPairAverage::VoxelInAtlasFrame(temp.File("work/average.blob"), scans.front(), resolution);
    const ScanPairAverage::BothWays measured = ScanPairAverage::MeasureBothWays(average, scans, figures.voxel);
    figures.farFromScans = measured.farFromScans;
    figures.farFromAverage = measured.farFromAverage;
    const MeshEdgeCounts edges = CountMeshEdges(average);
    figures.rimEdges = edges.boundary;
    figures.rims = edges.rims;
    std::cout << "[ figures  ] resolution " << resolution << ": voxel " << figures.voxel
              << ", farthest average point " << figures.farFromScans << " voxels, farthest scan point "
              << figures.farFromAverage << " voxels, " << figures.rimEdges << " rim edges in "
              << figures.rims << " rims\n"
              << figures.words << "\n";
    return figures;
}

} // namespace OpenScanAverage
