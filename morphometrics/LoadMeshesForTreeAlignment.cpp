/*
 * Writes the two end steps of a morph sequence, each a weighted average of the loaded specimens.
 * The point sets come from the cache of LoadCachedPointSets; for each end the weights are
 * interpolated, the sets aligned to their weighted average, and the averaged mesh and landmarks
 * written to the blob. Both ends work on the same sets and the same mesh, so the last step starts
 * from what the first one left behind.
 */
#include "morphometrics/AlignToWeightedAverage.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/MultiMeshLoaders.h"
#include "morphometrics/RunAlignmentSteps.h"

#include "project/CBlobInterface.h"
#include "project/CMeshData.h"
#include "project/CMeshList.h"

#include <array>

namespace
{

// The weighted average of the record's vertex copies written into mesh, which is the first specimen's. With
// unequal vertex counts (scans of different specimens) the mesh takes the first specimen's own vertex copy:
// it has been aligned with the landmark points, so the surface and the averaged landmarks share one frame.
void AverageVertices(const CLandmarkPointSets& sets, const std::vector<float>& weights, CMesh& mesh)
{
    // Two sources are tried in turn: the average when its count fits the mesh, else the first
    // specimen's copy. If neither fits, the mesh keeps the vertices it came with. Only positions
    // are replaced; the triangles stay those of the first specimen, which is why the vertex count
    // must match.
    CSimplePointSet average;
    const CSimplePointSet* vertices = &average;
    if (!average.SetWeightedAverageOf(sets.MeshVertices, weights) ||
        average.GetCount() != mesh.GetVertexCount())
        vertices = sets.MeshVertices.empty() ? nullptr : &sets.MeshVertices.front();
    if (vertices == nullptr || vertices->GetCount() != mesh.GetVertexCount())
        return;
    for (int v = 0; v < vertices->GetCount(); ++v)
        mesh.GetVertex(v) = *vertices->GetPoint(v);
}

bool WriteAveragedStep(const std::vector<CMeshBlend::CMeshData>& specimens, CLandmarkPointSets& sets,
                       const std::vector<float>& weights, int step, CMesh& mesh,
                       CMeshBlend::CBlobInterface& blob, bool slide, const ReportFunction& report)
{
    // Centroid and scale are summed before the alignment below, which is handed sets to change.
    // With weights 0.25 and 0.75, centroids at x = 0 and x = 8 give 6. The loop indexes the record
    // by the weights' count, so the sizes must have been compared beforehand, as
    // LoadMeshesForTreeAlignment does.
    std::array<float, 3> centroid{0, 0, 0};
    float scale = 0;
    for (std::size_t k = 0; k < weights.size(); ++k)
    {
        centroid[0] += weights[k] * sets.Centroids[k].x;
        centroid[1] += weights[k] * sets.Centroids[k].y;
        centroid[2] += weights[k] * sets.Centroids[k].z;
        scale += sets.InverseScales[k] * weights[k];
    }
    // A failed alignment leaves the record as it was; the step is still written from it.
    if (!AlignToWeightedAverage(specimens, weights, sets, report, slide))
        ReportMessage(report, "GPA didn't work");
    // Copied after the alignment, so that the average is taken of the aligned points.
    std::vector<CSimplePointSet> points;
    for (const CSpecimenPoints& set : sets.PointSets)
        points.push_back(set.Points);
    CSimplePointSet averaged;
    if (!averaged.SetWeightedAverageOf(points, weights))
    {
        ReportMessage(report, "The specimens of a tree edge need equal landmark point counts.");
        return false;
    }
    AverageVertices(sets, weights, mesh);
    if (!blob.WriteMesh(step, 0, mesh, 1.0f) ||
        !blob.WriteInfo(step, averaged, centroid, scale, {0, 1, 2, 3}))
    {
        ReportMessage(report, "Could not write step " + std::to_string(step + 1) + " of the morph sequence.");
        return false;
    }
    return true;
}

} // namespace

bool LoadMeshesForTreeAlignment(const CMeshBlend::CMeshList& list, const std::vector<float>& startWeights,
                                const std::vector<float>& endWeights, int steps,
                                const CProgressManager& progress, CMeshBlend::CBlobInterface& blob,
                                bool allowDuplicates, std::vector<CMeshBlend::CMeshData>& specimens,
                                CLandmarkPointSets& sets, bool slide, const CAlignmentOptions& options)
{
    if (!LoadCachedPointSets(list, progress, allowDuplicates, specimens, sets, slide, options.report))
        return false;
    const std::size_t n = specimens.size();
    // With fewer than two steps the first and the last would be the same step. The size tests
    // guard the indexing by specimen in WriteAveragedStep.
    if (steps < 2 || startWeights.size() != n || endWeights.size() != n || sets.Centroids.size() != n ||
        sets.InverseScales.size() != n)
    {
        ReportMessage(options.report,
                      "The morph sequence cannot be computed: its specimens, weights or steps "
                      "do not match.");
        return false;
    }
    CMeshBlend::CBlobInterface::MissingList missing;
    if (!blob.Create(steps, 1, missing, true))
    {
        ReportMessage(options.report, "Could not create the morph sequence.");
        return false;
    }
    // A working copy: its vertices are overwritten for each step, while the cached specimens must
    // keep theirs for later calls.
    CMesh mesh = specimens[0].GetMesh();
    bool ok = true;
    // Only the ends are written, though the blob is created for all steps: with steps = 10 these
    // are 0 and 9.
    for (const int step : {0, steps - 1})
    {
        const std::vector<float> weights = InterpolateStepWeights(startWeights, endWeights, step, steps);
        ok = WriteAveragedStep(specimens, sets, weights, step, mesh, blob, slide, options.report);
        if (!ok)
            break;
    }
    // Reached after a failed step too, so the blob is closed on either result.
    blob.Close();
    return ok;
}
