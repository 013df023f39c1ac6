// Specimens that do not fit the atlas are named before they are averaged: a mirror image of the scan, a
// scan whose surface lies away from its own landmarks, and an aligned surface that does not meet the
// atlas's. The two scans of one bunny (0.15 units tall, one moved) and decimated copies of the repository's
// bunny still pass. Distances are the test's own, point to triangle.

#include "AtlasScene.h"
#include "ScanAverage.h"
#include "toolbox/SampledHausdorff.h"
#include "toolbox/StreamTestSupport.h"

#include "morphometrics/AlignPointSets.h"
#include "morphometrics/CLandmarkPointSets.h"
#include "morphometrics/CheckSpecimenFits.h"
#include "morphometrics/ComputeAtlasLandmarkPoints.h"
#include "morphometrics/LoadSpecimens.h"
#include "toolbox/MeasureMirrorFit.h"

#include "landmarks/PresentSurfacePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

using Point = Toolbox::CPoint<float>;
using Move = std::function<Point(const Point&)>;

const std::string kScans = TESSOREL_TEST_DATA_DIR "/average-peg/";
const std::string kAtlas = "lapin_atlas_été.ply";
const std::string kMoved = "lapin_déplacé.ply";

Point Scaled(const Point& p, float scale)
{
    return {p.x * scale, p.y * scale, p.z * scale};
}

Point Mirror(const Point& p)
{
    return Point(-p.x, p.y, p.z);
}

// Copies a scan of the pair and its landmark file into folder, the mesh's vertices moved by mesh and the
// landmark points (and the rays they were traced along) by landmarks; turned: every triangle turned over,
// as a mirrored scan is written to face outward; openBelow: the triangles whose corners all lie below that
// height (after the move) cut away.
void CopyScan(const std::string& name, const std::string& folder, const Move& mesh, const Move& landmarks,
              bool turned = false, float openBelow = -INFINITY)
{
    std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(kScans, name));
    std::unique_ptr<CMeshBlend::CMeshName> copy(CMeshBlend::CMeshName::Create(folder, name));
    CMesh scan;
    ASSERT_TRUE(source->LoadMesh(scan));
    for (int v = 0; v < scan.GetVertexCount(); ++v)
        scan.GetVertex(v) = mesh(scan.GetVertex(v));
    if (turned)
        scan = ScanAverage::TurnTriangles(scan, [](int) { return true; });
    if (openBelow > -INFINITY)
        scan = ScanAverage::OpenBelow(scan, openBelow);
    CLandmarkData data;
    bool newer = false;
    ASSERT_TRUE(source->ReadLandmarks(data, newer));
    for (int p = 0; p < data.GetNumberOfPoints(); ++p)
    {
        CLandmarkPoint point = data.GetPoint(p);
        point.position = landmarks(point.position);
        point.rayOrigin = landmarks(point.rayOrigin);
        data.SetPointRecord(p, point);
    }
    ASSERT_TRUE(copy->SaveMesh(scan));
    ASSERT_TRUE(copy->WriteLandmarks(data));
}

// The atlas as it is and the moved scan changed as given, copied into folder.
void CopyPair(const std::string& folder, const Move& mesh, const Move& landmarks, bool turned = false,
              float openBelow = -INFINITY)
{
    const Move same = [](const Point& p) { return p; };
    CopyScan(kAtlas, folder, same, same);
    CopyScan(kMoved, folder, mesh, landmarks, turned, openBelow);
}

// The heights of the moved scan's surface landmark points, lowest first.
std::vector<float> MovedLandmarkHeights()
{
    std::unique_ptr<CMeshBlend::CMeshName> source(CMeshBlend::CMeshName::Create(kScans, kMoved));
    CLandmarkData data;
    bool newer = false;
    EXPECT_TRUE(source->ReadLandmarks(data, newer));
    std::vector<float> heights;
    for (const Point& p : PresentSurfacePoints(data))
        heights.push_back(p.y);
    std::sort(heights.begin(), heights.end());
    return heights;
}

// The species average's alignment of the scans in folder (the atlas first) without its checks, then the
// checks. aligned receives the aligned meshes; before, when given, changes them before they are checked.
struct CFitRun
{
    std::vector<CMeshBlend::CMeshData> specimens;
    CLandmarkPointSets sets;
    std::vector<CMesh> aligned;
    std::string words;

    bool Check(const CMeshBlend::CMeshList& list, const std::function<void(CFitRun&)>& before = {})
    {
        const ReportFunction report = [this](const std::string& text) { words += text + "\n"; };
        EXPECT_TRUE(LoadSpecimens(list, specimens, CProgressManager(), false, report)) << words;
        EXPECT_TRUE(ComputeAtlasLandmarkPoints(specimens, sets, CProgressManager(), false, nullptr, nullptr,
                                               false, nullptr, false, report))
            << words;
        const std::vector<float> weights(specimens.size(), 1.0f / static_cast<float>(specimens.size()));
        CSimplePointSet optimum;
        EXPECT_TRUE(AlignPointSets(specimens, weights, sets, aligned, optimum, CProgressManager(), nullptr,
                                   nullptr, false, 0, CAlignmentOptions()))
            << words;
        if (before)
            before(*this);
        return CheckSpecimenFits(specimens, sets, aligned, "average", 2, CProgressManager(), report);
    }

    bool CheckFolder(const std::string& folder, const std::vector<std::string>& names,
                     const std::function<void(CFitRun&)>& before = {})
    {
        CMeshBlend::CMeshList list;
        for (const std::string& name : names)
            list.Add(CMeshBlend::CMeshName::Create(folder, name));
        return Check(list, before);
    }
};

// The distances of points from the mesh's surface, in increasing order.
std::vector<double> SortedDistances(const CMesh& mesh, const std::vector<Point>& points)
{
    const SampledHausdorff::CTriangleGrid grid(mesh);
    std::vector<double> distances;
    for (const Point& p : points)
        distances.push_back(grid.Distance({p.x, p.y, p.z}));
    std::sort(distances.begin(), distances.end());
    return distances;
}

// The figure the words give after "half of them ".
double HalfOfThemFigure(const std::string& words)
{
    const std::size_t at = words.find("half of them ");
    return at == std::string::npos ? -1 : std::stod(words.substr(at + 13));
}

} // namespace

// Six points in no plane, turned and moved: a rigid copy fits, its mirror image fits only mirrored, a flat
// set fits as well either way, and a little noise makes no mirror; sizes are compared first, so a copy
// of another size (a juvenile, other units) fits and its mirror image is one.
TEST(MeasureMirrorFitTest, OnlyASetThatFitsFarBetterMirroredIsAMirrorImage)
{
    const std::vector<Point> solid = {{0, 0, 0}, {1, 0, 0},    {0, 2, 0},
                                      {0, 0, 3}, {1, 1, 0.5f}, {-0.5f, 0.3f, 1}};
    const std::vector<Point> flat = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {2, 3, 0}, {1, 1, 0}, {-0.5f, 0.3f, 0}};
    const Move turn = [](const Point& p)
    { return Point(0.6f * p.x - 0.8f * p.y + 5, 0.8f * p.x + 0.6f * p.y - 2, p.z + 1); };
    const Move noise = [](const Point& p) { return Point(p.x + 0.01f * std::sin(7 * p.y), p.y, p.z); };
    const struct
    {
        const char* name;
        const std::vector<Point>& points;
        Move change;
        bool mirror;
    } cases[] = {
        {"turned copy", solid, turn, false},
        {"mirror image", solid, [&](const Point& p) { return turn(Mirror(p)); }, true},
        {"flat mirror image", flat, [&](const Point& p) { return turn(Mirror(p)); }, false},
        {"noisy copy", solid, [&](const Point& p) { return turn(noise(p)); }, false},
        {"copy at 0.7 of the size", solid, [&](const Point& p) { return turn(Scaled(p, 0.7f)); }, false},
        {"copy in other units", solid, [&](const Point& p) { return turn(Scaled(p, 1000)); }, false},
        {"mirror image at 0.85 of the size", solid,
         [&](const Point& p) { return turn(Scaled(Mirror(p), 0.85f)); }, true},
        {"mirror image at 0.7 of the size", solid,
         [&](const Point& p) { return turn(Scaled(Mirror(p), 0.7f)); }, true},
        {"mirror image in other units", solid, [&](const Point& p) { return turn(Scaled(Mirror(p), 1000)); },
         true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSimplePointSet atlas, specimen;
        for (const Point& p : c.points)
        {
            atlas.AddPoint(p, false, 0);
            specimen.AddPoint(c.change(p), false, 0);
        }
        specimen.AddPoint(Point(100, 100, 100), true, 0); // missing: left out of the fit
        const CMirrorFit fit = MeasureMirrorFit(specimen, atlas);
        EXPECT_EQ(6, fit.pairs);
        EXPECT_EQ(c.mirror, fit.IsMirrorImage()) << fit.direct << " / " << fit.mirrored;
        EXPECT_LT(std::min(fit.direct, fit.mirrored), 0.02f);
    }
}

// The pair as scanned passes; its moved scan mirrored (x to -x, landmarks with it, triangles facing out) is
// named as a mirror image; with its surface 0.6 units away from its landmarks it is named with the median
// distance of its landmarks from its surface, as the test measures it.
TEST(CheckSpecimenFitsTest, AMirrorImageAndAFarSurfaceAreNamedTheScanPairPasses)
{
    const Move same = [](const Point& p) { return p; };
    const Move away = [](const Point& p) { return Point(p.x + 0.6f, p.y, p.z); };
    const Move inMillimetres = [](const Point& p) { return Scaled(Mirror(p), 1000); };
    const struct
    {
        const char* name;
        Move mesh, landmarks;
        bool turned;
        const char* words; // empty: passes
    } cases[] = {{"as scanned", same, same, false, ""},
                 {"mirrored", Mirror, Mirror, true,
                  "\"lapin_déplacé.ply\" is a mirror image of the atlas \"lapin_atlas_été.ply\""},
                 // In millimetres: the words say the size its landmarks had, not the normalised one.
                 {"mirrored in millimetres", inMillimetres, inMillimetres, true,
                  " when mirrored (x to -x) (its landmarks brought to the atlas's size first: they spread "
                  "1e+03 times as far)."},
                 // Its landmarks left as they were: named for them, never as a mirror image.
                 {"mirrored without its landmarks", Mirror, same, true,
                  " of them lie on it: the scan was mirrored without its landmarks, or they without it."},
                 {"surface away", away, same, false,
                  "The landmarks of \"lapin_déplacé.ply\" lie off its scan: 18 of its 18 "}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder temp;
        const std::string folder = temp.File("");
        CopyPair(folder, c.mesh, c.landmarks, c.turned);
        CFitRun run;
        const bool fits = run.CheckFolder(folder, {kAtlas, kMoved});
        EXPECT_EQ(std::string(c.words).empty(), fits) << run.words;
        EXPECT_NE(std::string::npos, run.words.find(c.words)) << run.words;
        if (std::string(c.name) != "mirrored" && std::string(c.name) != "mirrored in millimetres")
        {
            EXPECT_EQ(std::string::npos, run.words.find("mirror image")) << run.words;
        }
        if (run.words.find("lie off its scan") == std::string::npos)
            continue;
        const CMeshBlend::CMeshData& moved = run.specimens[1];
        const std::vector<double> distances =
            SortedDistances(moved.GetMesh(), PresentSurfacePoints(moved.GetLandmarks()));
        const double own = distances[(distances.size() - 1) / 2];
        EXPECT_GT(own, 0.3);
        EXPECT_NEAR(own, HalfOfThemFigure(run.words), 0.001 * own) << run.words;
    }
}

// Decimated copies of the repository's bunny, moved and turned, paired with it through five points on its
// extremes, pass; the same aligned surface moved by a fifth of the atlas's size after the fit is named as
// not meeting the atlas's, with the share of its points that the test finds that far.
TEST(CheckSpecimenFitsTest, DecimatedScansPassAnAlignedSurfaceThatMissesTheAtlasIsNamed)
{
    const CMesh bunny = ScanAverage::LoadBunny();
    std::vector<Point> points(5, bunny.GetVertex(0));
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
    {
        const Point& p = bunny.GetVertex(v);
        const bool further[5] = {p.x<points[0].x, p.x> points[1].x, p.y > points[2].y,
                                 p.z<points[3].z, p.z> points[4].z};
        for (int k = 0; k < 5; ++k)
            if (further[k])
                points[k] = p;
    }
    std::vector<CMeshBlend::CMeshData> specimens(3);
    const int kept[] = {0, 2600, 1200};
    const Move motions[] = {[](const Point& p) { return p; },
                            [](const Point& p) { return Point(p.z + 3, p.y - 1, -p.x + 2); },
                            [](const Point& p) { return Point(p.x * 2 - 2, -p.y * 2 + 4, -p.z * 2 + 1); }};
    StreamTest::TempFolder temp;
    const std::string folder = temp.File("");
    CMeshBlend::CMeshList list;
    for (int k = 0; k < 3; ++k)
    {
        CMesh mesh = bunny;
        if (kept[k] > 0)
            mesh.DecimateFrom(bunny, kept[k], CProgressManager());
        const std::string name = k == 0 ? "atlas.ply" : "s" + std::to_string(k) + ".ply";
        AtlasScene::MakeScanSpecimen(specimens[static_cast<std::size_t>(k)], name, mesh, points, motions[k]);
        if (k > 0)
            AtlasScene::MirrorPairs(specimens[static_cast<std::size_t>(k)].GetLandmarks(),
                                    specimens[0].GetLandmarks());
    }
    for (CMeshBlend::CMeshData& specimen : specimens)
    {
        std::unique_ptr<CMeshBlend::CMeshName> file(
            CMeshBlend::CMeshName::Create(folder, specimen.GetLandmarks().GetModelName()));
        ASSERT_TRUE(file->SaveMesh(specimen.GetMesh()));
        ASSERT_TRUE(file->WriteLandmarks(specimen.GetLandmarks()));
        list.Add(CMeshBlend::CMeshName::Create(folder, specimen.GetLandmarks().GetModelName()));
    }
    CFitRun passes;
    EXPECT_TRUE(passes.Check(list)) << passes.words;
    double own = 0; // percent of the moved surface's vertices far from the atlas's
    CFitRun misses;
    EXPECT_FALSE(misses.Check(
        list,
        [&](CFitRun& run)
        {
            Point low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
            for (int v = 0; v < run.aligned[0].GetVertexCount(); ++v)
                for (int k = 0; k < 3; ++k)
                    low[k] = std::min(low[k], run.aligned[0].GetVertex(v)[k]),
                    high[k] = std::max(high[k], run.aligned[0].GetVertex(v)[k]);
            CMesh& moved = run.aligned[2];
            std::vector<Point> vertices;
            for (int v = 0; v < moved.GetVertexCount(); ++v)
            {
                moved.GetVertex(v).y += 0.3f * (high.y - low.y);
                vertices.push_back(moved.GetVertex(v));
            }
            const std::vector<double> distances = SortedDistances(run.aligned[0], vertices);
            const double tolerance = 0.05 * (high - low).Length();
            own = 100.0 *
                  static_cast<double>(std::distance(
                      std::lower_bound(distances.begin(), distances.end(), tolerance), distances.end())) /
                  static_cast<double>(distances.size());
        }));
    EXPECT_NE(std::string::npos,
              misses.words.find("the surface of \"s2.ply\" does not meet that of the atlas \"atlas.ply\""))
        << misses.words;
    EXPECT_EQ(std::string::npos, misses.words.find("\"s1.ply\"")) << misses.words;
    // The share of its points that lie beyond a twentieth of the atlas's size, as said and as measured here.
    const std::size_t said = misses.words.find(" points spread over it");
    ASSERT_NE(std::string::npos, said) << misses.words;
    const std::size_t of = misses.words.rfind(" of ", said);
    const std::size_t start = misses.words.rfind(": ", of) + 2;
    const double share = 100.0 * std::stod(misses.words.substr(start, of - start)) /
                         std::stod(misses.words.substr(of + 4, said - of - 4));
    EXPECT_GT(own, 50);
    EXPECT_NEAR(own, share, 10) << misses.words;
}

// Through the species average: the mirrored scan and the scan away from its landmarks fail the run at its
// first step, by name, and no average is written. A scan cut away between the 14th and 15th of its 18
// landmarks' heights is named for its cut (where its landmarks lie, it holds no surface), with the count of
// the points cut away, not asked about units; its landmarks in millimetres on the scan in metres still are.
// A scan turned to face outward is not said to be turned by a run that refuses it.
TEST(SpeciesAverageFitTest, APoorFitFailsTheAverageAtTheAlignmentByName)
{
    const Move away = [](const Point& p) { return Point(p.x + 0.6f, p.y, p.z); };
    const Move same = [](const Point& p) { return p; };
    const Move inMillimetres = [](const Point& p) { return Scaled(p, 1000); };
    const std::vector<float> heights = MovedLandmarkHeights();
    const std::size_t below = heights.size() * 4 / 5;
    const float cut = (heights[below - 1] + heights[below]) / 2;
    // The points the cut takes away, as the words count them.
    const std::string cutAwayCount =
        std::to_string(below) + " of its " + std::to_string(heights.size()) + " landmark points lie ";
    const char* const units = "Were they placed in other units or on another scan?";
    const char* const cutAway = "The scan was cut away there: each of them lies beyond its open rim";
    const struct
    {
        const char* name;
        Move mesh, landmarks;
        const char* words;
        bool insideOut = false;
        float openBelow = -INFINITY;
        const char* notSaid = "";
        const char* alsoSaid = "";
    } cases[] = {
        {"mirrored", Mirror, Mirror, "\"lapin_déplacé.ply\" is a mirror image of the atlas"},
        {"surface away", away, same, units, false, -INFINITY, cutAway},
        {"surface away, inside out", away, same, "The landmarks of \"lapin_déplacé.ply\" lie off its scan",
         true},
        {"cut through its landmarks", same, same, cutAway, false, cut, units, cutAwayCount.c_str()},
        {"cut through its landmarks, in millimetres", same, inMillimetres, units, false, cut, cutAway}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamTest::TempFolder temp;
        const std::string folder = temp.File("");
        CopyPair(folder, c.mesh, c.landmarks, c.insideOut, c.openBelow);
        CMeshBlend::CMeshList list;
        list.Add(CMeshBlend::CMeshName::Create(folder, kAtlas));
        list.Add(CMeshBlend::CMeshName::Create(folder, kMoved));
        CSpeciesAverageInput input;
        input.specimens = &list;
        input.folder = folder;
        input.resolution = 50;
        input.plyPath = folder + "average.ply";
        CAlignmentOptions options;
        std::string words;
        options.report = [&](const std::string& text) { words += text; };
        CMesh average;
        std::string written;
        EXPECT_EQ(
            CSpeciesAverageResult::Failed,
            ComputeSpeciesAverage(input, CProgressManager(), CProgressManager(), average, written, options));
        EXPECT_EQ(0u, words.find("The species average failed at step 1 of 5 (aligning the specimens by their "
                                 "landmarks): "))
            << words;
        EXPECT_NE(std::string::npos, words.find(c.words)) << words;
        if (*c.notSaid)
        {
            EXPECT_EQ(std::string::npos, words.find(c.notSaid)) << words;
        }
        EXPECT_NE(std::string::npos, words.find(c.alsoSaid)) << words;
        EXPECT_NE(std::string::npos, words.find(" and average again.")) << words;
        // A refused run made nothing of the scans it turned: it does not say they now face outward.
        EXPECT_EQ(std::string::npos, words.find("was turned")) << words;
        EXPECT_FALSE(std::filesystem::exists(input.plyPath));
    }
}
