/*
 * Turns the landmark primitives that the specimens pair with the atlas, the first mesh, into point
 * sets whose rows correspond from specimen to specimen. The pairings are checked and cut down to a
 * common selection, the sample counts are taken from the atlas, and each specimen then emits
 * single points, curves and patches in atlas order. CAtlasPointComputation carries the common
 * selection, the patterns of shared samples and the atlas rows from step to step, so the steps
 * depend on their order. A stop asked for through the progress manager ends the work at the next
 * check.
 */
#include "morphometrics/ComputeAtlasLandmarkPoints.h"

#include "morphometrics/FormatPrimitiveSummary.h"
#include "morphometrics/LandmarkTransferAdvice.h"
#include "morphometrics/NormaliseLandmarkPointSets.h"
#include "morphometrics/SayOrientations.h"

#include "project/CMeshData.h"
#include "project/FaceLandmarksOutward.h"
#include "project/SampleAt.h"

#include "landmarks/CollectPairedPrimitiveLists.h"
#include "landmarks/HoldsPrimitives.h"
#include "landmarks/PairLandmarkSets.h"
#include "landmarks/ResolveOldPatchTurns.h"

#include "toolbox/CProgressManager.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace
{

using CMeshBlend::CMeshData;
using Ray = Toolbox::CRay<float>;
using CurvePair = COneWayCurveCorrespondence::CCurvePairing;
using PatchPair = COneWayCurveCorrespondence::CPatchPairing;
using SinglePair = COneWayCurveCorrespondence::CPairing;

// Points per stored slide curve, whatever the number of semi-landmarks that slide on it.
constexpr int kDenseCurveSamples = 128;
// Samples per side of the dense grid taken for sliding: 50 x 50 gives 2500 points, of which 48 x
// 48 = 2304 lie inside the edges.
constexpr int kDensePatchSamples = 50;

std::string Format(const char* pattern, int a, int b = 0)
{
    // snprintf cuts the text at 63 characters. A pattern with a single number leaves b unused:
    // "S%03d" with 5 gives "S005", while "C%03d-%03d" with 2 and 5 gives "C002-005".
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// The message for specimens that share no paired primitive with the atlas: their names and the remedy.
// Only an export chooses primitives (exported); elsewhere every primitive counts. Specimens that hold no
// landmarks at all (a species average) cannot be paired in Edit > Correspondences: they are named apart,
// with Landmark Transfer, the way that gives them the atlas's landmarks.
std::string FormatUnpairedSpecimens(const std::string& atlas, const std::vector<std::string>& names,
                                    const std::vector<std::string>& empty, bool exported)
{
    const auto list = [](const std::vector<std::string>& specimens)
    {
        std::string text;
        for (const std::string& name : specimens)
            text += "\t" + name + "\r\n";
        return text;
    };
    std::string text;
    if (!names.empty())
        text = "These specimens have no correspondence with the atlas \"" + atlas + "\"" +
               (exported ? " for the exported primitives" : "") + ":\r\n" + list(names) +
               "Pair each of them with the atlas in Edit > Correspondences... (the atlas in A, the specimen "
               "in B), or leave them out of the selection.";
    // The blank line goes in only when the first group was written, so either group can also stand
    // alone.
    if (!empty.empty())
        text += (text.empty() ? "" : "\r\n\r\n") +
                std::string(
                    "These specimens hold no landmarks, so none of them can correspond with the atlas \"") +
                atlas + "\":\r\n" + list(empty) +
                AdviseLandmarkTransfer(atlas, "run this again, or leave them out of the selection", true);
    return text;
}

// Whether a pairs every atlas primitive that b pairs.
bool PairsAll(const CPrimitiveSelection& a, const CPrimitiveSelection& b)
{
    // The lists are taken by value because std::includes needs both sorted and the callers' order
    // must stay. For example, x = {5, 0, 2} covers y = {2, 0}, but y does not cover x. An empty y
    // is covered by anything.
    const auto covers = [](std::vector<int> x, std::vector<int> y)
    {
        std::sort(x.begin(), x.end());
        std::sort(y.begin(), y.end());
        return std::includes(x.begin(), x.end(), y.begin(), y.end());
    };
    return covers(a.singlePoints, b.singlePoints) && covers(a.curves, b.curves) &&
           covers(a.patches, b.patches) && covers(a.flexiblePatches, b.flexiblePatches);
}

// The remedy for specimens that pair no atlas primitive in common: the specimens that lack primitives
// that another one pairs, and where to pair them.
std::string FormatInconsistentSpecimens(const std::string& atlas, const std::vector<std::string>& names)
{
    std::string text;
    if (!names.empty())
    {
        text += "\r\n\r\nThese specimens lack atlas primitives that other selected specimens pair:\r\n";
        for (const std::string& name : names)
            text += "\t" + name + "\r\n";
    }
    // With no names to list, the line break that the list would have brought is added here, so the
    // advice still starts a paragraph of its own.
    return text + (names.empty() ? "\r\n\r\n" : "") + "Open Edit > Correspondences... with the atlas \"" +
           atlas +
           "\" in A and each specimen in B, and pair the same atlas primitives in every specimen; or leave "
           "the specimens that differ out of the selection.";
}

template <typename Pair> void SortByAtlasIndex(std::vector<Pair>& pairs)
{
    // Rows are emitted in this order, so ascending atlas indices put the same primitive at the
    // same place in each specimen: pairs to atlas curves 4 and 1 come out as 1, then 4. The stable
    // sort keeps pairs with equal atlas indices in their listed order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.b < y.b; });
}

// One computation: the specimens (list, then extra), the record, the common selection and the fixed-sample
// patterns the atlas decides.
class CAtlasPointComputation
{
public:
    // Meshes, records, progress and report are held by reference or pointer, so they must outlive
    // this object. The extra specimen takes the last index: with three meshes and an extra,
    // m_count is 4 and j = 3 stands for the extra.
    CAtlasPointComputation(std::vector<CMeshData>& meshes, CLandmarkPointSets& sets,
                           const CProgressManager& progress, CMeshData* extra, CLandmarkPointSets* extraSets,
                           bool slide, bool allowDuplicates, const ReportFunction& report)
        : m_meshes(meshes), m_sets(sets), m_progress(progress), m_extra(extra), m_extraSets(extraSets),
          m_slide(slide), m_allowDuplicates(allowDuplicates), m_report(report),
          m_count(static_cast<int>(meshes.size()) + (extra ? 1 : 0))
    {
    }

    // exported: the points are extracted for an export, whose primitives the user chose.
    bool CheckCorrespondences(const CPrimitiveSelection* selection, bool exported);
    // Pairs by m_common, so CheckCorrespondences must have succeeded first. The emitters read the
    // counts and densities set here.
    bool ComputeCounts();
    bool BuildSearches();
    bool ComputePoints();
    // Searches m_atlasRowPoints, which only fills up while ComputePoints emits the atlas.
    void AppendInfoValues();

private:
    CMeshData& Specimen(int j) { return j < static_cast<int>(m_meshes.size()) ? m_meshes[j] : *m_extra; }
    // The extra specimen writes to the first set of its own record. ComputePoints sizes both
    // records before anything is emitted, since no bounds are checked here.
    CSpecimenPoints& Target(int j)
    {
        return j < static_cast<int>(m_meshes.size()) ? m_sets.PointSets[j] : m_extraSets->PointSets[0];
    }
    CLandmarkData& Atlas() { return m_meshes[0].GetLandmarks(); }
    // Pairs by the common selection, not the caller's, so that a primitive which some specimen
    // lacks is left out for the others too.
    void Pair(int j) { PairLandmarkSets(Atlas(), Specimen(j).GetLandmarks(), &m_common, nullptr); }
    bool EmitSpecimen(int j);
    void EmitSinglePoints(int j);
    void EmitCurves(int j);
    void EmitPatches(int j);
    void EmitCurve(int j, const CurvePair& pair);
    void EmitPatch(int j, const PatchPair& pair);
    // Applies the atlas's pattern of fixed samples of a primitive, or (when decide) makes the samples' flags
    // the pattern.
    static void ApplyPattern(std::map<int, std::vector<bool>>& patterns, int j, int k, bool decide,
                             CPrimitivePoints& samples);
    void AddRow(int j, const Ray& sample, bool missing, bool symmetry, const std::string& name,
                int atlasPoint);
    void AddUsePoint(int j, bool slides, int slideCurve, bool missing);
    // Returns the index of the new curve, which use points then carry as their SlideCurve.
    int AppendSlideCurve(int j, std::vector<Toolbox::CPoint<float>> points);

    std::vector<CMeshData>& m_meshes;
    CLandmarkPointSets& m_sets;
    const CProgressManager& m_progress;
    CMeshData* m_extra;
    CLandmarkPointSets* m_extraSets;
    bool m_slide;
    bool m_allowDuplicates;
    const ReportFunction& m_report;
    int m_count;
    // Filled by CheckCorrespondences; later pairings are restricted to it.
    CPrimitiveSelection m_common;
    // Keyed by atlas curve index, with one flag per sample; a set flag means the sample gets no
    // row. Patches have the same kind of map.
    std::map<int, std::vector<bool>> m_curvePatterns;
    std::map<int, std::vector<bool>> m_patchPatterns;
    // Per atlas row: the atlas landmark point it stands on, -1 for none.
    std::vector<int> m_atlasRowPoints;
};

bool CAtlasPointComputation::CheckCorrespondences(const CPrimitiveSelection* selection, bool exported)
{
    // An atlas without landmarks pairs with nothing, itself included: that is what the selection lacks.
    const CLandmarkData& atlas = Atlas();
    if (!HoldsPrimitives(atlas))
    {
        const std::string name = "\"" + atlas.GetModelName() + "\"";
        ReportMessage(m_report, "The atlas " + name +
                                    " holds no landmarks, so no specimen can correspond with it. Choose an "
                                    "atlas that holds the landmarks, or place them on " +
                                    name +
                                    " and pair the specimens with it in Edit > Correspondences... (the "
                                    "atlas in A, the specimen in B).");
        return false;
    }
    std::string text = "The selected meshes have inconsistent correspondences to the atlas. The following "
                       "landmark primitives were detected:\r\n";
    std::vector<std::string> unpaired, empty;
    std::vector<CPrimitiveSelection> pairedBy(static_cast<std::size_t>(std::max(m_count, 1)));
    for (int j = 1; j < m_count; ++j)
    {
        if (j % 16 == 0 && !m_progress.SetProgress(j, m_count))
            return false;
        // Old patch turns are resolved before the pairing below, which would otherwise work on
        // unresolved ones. Any words that come back are reported and end the check at this
        // specimen.
        const std::string turns =
            DescribeOldPatchTurns(Atlas().GetModelName(), Specimen(j).GetLandmarks().GetModelName(),
                                  ResolveOldPatchTurns(Atlas(), Specimen(j).GetLandmarks()), "run it");
        if (!turns.empty())
        {
            ReportMessage(m_report, turns);
            return false;
        }
        PairLandmarkSets(Atlas(), Specimen(j).GetLandmarks(), selection, nullptr);
        text += "\t" + FormatPrimitiveSummary(Specimen(j).GetLandmarks()) + "\r\n";
        // Read from the atlas straight after the pairing with specimen j, because the next round
        // pairs the atlas anew.
        CPrimitiveSelection paired;
        Atlas().GetPairedPrimitives(&paired);
        if (paired.singlePoints.empty() && paired.curves.empty() && paired.patches.empty() &&
            paired.flexiblePatches.empty())
            (HoldsPrimitives(Specimen(j).GetLandmarks()) ? unpaired : empty)
                .push_back(Specimen(j).GetLandmarks().GetModelName());
        // Kept per specimen so that, if nothing is common to them all, the specimens that lack
        // something can be named.
        pairedBy[static_cast<std::size_t>(j)] = paired;
        // The first specimen's pairs start the common selection and each later one is applied to
        // it. Starting from an empty selection instead would leave nothing to hold the later ones
        // against.
        if (j == 1)
            m_common = paired;
        else
            CollectPairedPrimitiveLists(Atlas(), &m_common);
    }
    text += "\r\nReview the above primitives to identify problem atlas correspondences. Inconsistent "
            "primitive numbers can indicate possible problems.";
    // Checked before the common selection, since a specimen that pairs nothing also empties that;
    // this message names the culprits directly.
    if (!unpaired.empty() || !empty.empty())
    {
        ReportMessage(m_report, FormatUnpairedSpecimens(Atlas().GetModelName(), unpaired, empty, exported));
        return false;
    }
    if (m_common.singlePoints.empty() && m_common.curves.empty() && m_common.patches.empty() &&
        m_common.flexiblePatches.empty())
    {
        // Each specimen pairs something here, yet nothing is shared. If specimen 1 pairs only
        // curve 0 and specimen 2 only curve 1, neither covers the other and both are listed. The
        // break lists a specimen once, and comparing it with itself does no harm, as a selection
        // covers itself.
        std::vector<std::string> lacking;
        for (int j = 1; j < m_count; ++j)
            for (int k = 1; k < m_count; ++k)
                if (!PairsAll(pairedBy[static_cast<std::size_t>(j)], pairedBy[static_cast<std::size_t>(k)]))
                {
                    lacking.push_back(Specimen(j).GetLandmarks().GetModelName());
                    break;
                }
        ReportMessage(m_report, text + FormatInconsistentSpecimens(Atlas().GetModelName(), lacking));
        return false;
    }
    return true;
}

bool CAtlasPointComputation::ComputeCounts()
{
    m_sets.NumberOfCurves = Atlas().GetNumberOfCurves();
    m_sets.NumberOfPatches = Atlas().GetNumberOfPatches();
    bool go = m_progress.SetProgress(1, 2);
    // The lists are indexed by atlas primitive, not by position in the common selection. New
    // entries start at 0 and stay there for primitives that no specimen reaches below.
    m_sets.CurveSemiLandmarks.resize(static_cast<std::size_t>(m_sets.NumberOfCurves), 0);
    m_sets.PatchDensityU.resize(static_cast<std::size_t>(m_sets.NumberOfPatches), 0);
    m_sets.PatchDensityV.resize(static_cast<std::size_t>(m_sets.NumberOfPatches), 0);
    bool error = false;
    for (int j = 0; j < m_count && go; ++j)
    {
        if (j % 16 == 0)
            go = m_progress.SetProgress(j, m_count);
        // The pair lists read below come from the specimen's landmarks as this pairing leaves
        // them. In each pair, a is the specimen's own index and b the atlas's; for j = 0 the atlas
        // is paired with itself.
        Pair(j);
        const CLandmarkData& own = Specimen(j).GetLandmarks();
        std::vector<CurvePair> curves;
        own.GetCurvePairList(curves);
        for (const CurvePair& pair : curves)
        {
            Ray s, m, e;
            // A curve whose points cannot be had adds no count. If that is so in each specimen,
            // the count stays 0 and EmitCurve writes no rows for it.
            if (!own.GetCurvePoints(pair.a, s, m, e))
                continue;
            // An index outside the atlas's lists is only noted, so the loop goes on and a single
            // message follows at the end.
            if (pair.b < 0 || pair.b >= m_sets.NumberOfCurves)
            {
                error = true;
                continue;
            }
            int32_t& count = m_sets.CurveSemiLandmarks[static_cast<std::size_t>(pair.b)];
            // The number comes from the atlas whichever specimen is at hand, so that all of them
            // sample the curve equally often.
            count = std::max(count, Atlas().GetCurve(pair.b).GetSemiLandmarkCount());
        }
        std::vector<PatchPair> patches;
        own.GetPatchPairList(patches);
        for (const PatchPair& pair : patches)
        {
            CPatchControlGrid grid;
            // The atlas's grid is read unflipped and unturned, as EmitPatch does; only other
            // specimens are brought to its orientation.
            if (!own.GetPatchControlGrid(pair.a, grid, j == 0 ? false : pair.flip,
                                         j == 0 ? 0 : pair.rotation))
                continue;
            if (pair.b < 0 || pair.b >= m_sets.NumberOfPatches)
            {
                error = true;
                continue;
            }
            const auto k = static_cast<std::size_t>(pair.b);
            m_sets.PatchDensityU[k] =
                std::max(m_sets.PatchDensityU[k], Atlas().GetPatch(pair.b).GetDensityU());
            m_sets.PatchDensityV[k] =
                std::max(m_sets.PatchDensityV[k], Atlas().GetPatch(pair.b).GetDensityV());
        }
    }
    // A stop asked for is no error: nothing is reported.
    if (!(go && m_progress.SetProgress(2, 2)))
        return false;
    if (error)
    {
        ReportMessage(m_report,
                      "Error computing use points; incompatible number of landmark curves and patches.");
        return false;
    }
    return true;
}

bool CAtlasPointComputation::BuildSearches()
{
    if (!m_progress.SetText("Computing space partitioning..."))
        return false;
    for (int j = 0; j < m_count; ++j)
    {
        if (!m_progress.SetProgress(j + 1, m_count + 1))
            return false;
        // Built up front for a full computation, so that EmitSpecimen finds the search ready. When
        // only points are wanted this step is skipped, and EmitSpecimen builds a search where one
        // is needed.
        Specimen(j).GetMeshSearch().Build(Specimen(j).GetMesh());
    }
    return m_progress.SetProgress(m_count + 1, m_count + 1);
}

bool CAtlasPointComputation::ComputePoints()
{
    if (!m_progress.SetText("Computing landmark points..."))
        return false;
    m_sets.PointSets.resize(m_meshes.size());
    if (m_extra)
        m_extraSets->PointSets.resize(1);
    for (int j = 0; j < m_count; ++j)
    {
        if (!EmitSpecimen(j))
            return false;
        // An empty set is reported but does not stop the run; the remaining specimens are still
        // emitted.
        if (Target(j).Points.GetCount() == 0)
            ReportMessage(m_report, "No landmarks were found for [" + Specimen(j).GetName() +
                                        "]. Check that the correspondences between this mesh and the 'atlas' "
                                        "have been properly set.");
    }
    return m_progress.SetProgress(m_count + 1, m_count + 1);
}

bool CAtlasPointComputation::EmitSpecimen(int j)
{
    CMeshData& specimen = Specimen(j);
    // Must precede the two list calls below, which read the pairing from the specimen's landmarks.
    Pair(j);
    bool loaded = false;
    bool built = false;
    // Single points are read from the landmarks; only curve and patch samples are found on the surface.
    // A specimen without them (a point set has no mesh) is exported without loading a mesh.
    std::vector<CurvePair> curves;
    std::vector<PatchPair> patches;
    specimen.GetLandmarks().GetCurvePairList(curves);
    specimen.GetLandmarks().GetPatchPairList(patches);
    const bool needsSurface = !curves.empty() || !patches.empty();
    // A search already in place, or an override search, is used as it is. Otherwise a mesh is
    // loaded only if the specimen holds no vertices, and loaded and built record what has to be
    // released at the end.
    if (needsSurface && !specimen.GetMeshSearch().GetMesh() && !specimen.GetOverrideSearch())
    {
        if (specimen.GetMesh().GetVertexCount() == 0)
        {
            loaded = true;
            if (!specimen.LoadMesh())
            {
                specimen.GetMesh().Clear();
                ReportMessage(m_report, "Could not load the mesh of [" + specimen.GetName() + "].");
                return false;
            }
            // The curves and patches are traced by rays that take only triangles facing them.
            if (!SayOrientation(specimen, "before its curves and patches were sampled", "run the command",
                                m_report))
            {
                specimen.GetMesh().Clear();
                return false;
            }
            FaceLandmarksOutward(specimen);
        }
        // Comes after the orientation steps, so the search is built from the mesh as they leave
        // it.
        specimen.GetMeshSearch().Build(specimen.GetMesh());
        built = true;
    }
    // Use points and slide curves of an earlier run would otherwise stay in front of the new ones
    // and shift their indices.
    specimen.GetPointSets().Clear();
    const bool go = m_progress.SetProgress(j + 1, m_count + 1);
    if (go)
    {
        EmitSinglePoints(j);
        EmitCurves(j);
        EmitPatches(j);
    }
    // Only what this call loaded or built is released, also after a stop, so the caller's own
    // meshes and searches stay. An export of many specimens thus need not hold all their surfaces
    // at once.
    if (loaded)
        specimen.GetMesh().Clear();
    if (built)
        specimen.GetMeshSearch().Clear();
    return go;
}

void CAtlasPointComputation::AddRow(int j, const Ray& sample, bool missing, bool symmetry,
                                    const std::string& name, int atlasPoint)
{
    CSpecimenPoints& target = Target(j);
    const std::uint8_t flag = symmetry ? 1 : 0;
    // Points, Normals and Names grow together, so one index means the same row in all three. The
    // normal is stored as a point so that it can carry the same missing and symmetry flags.
    target.Points.AddPoint(sample.origin, missing, flag);
    const Toolbox::CVector<float>& d = sample.direction;
    target.Normals.AddPoint(Toolbox::CPoint<float>(d.x, d.y, d.z), missing, flag);
    target.Names.push_back(name);
    // One entry per atlas row, -1 included, so that an index in this list is a row number.
    if (j == 0)
        m_atlasRowPoints.push_back(atlasPoint);
}

void CAtlasPointComputation::AddUsePoint(int j, bool slides, int slideCurve, bool missing)
{
    if (!m_slide)
        return;
    CUsePointSets& use = Specimen(j).GetPointSets();
    CUsePoint point;
    point.Slides = slides ? 1 : 0;
    point.SlideCurve = slideCurve;
    // The callers raise PrimitiveCount after a primitive's last row, so here it is still the index
    // of the primitive being emitted. Each AddRow is followed by one call of this method, which
    // keeps use points in step with rows when sliding.
    point.Primitive = use.PrimitiveCount;
    point.Missing = missing ? 1 : 0;
    use.UsePoints.push_back(point);
}

int CAtlasPointComputation::AppendSlideCurve(int j, std::vector<Toolbox::CPoint<float>> points)
{
    CUsePointSets& use = Specimen(j).GetPointSets();
    use.SlideCurves.push_back(std::move(points));
    return static_cast<int>(use.SlideCurves.size()) - 1;
}

void CAtlasPointComputation::EmitSinglePoints(int j)
{
    const CLandmarkData& own = Specimen(j).GetLandmarks();
    std::vector<SinglePair> pairs;
    own.GetSinglePointPairs(pairs);
    SortByAtlasIndex(pairs);
    for (const SinglePair& pair : pairs)
    {
        const int point = own.GetSinglePoint(pair.a).GetPointIndex();
        Ray sample;
        bool missing = true;
        bool symmetry = false;
        // A landmark without a valid point index still gets a row, with an empty ray and flagged
        // missing. Dropping it would move the later rows of this specimen up by one against the
        // others.
        if (point >= 0 && point < own.GetNumberOfPoints())
        {
            const CLandmarkPoint& p = own.GetPoint(point);
            sample = Ray(p.position, p.normal);
            missing = p.missing;
            symmetry = p.missingSymmetry;
        }
        const int atlasPoint = j == 0 ? point : -1;
        AddRow(j, sample, missing, symmetry, Format("S%03d", pair.b + 1), atlasPoint);
        // Single points are fixed: they never slide and lie on no slide curve.
        AddUsePoint(j, false, -1, missing);
        ++Specimen(j).GetPointSets().PrimitiveCount;
    }
}

void CAtlasPointComputation::ApplyPattern(std::map<int, std::vector<bool>>& patterns, int j, int k,
                                          bool decide, CPrimitivePoints& samples)
{
    auto found = patterns.find(k);
    // The stored flags replace the specimen's own only if the sample counts agree, since the flags
    // are read by sample index. With stored flags {1, 0, 0}, a later curve of three samples also
    // skips its first, whatever its own flags were. An incomplete primitive has only placeholder
    // flags, so decide keeps those from becoming the pattern.
    if (j > 0 && found != patterns.end() && found->second.size() == samples.samples.size())
        samples.sharedFlags = found->second;
    else if (found == patterns.end() && decide)
        patterns[k] = samples.sharedFlags;
}

void CAtlasPointComputation::EmitCurves(int j)
{
    std::vector<CurvePair> pairs;
    Specimen(j).GetLandmarks().GetCurvePairList(pairs);
    SortByAtlasIndex(pairs);
    for (const CurvePair& pair : pairs)
    {
        if (pair.b >= 0 && pair.b < m_sets.NumberOfCurves)
            EmitCurve(j, pair);
    }
}

void CAtlasPointComputation::EmitCurve(int j, const CurvePair& pair)
{
    const CMeshData& specimen = Specimen(j);
    const int k = pair.b;
    const int count = m_sets.CurveSemiLandmarks[static_cast<std::size_t>(k)];
    const bool reversed = j > 0 && pair.reversed;
    CPrimitivePoints dense;
    CPrimitivePoints samples;
    // The dense samples are needed only for sliding. If they fail, the curve counts as incomplete
    // and the ordinary samples are not tried, so no landmark is left to slide without a curve.
    bool complete = !m_slide || specimen.ComputeCurvePoints(pair.a, reversed, dense, &m_common, Atlas(), k,
                                                            kDenseCurveSamples, m_allowDuplicates, nullptr);
    complete = complete && specimen.ComputeCurvePoints(pair.a, reversed, samples, &m_common, Atlas(), k,
                                                       count, m_allowDuplicates, nullptr);
    if (!complete)
    {
        // Incomplete here: the rows stay, flagged missing, so that every specimen has the same rows.
        samples.samples.assign(static_cast<std::size_t>(count), Ray());
        samples.sharedFlags.assign(static_cast<std::size_t>(count), false);
        samples.zero = true;
    }
    ApplyPattern(m_curvePatterns, j, k, complete, samples);
    const bool missing = samples.zero;
    int slideCurve = -1;
    if (m_slide && !missing)
    {
        std::vector<Toolbox::CPoint<float>> points;
        // Only positions are kept; the ray directions play no part in the slide curve.
        for (const Ray& r : dense.samples)
            points.push_back(r.origin);
        slideCurve = AppendSlideCurve(j, std::move(points));
    }
    const CCurve& atlasCurve = Atlas().GetCurve(k);
    for (int i = 0; i < count; ++i)
    {
        // A shared sample gets neither row nor use point, but its number is not reused: if sample
        // 1 is skipped, the names run from "C002-002" for atlas index 1.
        if (samples.sharedFlags[static_cast<std::size_t>(i)])
            continue;
        int atlasPoint = -1;
        // Looks for a control point of the curve that falls on sample i, so that the atlas row can
        // later be found by its landmark point.
        for (int c = 0; c < 3; ++c)
            if (SampleAt(c, count) == i)
                atlasPoint = atlasCurve.GetPointIndex(c);
        AddRow(j, samples.samples[static_cast<std::size_t>(i)], missing, samples.missingSymmetry,
               Format("C%03d-%03d", k + 1, i + 1), atlasPoint);
        // The ends stay fixed and the samples between them slide: with count = 5, samples 1 to 3
        // slide while 0 and 4 do not. Nothing slides on a missing curve.
        AddUsePoint(j, i != 0 && i != count - 1 && !missing, slideCurve, missing);
    }
    ++Specimen(j).GetPointSets().PrimitiveCount;
}

void CAtlasPointComputation::EmitPatches(int j)
{
    std::vector<PatchPair> pairs;
    Specimen(j).GetLandmarks().GetPatchPairList(pairs);
    SortByAtlasIndex(pairs);
    for (const PatchPair& pair : pairs)
    {
        if (pair.b >= 0 && pair.b < m_sets.NumberOfPatches)
            EmitPatch(j, pair);
    }
}

void CAtlasPointComputation::EmitPatch(int j, const PatchPair& pair)
{
    const CMeshData& specimen = Specimen(j);
    const int k = pair.b;
    // The specimen's pairing orients its own grid like the atlas's.
    const bool flip = j > 0 && pair.flip;
    const int turns = j == 0 ? 0 : pair.rotation;
    const int u = m_sets.PatchDensityU[static_cast<std::size_t>(k)];
    const int v = m_sets.PatchDensityV[static_cast<std::size_t>(k)];
    const int n = kDensePatchSamples;
    CPrimitivePoints dense;
    CPrimitivePoints samples;
    // As with curves, a failed dense grid makes the whole patch incomplete, so that edges and
    // inner points never come from just one of the two samplings.
    bool complete = !m_slide || specimen.ComputePatchPoints(pair.a, flip, turns, dense, &m_common, Atlas(), k,
                                                            n, n, m_allowDuplicates, nullptr);
    complete = complete && specimen.ComputePatchPoints(pair.a, flip, turns, samples, &m_common, Atlas(), k, u,
                                                       v, m_allowDuplicates, nullptr);
    if (!complete)
    {
        samples.samples.assign(static_cast<std::size_t>(u * v), Ray());
        samples.sharedFlags.assign(static_cast<std::size_t>(u * v), false);
        samples.zero = true;
    }
    ApplyPattern(m_patchPatterns, j, k, complete, samples);
    const bool missing = samples.zero;
    // The indices stay -1 for a missing patch or without sliding, so its samples then name no
    // slide curve.
    int edges[4] = {-1, -1, -1, -1};
    if (m_slide && !missing)
    {
        // The dense grid is stored row by row, n samples to a row. Lists 0 and 1 are the first and
        // last rows, 2 and 3 the first and last columns; each corner thus lies in two lists.
        auto at = [&](int r, int c) { return dense.samples[static_cast<std::size_t>(r * n + c)].origin; };
        std::vector<Toolbox::CPoint<float>> lists[5];
        for (int i = 0; i < n; ++i)
        {
            lists[0].push_back(at(0, i));
            lists[1].push_back(at(n - 1, i));
            lists[2].push_back(at(i, 0));
            lists[3].push_back(at(i, n - 1));
        }
        for (int r = 1; r < n - 1; ++r)
            for (int c = 1; c < n - 1; ++c)
                lists[4].push_back(at(r, c));
        for (int e = 0; e < 4; ++e)
            edges[e] = AppendSlideCurve(j, std::move(lists[e]));
        // The inner points go in right behind the four edges, at index edges[3] + 1. That index is
        // not kept, as inner samples carry -1.
        AppendSlideCurve(j, std::move(lists[4]));
    }
    // The atlas rows of the patch's control points: point (r, c) of the grid lies at column SampleAt(r, u)
    // of row SampleAt(c, v).
    std::map<int, int> controlRows;
    const CPatch::CIndexGrid& grid = Atlas().GetPatch(k).GetPointIndices();
    // The keys are sample numbers as s counts them below, before shared samples are skipped, not
    // rows of the finished set. Negative results of SampleAt are left out, since they would give a
    // wrong key.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (SampleAt(r, u) >= 0 && SampleAt(c, v) >= 0)
                controlRows[SampleAt(c, v) * u + SampleAt(r, u)] = grid[static_cast<std::size_t>(3 * r + c)];
    for (int s = 0; s < u * v; ++s)
    {
        if (samples.sharedFlags[static_cast<std::size_t>(s)])
            continue;
        // With u = 5 and v = 4, sample 7 is row 1, column 2, an inner point; sample 5 is row 1,
        // column 0, on edge 2; sample 19 is row 3, column 4, a corner.
        const int row = s / u;
        const int column = s % u;
        // Rows are tested before columns, so a corner takes the edge of its row. That choice moves
        // nothing, because corners do not slide.
        const int slideCurve = row == 0          ? edges[0]
                               : row == v - 1    ? edges[1]
                               : column == 0     ? edges[2]
                               : column == u - 1 ? edges[3]
                                                 : -1;
        const bool corner = (row == 0 || row == v - 1) && (column == 0 || column == u - 1);
        const auto found = controlRows.find(s);
        AddRow(j, samples.samples[static_cast<std::size_t>(s)], missing, samples.missingSymmetry,
               Format("P%03d-%03d", k + 1, s + 1), found == controlRows.end() ? -1 : found->second);
        AddUsePoint(j, !corner && !missing, slideCurve, missing);
    }
    ++Specimen(j).GetPointSets().PrimitiveCount;
}

void CAtlasPointComputation::AppendInfoValues()
{
    const CBasePlane& plane = Atlas().GetBasePlane();
    // Adds one value per corner of the atlas's base plane: the first row that stands on the
    // corner's landmark point, or -1 if the corner has no point or no row stands on it.
    for (int corner = 0; corner < 4; ++corner)
    {
        const int point = plane.GetPointIndex(corner);
        int row = -1;
        for (std::size_t r = 0; point >= 0 && r < m_atlasRowPoints.size() && row < 0; ++r)
            if (m_atlasRowPoints[r] == point)
                row = static_cast<int>(r);
        m_sets.InfoValues.push_back(row);
    }
}

} // namespace

bool ComputeAtlasLandmarkPoints(std::vector<CMeshData>& meshes, CLandmarkPointSets& sets,
                                const CProgressManager& progress, bool pointsOnly, CMeshData* extra,
                                CLandmarkPointSets* extraSets, bool slide,
                                const CPrimitiveSelection* selection, bool allowDuplicates,
                                const ReportFunction& report)
{
    // The extra specimen and its record come together or not at all, because Target writes to the
    // record whenever there is an extra.
    if (meshes.empty() || (extra != nullptr) != (extraSets != nullptr))
        return false;
    CAtlasPointComputation computation(meshes, sets, progress, extra, extraSets, slide, allowDuplicates,
                                       report);
    const bool go = progress.SetText("Checking landmark correspondences...") && progress.SetProgress(0, 2);
    // pointsOnly also tells the check that the primitives were chosen for an export, which changes
    // the wording of its message.
    if (!go || !computation.CheckCorrespondences(selection, pointsOnly) || !computation.ComputeCounts())
        return false;
    if (!pointsOnly && !computation.BuildSearches())
        return false;
    if (!computation.ComputePoints())
        return false;
    // Points for an export skip this step and keep the coordinates they were sampled in.
    if (!pointsOnly && !NormaliseLandmarkPointSets(meshes, extra, sets, extraSets, slide, true, report))
        return false;
    computation.AppendInfoValues();
    return true;
}
