/*
 * Warps the meshes of several specimens onto their common weighted average shape. AlignPointSets
 * drives one CAlignmentRun through Prepare, RunPasses, Warp and Convert, in that order, as each
 * stage reads what the one before left in the run's members. m_work carries the landmarks and
 * vertices through the Procrustes passes, m_optimum is the target of the splines, and
 * m_warpedVertices supplies the output meshes' positions. Warping and conversion run per specimen,
 * possibly on several threads, with each call writing only to the slots of its own index.
 */
#include "morphometrics/AlignPointSets.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CProcrustesAlignment.h"
#include "platform/RunPerSpecimen.h"
#include "morphometrics/SlideSemiLandmarks.h"
#include "morphometrics/SpecimenName.h"

#include "project/CMeshData.h"

#include "toolbox/CProgressManager.h"
#include "toolbox/CThinPlateSpline.h"

#include <cstdio>

namespace
{

using CMeshBlend::CMeshData;

std::string Format(const char* pattern, int a, int b = 0, int c = 0)
{
    // snprintf cuts a longer text at 159 characters and still terminates it.
    char text[160];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}

// One run of AlignPointSets: the specimens' working states (the extra specimen last), the optimum and the
// warped vertex sets.
class CAlignmentRun
{
public:
    // Progress and options are kept as references, so both must outlive the run.
    CAlignmentRun(const CProgressManager& progress, bool slide, int step, const CAlignmentOptions& options)
        : m_progress(progress), m_slide(slide), m_step(step), m_options(options)
    {
    }

    // Prepares the working states; false, with a message, when the inputs do not match.
    bool Prepare(const std::vector<CMeshData>& specimens, const std::vector<float>& weights,
                 const CLandmarkPointSets& sets, const CMeshData* extra, const CLandmarkPointSets* extraSets);
    bool RunPasses(const std::vector<float>& weights);
    bool Warp();
    void Convert(std::vector<CMesh>& meshes);
    const CSimplePointSet& GetOptimum() const { return m_optimum; }

private:
    // The working-state indices that give output meshes: the averaged specimens, or the extra alone.
    int OutputCount() const { return m_extraMode ? 1 : m_averaged; }
    // The extra specimen sits behind the averaged ones: with 3 averaged specimens it is m_work[3],
    // and output 0 reads from there.
    int OutputSource(int k) const { return m_extraMode ? m_averaged : k; }
    bool CheckSpecimen(const CMeshData& specimen, const CLandmarkPointSets& sets, std::size_t index);
    void WarpOne(int k, bool& failed, std::string& message);
    void ConvertOne(int k, CMesh& mesh) const;

    const CProgressManager& m_progress;
    bool m_slide;
    int m_step;
    const CAlignmentOptions& m_options;
    std::vector<CSpecimenAlignment> m_work;
    int m_averaged = 0;
    bool m_extraMode = false;
    CSimplePointSet m_optimum;
    std::vector<CSimplePointSet> m_warpedVertices;
};

// Appends a working state only when the specimen has an entry in both records and its mesh has as
// many vertices as the normalised set. ConvertOne later relies on this match when it pairs warped
// positions with mesh vertices by index.
bool CAlignmentRun::CheckSpecimen(const CMeshData& specimen, const CLandmarkPointSets& sets,
                                  std::size_t index)
{
    if (index >= sets.PointSets.size() || index >= sets.MeshVertices.size())
    {
        ReportMessage(m_options.report,
                      "No landmark points were computed for [" + SpecimenName(specimen) + "].");
        return false;
    }
    const int vertices = specimen.GetMesh().GetVertexCount();
    if (vertices == 0 || sets.MeshVertices[index].GetCount() != vertices)
    {
        ReportMessage(m_options.report, vertices == 0
                                            ? "The mesh of [" + SpecimenName(specimen) + "] has no vertices."
                                            : "The mesh of [" + SpecimenName(specimen) +
                                                  "] does not match its normalised vertices.");
        return false;
    }
    m_work.emplace_back(specimen, sets.PointSets[index], sets.MeshVertices[index], m_slide);
    return true;
}

bool CAlignmentRun::Prepare(const std::vector<CMeshData>& specimens, const std::vector<float>& weights,
                            const CLandmarkPointSets& sets, const CMeshData* extra,
                            const CLandmarkPointSets* extraSets)
{
    if (specimens.empty() || weights.size() != specimens.size() ||
        (extra != nullptr) != (extraSets != nullptr))
    {
        ReportMessage(m_options.report, "The alignment needs one weight per specimen.");
        return false;
    }
    m_averaged = static_cast<int>(specimens.size());
    m_extraMode = extra != nullptr;
    m_work.reserve(specimens.size() + 1);
    for (std::size_t k = 0; k < specimens.size(); ++k)
        if (!CheckSpecimen(specimens[k], sets, k))
            return false;
    // The extra specimen has a record of its own, in which it is entry 0 whatever its place in
    // m_work.
    return !extra || CheckSpecimen(*extra, *extraSets, 0);
}

bool CAlignmentRun::RunPasses(const std::vector<float>& weights)
{
    const int passes = m_slide ? kSlidingPasses : 1;
    const int threads = m_options.threadCount;
    // The states passed include the extra one, while m_averaged tells how many of them count
    // towards the optimum.
    CProcrustesAlignment procrustes(m_work, m_averaged, weights, m_progress, m_options.report, m_slide,
                                    threads);
    for (int pass = 0; pass < passes; ++pass)
    {
        if (procrustes.AlignInitial() != CProcrustesAlignment::Result::Done ||
            procrustes.ComputeOptimum() != CProcrustesAlignment::Result::Done ||
            procrustes.AlignToOptimum() != CProcrustesAlignment::Result::Done)
            return false;
        // There is no slide after the last pass, so the final aligned landmarks and the optimum
        // come from the same fit. With 3 passes, sliding follows passes 0 and 1.
        if (m_slide && pass < passes - 1)
            for (std::size_t k = 0; k < m_work.size(); ++k)
                SlideSemiLandmarks(m_work[k], procrustes.GetOptimum(), static_cast<int>(k), m_step, pass,
                                   m_options.report);
    }
    m_optimum = procrustes.GetOptimum();
    return true;
}

void CAlignmentRun::WarpOne(int k, bool& failed, std::string& message)
{
    const CSpecimenAlignment& s = m_work[static_cast<std::size_t>(OutputSource(k))];
    // The spline pairs landmarks by index, so both sets need the same number of points.
    if (s.aligned.GetCount() != m_optimum.GetCount())
    {
        failed = true;
        message = Format("Landmarks (%d) and weighted average pointset (%d) do not match: %d",
                         s.aligned.GetCount(), m_optimum.GetCount(), k);
        return;
    }
    CThinPlateSpline spline;
    // A spline that cannot be computed fails the specimen without a message, which is why failed
    // is kept apart from message.
    if (!spline.Compute(s.aligned, m_optimum))
    {
        failed = true;
        return;
    }
    CSimplePointSet warpedLandmarks;
    // The landmarks are sent through the spline only to check the count that comes back; their
    // warped positions are not kept.
    spline.Transform(s.aligned, warpedLandmarks);
    CSimplePointSet& warped = m_warpedVertices[static_cast<std::size_t>(k)];
    spline.Transform(s.vertices, warped);
    if (warpedLandmarks.GetCount() != s.aligned.GetCount())
        message = Format("TPS transformation did not work for landmarks: %d", k);
    else if (warped.GetCount() != s.vertices.GetCount() || warped.GetCount() != s.meshVertices->GetCount())
        message = Format("TPS transformation did not work for points: %d", k);
    failed = !message.empty();
}

bool CAlignmentRun::Warp()
{
    if (!m_progress.SetText("Performing thin plate spline alignment..."))
        return false;
    const int count = OutputCount();
    m_warpedVertices.assign(static_cast<std::size_t>(count), CSimplePointSet());
    // One char per specimen rather than vector<bool>, whose packed bits could not be written from
    // several threads at once.
    std::vector<char> failed(static_cast<std::size_t>(count), 0);
    std::vector<std::string> messages(static_cast<std::size_t>(count));
    const bool go = RunPerSpecimen(
        count, m_options.threadCount,
        [&](int k)
        {
            bool f = false;
            WarpOne(k, f, messages[static_cast<std::size_t>(k)]);
            // The total is one more than the number of specimens, leaving a last step for the end:
            // with 4 outputs the work reports up to 4 of 5, and the final call 5 of 5.
            failed[static_cast<std::size_t>(k)] = f;
        },
        [&](int done) { return m_progress.SetProgress(done, count + 1); });
    bool ok = go;
    // Messages are collected by the workers and reported here, after the run, so they appear in
    // specimen order whatever order the threads finished in.
    for (int k = 0; k < count; ++k)
    {
        if (!messages[static_cast<std::size_t>(k)].empty())
            ReportMessage(m_options.report, messages[static_cast<std::size_t>(k)]);
        ok = ok && !failed[static_cast<std::size_t>(k)];
    }
    // The progress call comes first so that the last step is shown even when ok is already false;
    // a cancel at this point still fails the run.
    return m_progress.SetProgress(count + 1, count + 1) && ok;
}

void CAlignmentRun::ConvertOne(int k, CMesh& mesh) const
{
    // Triangles and colours come from the specimen's own mesh, positions from the warped set,
    // where the vertices have the same indices.
    const CMesh& source = m_work[static_cast<std::size_t>(OutputSource(k))].specimen->GetMesh();
    const CSimplePointSet& warped = m_warpedVertices[static_cast<std::size_t>(k)];
    const int vertices = source.GetVertexCount();
    mesh.Clear();
    mesh.Allocate(vertices, source.GetTriangleCount());
    const bool coloured = source.GetColorSetCount() > 0;
    mesh.SetColored(coloured && source.IsColored());
    for (int v = 0; v < vertices; ++v)
    {
        mesh.GetVertex(v) = *warped.GetPoint(v);
        if (coloured)
            std::copy_n(source.GetVertexColor(v), 3, mesh.GetVertexColor(v));
    }
    for (int t = 0; t < source.GetTriangleCount(); ++t)
    {
        const TRI& triangle = source.GetTriangle(t);
        for (int c = 0; c < 3; ++c)
        {
            const int v = triangle.GetVertex(c);
            // Corners must point at the new mesh's own knots, not the source's, so they are looked
            // up again by vertex index. A corner whose index lies outside the vertices is not set.
            if (v >= 0 && v < vertices)
                mesh.GetTriangle(t).SetCorner(c, &mesh.GetKnot(v));
        }
    }
    // Runs last, once positions and corners are in place.
    mesh.Update(CProgressManager());
}

void CAlignmentRun::Convert(std::vector<CMesh>& meshes)
{
    // The answers to progress are not turned into a failure here: after a cancel, meshes not yet
    // converted stay as the empty ones assigned below.
    m_progress.SetText("Converting pointsets to meshes...");
    const int count = OutputCount();
    meshes.assign(static_cast<std::size_t>(count), CMesh());
    RunPerSpecimen(
        count, m_options.threadCount, [&](int k) { ConvertOne(k, meshes[static_cast<std::size_t>(k)]); },
        [&](int done) { return m_progress.SetProgress(done, count + 1); });
    m_progress.SetProgress(count + 1, count + 1);
}

} // namespace

bool AlignPointSets(const std::vector<CMeshData>& specimens, const std::vector<float>& weights,
                    const CLandmarkPointSets& sets, std::vector<CMesh>& meshes, CSimplePointSet& reference,
                    const CProgressManager& progress, const CMeshData* extra,
                    const CLandmarkPointSets* extraSets, bool slide, int step,
                    const CAlignmentOptions& options)
{
    reference.Clear();
    CAlignmentRun run(progress, slide, step, options);
    // The short-circuit stops at the first stage that fails, before meshes is touched and while
    // reference is still empty.
    if (!run.Prepare(specimens, weights, sets, extra, extraSets) || !run.RunPasses(weights) || !run.Warp())
        return false;
    std::vector<CMesh> converted;
    run.Convert(converted);
    meshes = std::move(converted);
    reference = run.GetOptimum();
    return true;
}
