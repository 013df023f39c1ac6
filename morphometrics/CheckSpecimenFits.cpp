#include "morphometrics/CheckSpecimenFits.h"

#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/LandmarksBeyondRims.h"
#include "toolbox/ListedInWords.h"
#include "toolbox/MeasureMirrorFit.h"
#include "morphometrics/MeasurePointsOffSurface.h"
#include "morphometrics/SpecimenName.h"
#include "platform/RunPerSpecimen.h"

#include "project/CMeshData.h"

#include "landmarks/PresentSurfacePoints.h"

#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/MeasureMirrorFit.h"
#include "toolbox/MirrorImageWords.h"

#include <cstdio>

namespace
{

using CMeshBlend::CMeshData;

constexpr float kLandmarkTolerance = 0.02f; // of the specimen's scan's box diagonal
constexpr float kOverlapTolerance = 0.05f;  // of the atlas's aligned box diagonal
constexpr int kOverlapSamples = 256;

// A figure for the user, to three significant digits.
std::string Figure(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

std::string Quoted(const CMeshData& specimen)
{
    return "\"" + SpecimenName(specimen) + "\"";
}

// value as a percentage of whole, to two significant digits: "5.8%".
std::string Percent(float value, float whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2g%%", 100 * value / whole);
    return text;
}

// The words that say the specimen's scan was cut away where its landmarks off it lie: each beyond its open
// rim, where the scan holds no surface; empty when one of them lies elsewhere (in other units, or nearest
// to its closed surface).
std::string CutAwayWords(const CMeshData& specimen, float size, const std::string& again)
{
    const CLandmarksBeyondRims beyond =
        FindLandmarksBeyondRims(specimen.GetMesh(), specimen.GetLandmarks(), kLandmarkTolerance * size, size);
    if (!beyond.AllBeyond())
        return {};
    return " The scan was cut away there: each of them lies beyond its open rim, up to " +
           Figure(beyond.farthest) + " from it, where the scan holds no surface (" +
           ListedInWords(beyond.names) +
           "). Use a scan that holds the surface there, or mark those landmarks missing on this specimen, "
           "and " +
           again + " again.";
}

// The words that refuse a specimen whose landmarks mostly lie off its own surface; empty when they lie on it.
// Where their mirror images (x to -x) lie on it, the scan was mirrored without its landmarks (or they
// without it): the words say so, and that it is no mirror image of the atlas to be reflected.
std::string CheckLandmarksOnSurface(const CMeshData& specimen, const std::string& again)
{
    const CMesh& mesh = specimen.GetMesh();
    const float size = SurfaceBoxDiagonal(mesh);
    if (!(size > 0))
        return {};
    std::vector<Toolbox::CPoint<float>> points = PresentSurfacePoints(specimen.GetLandmarks());
    const CPointsOffSurface off = MeasurePointsOffSurface(mesh, points, kLandmarkTolerance * size, true);
    if (!off.MostlyOff())
        return {};
    const std::string words = "The landmarks of " + Quoted(specimen) +
                              " lie off its scan: " + std::to_string(off.far) + " of its " +
                              std::to_string(off.points) + " landmark points lie " + Figure(off.tolerance) +
                              " or more from its surface, half of them " + Figure(off.median) +
                              " or more (its scan is " + Figure(size) + " across).";
    for (Toolbox::CPoint<float>& point : points)
        point.x = -point.x;
    const CPointsOffSurface mirrored =
        MeasurePointsOffSurface(mesh, points, kLandmarkTolerance * size, false);
    if (!mirrored.MostlyOff())
        return words + " Mirrored (x to -x), " + std::to_string(mirrored.points - mirrored.far) +
               " of them lie on it: the scan was mirrored without its landmarks, or they without it. Use the "
               "scan they were placed on (Project > Reflect mirrors a specimen together with its landmarks), "
               "or place them on this scan, and " +
               again + " again.";
    if (const std::string cut = CutAwayWords(specimen, size, again); !cut.empty())
        return words + cut;
    return words +
           " Were they placed in other units or on another scan? Place them on this scan, or pair it with "
           "its own landmark file, and " +
           again + " again.";
}

// The words that refuse specimen k as a mirror image of the atlas; empty when it is none.
std::string CheckMirror(const CMeshData& specimen, const CMeshData& atlas, const CLandmarkPointSets& sets,
                        std::size_t k, const std::string& again)
{
    CMirrorFit fit = MeasureMirrorFit(sets.PointSets[k].Points, sets.PointSets[0].Points);
    // Normalised sets were brought to the atlas's size already: the size said is the one the scans had.
    if (k < sets.InverseScales.size() && sets.InverseScales[0] > 0)
        fit.sizeRatio *= sets.InverseScales[k] / sets.InverseScales[0];
    return MirrorImageRefusal(fit, SpecimenName(specimen), "atlas", SpecimenName(atlas), again, true);
}

// The words that refuse specimen k when its aligned surface mostly misses the atlas's; empty when it meets
// it.
std::string CheckOverlap(const CMeshData& specimen, const CMeshData& atlas, const std::vector<CMesh>& meshes,
                         std::size_t k, const std::string& again)
{
    const float size = SurfaceBoxDiagonal(meshes[0]);
    const std::vector<Toolbox::CPoint<float>> samples = SampleSurfacePoints(meshes[k], kOverlapSamples);
    if (!(size > 0) || samples.empty())
        return {};
    const CPointsOffSurface off =
        MeasurePointsOffSurface(meshes[0], samples, kOverlapTolerance * size, false);
    if (!off.MostlyOff())
        return {};
    return "After the fit by the landmarks, the surface of " + Quoted(specimen) +
           " does not meet that of the atlas " + Quoted(atlas) + ": " + std::to_string(off.far) + " of " +
           std::to_string(off.points) + " points spread over it lie " + Percent(off.tolerance, size) +
           " of the atlas's size or more from the atlas's surface (the size being the diagonal of the "
           "atlas's "
           "box). Check its landmarks and their pairing "
           "with the atlas's, and " +
           again + " again.";
}

} // namespace

bool CheckSpecimenFits(const std::vector<CMeshData>& specimens, const CLandmarkPointSets& sets,
                       const std::vector<CMesh>& meshes, const std::string& again, int threads,
                       const CProgressManager& progress, const ReportFunction& report)
{
    const int count = static_cast<int>(specimens.size());
    std::vector<std::string> words(specimens.size());
    const bool aligned = !meshes.empty() && meshes.size() == specimens.size();
    RunPerSpecimen(
        count, threads,
        [&](int i)
        {
            const std::size_t k = static_cast<std::size_t>(i);
            std::string& said = words[k];
            said = CheckLandmarksOnSurface(specimens[k], again);
            if (said.empty() && k > 0 && k < sets.PointSets.size())
                said = CheckMirror(specimens[k], specimens[0], sets, k, again);
            if (said.empty() && k > 0 && aligned)
                said = CheckOverlap(specimens[k], specimens[0], meshes, k, again);
        },
        [&](int done) { return progress.SetProgress(done, count); });
    bool fit = true;
    for (const std::string& said : words)
        if (!said.empty())
        {
            ReportMessage(report, said);
            fit = false;
        }
    return fit;
}

bool CheckMirrorImages(const std::vector<CMeshData>& specimens, const CLandmarkPointSets& sets,
                       const std::string& again, const ReportFunction& report, bool everyScan)
{
    bool fit = true;
    for (std::size_t k = 0; k < specimens.size() && k < sets.PointSets.size(); ++k)
    {
        const std::string mirror = k > 0 ? CheckMirror(specimens[k], specimens[0], sets, k, again) : "";
        // Landmarks off their scan fit the atlas as they were placed; what they fit says nothing of the
        // scan, so such a scan is named for its landmarks, never as a mirror image.
        std::string said = everyScan || !mirror.empty() ? CheckLandmarksOnSurface(specimens[k], again) : "";
        if (said.empty())
            said = mirror;
        if (!said.empty())
        {
            ReportMessage(report, said);
            fit = false;
        }
    }
    return fit;
}
