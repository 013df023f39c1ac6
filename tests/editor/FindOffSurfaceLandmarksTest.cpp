// The export's check for landmarks off their specimen's surface: a plate 0.2 units wide with three points
// 1.5 units off it, the bunny scan with landmarks on its vertices and three pulled away from it, and the
// question and summary of an export of such a specimen through the program's export run.
#include "editor/FindOffSurfaceLandmarks.h"

#include "editor/BumpyPlate.h"
#include "editor/CSemiLandmarkCache.h"
#include "editor/ComputeSemiLandmarks.h"

#include "morphometrics/ExportPointExtraction.h"
#include "project/CExportParameters.h"
#include "project/CImportQuestions.h"
#include "project/CMeshData.h"
#include "project/CModelDatabase.h"
#include "project/FormatExportSummary.h"
#include "project/ReadItemLandmarks.h"
#include "project/RunExport.h"
#include "landmarks/CLandmarkData.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/ComputePrincipalAxes.h"
#include "toolbox/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{

using Point = Toolbox::CPoint<float>;

// A flat square 0.2 units wide in the plane z = 0, two triangles.
const std::string kPlatePly = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
                              "property float z\nelement face 2\nproperty list uchar int vertex_indices\n"
                              "end_header\n0 0 0\n0.2 0 0\n0.2 0.2 0\n0 0.2 0\n3 0 1 2\n3 0 2 3\n";

// The plate's landmarks: two on it, three 1.5 units above it.
const std::vector<Point> kPlatePoints{
    {0.05f, 0.05f, 0}, {0.15f, 0.1f, 0}, {0.1f, 0.1f, 1.5f}, {0.05f, 0.15f, 1.5f}, {0.15f, 0.05f, 1.5f}};

CMesh ReadPly(const std::string& text)
{
    Toolbox::CMemoryFile file;
    file.Assign(text.data(), text.size());
    CMesh mesh;
    std::string error;
    EXPECT_TRUE(CPlyFile::ReadMesh(file, mesh, false, CProgressManager(), error)) << error;
    return mesh;
}

// One single point per position.
CLandmarkData SinglePoints(const std::vector<Point>& positions)
{
    CLandmarkData data;
    for (const Point& position : positions)
    {
        CLandmarkPoint point;
        point.position = position;
        data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    }
    return data;
}

// A curve through each three positions.
CLandmarkData Curves(const std::vector<Point>& positions)
{
    CLandmarkData data;
    std::vector<int> points;
    for (const Point& position : positions)
    {
        CLandmarkPoint point;
        point.position = position;
        points.push_back(data.FindOrAddPoint(point, -1));
    }
    for (std::size_t k = 0; k + 2 < points.size(); k += 3)
        data.AddCurve(points[k], points[k + 1], points[k + 2]);
    return data;
}

// The specimen as the loaders leave it (its principal frame computed), counted.
int Count(const CMesh& mesh, const CLandmarkData& landmarks)
{
    CMeshBlend::CMeshData specimen;
    specimen.GetMesh() = mesh;
    specimen.GetLandmarks() = landmarks;
    ComputePrincipalAxes(mesh.GetVertices(), specimen.centre, specimen.axes[0], specimen.axes[1],
                         specimen.axes[2], specimen.extents);
    return CountOffSurfacePoints(specimen);
}

} // namespace

TEST(FindOffSurfaceLandmarksTest, PointsOffAPlateAndOffTheBunnyScanAreCounted)
{
    const CMesh plate = ReadPly(kPlatePly);
    EXPECT_EQ(3, Count(plate, SinglePoints(kPlatePoints)));
    EXPECT_EQ(0, Count(plate, SinglePoints({{0.1f, 0.1f, 0.001f}}))) << "within a fortieth of the extents";
    EXPECT_EQ(0, Count(CMesh(), SinglePoints(kPlatePoints))) << "no surface, nothing to measure";

    // Landmarks on five vertices of the scan lie on it; three pulled a quarter of its width beyond its
    // side lie off it, as single points and as a curve's control points alike.
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    float minX = bunny.GetVertex(0).x, maxX = minX;
    for (const Point& v : bunny.GetVertices())
    {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
    }
    std::vector<Point> points;
    for (int v : {0, 300, 700, 1100, 1500, 1800})
        points.push_back(bunny.GetVertex(v));
    EXPECT_EQ(0, Count(bunny, SinglePoints(points)));
    EXPECT_EQ(0, Count(bunny, Curves(points)));
    for (int k : {1, 2, 4})
        points[static_cast<std::size_t>(k)].x = maxX + (maxX - minX) / 4;
    EXPECT_EQ(3, Count(bunny, SinglePoints(points)));
    EXPECT_EQ(3, Count(bunny, Curves(points)));
}

// A project of the atlas "atlas" (the plate, its landmarks on it) and "lifted" (the plate with three of
// its five landmarks 1.5 units off), paired point for point: the export asks before it writes, naming the
// specimen and how many points; No writes nothing, Yes writes and the summary lists them.
TEST(FindOffSurfaceLandmarksTest, ExportAsksAboutPointsOffTheSurfaceAndListsThem)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("plates.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("plates", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    std::vector<Point> onPlate = kPlatePoints;
    for (Point& point : onPlate)
        point.z = 0;
    CLandmarkData atlas = SinglePoints(onPlate);
    CLandmarkData lifted = SinglePoints(kPlatePoints);
    atlas.SetModelName("atlas");
    lifted.SetModelName("lifted");
    atlas.SelectCorrespondence("lifted");
    lifted.SelectCorrespondence("atlas");
    for (int i = 0; i < 5; ++i)
    {
        atlas.GetActiveCorrespondence()->SetSinglePointPair(i, i);
        lifted.GetActiveCorrespondence()->SetSinglePointPair(i, i);
    }
    std::map<std::string, int> ids;
    for (const auto& [name, landmarks] : {std::pair{"atlas", &atlas}, std::pair{"lifted", &lifted}})
    {
        Toolbox::CMemoryFile mesh, stream;
        mesh.WriteCharArray(kPlatePly.data(), static_cast<unsigned>(kPlatePly.size()));
        ASSERT_TRUE(landmarks->Write(stream));
        CImportQuestions questions;
        ASSERT_TRUE(database.ImportModel(mesh, stream, name, ".ply", 0, questions, ids[name]));
    }
    std::vector<std::pair<int, int>> found;
    EXPECT_TRUE(FindOffSurfaceSpecimens(database, {ids["atlas"], ids["lifted"]}, CProgressManager(), found));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{ids["lifted"], 3}}), found);

    CProgressManager progress;
    for (const bool yes : {false, true})
    {
        SCOPED_TRACE(yes ? "Yes" : "No");
        const std::string out = folder.File(yes ? "yes" : "no");
        std::filesystem::create_directories(out);
        CExportParameters p;
        p.database = &database;
        p.folder = out + "/";
        p.ntsysFileName = "plates.dta";
        p.atlasId = ids["atlas"];
        p.jobs = {{CExportParameters::kNtsys, ids["atlas"]}, {CExportParameters::kNtsys, ids["lifted"]}};
        std::vector<std::string> messages, questions;
        p.questions.report = [&](const std::string& text) { messages.push_back(text); };
        p.ask = [&](const std::string& text)
        {
            questions.push_back(text);
            return yes;
        };
        p.findOffSurface = [&](const std::vector<int>& items, std::vector<std::pair<int, int>>& far)
        { return FindOffSurfaceSpecimens(database, items, progress, far); };
        p.extractPoints = MakeExportPointExtraction(nullptr, true, progress, false, p.questions.report);
        EXPECT_EQ(yes, RunExport(p)) << testing::PrintToString(messages);
        ASSERT_EQ(1u, questions.size()) << testing::PrintToString(questions);
        EXPECT_NE(std::string::npos, questions[0].find("\tlifted: 3 points")) << questions[0];
        EXPECT_EQ(std::string::npos, questions[0].find("atlas:")) << questions[0];
        EXPECT_EQ(yes, std::filesystem::exists(out + "/plates.dta"));
        const std::string summary = FormatExportSummary(p);
        if (yes)
        {
            EXPECT_NE(std::string::npos, summary.find("Landmarks too far from their surface, written as they "
                                                      "are:\r\n\tlifted: 3 points"))
                << summary;
        }
        else
        {
            EXPECT_EQ("No file was written.", summary);
        }
    }
}

// The check measures what it finds: each far point's nearest surface point and distance, in the order of
// the points, and nothing for the points near.
TEST(FindOffSurfaceLandmarksTest, FarPointsAreMeasured)
{
    const CMesh plate = ReadPly(kPlatePly);
    const std::vector<COffSurfacePoint> far = FindOffSurfacePoints(
        plate, {{0.05f, 0.05f, 0}, {0.1f, 0.1f, 1.5f}, {0.5f, 0.1f, 0}, {0.1f, 0.1f, 0.001f}}, 0.01f, true);
    ASSERT_EQ(2u, far.size());
    EXPECT_EQ(1, far[0].index);
    EXPECT_FLOAT_EQ(1.5f, far[0].distance);
    EXPECT_NEAR(0, far[0].nearest.Distance(Point(0.1f, 0.1f, 0)), 1e-6f);
    EXPECT_EQ(2, far[1].index);
    EXPECT_NEAR(0.3f, far[1].distance, 1e-6f) << "beyond the plate's edge x = 0.2";
    EXPECT_EQ(2u, FindOffSurfacePoints(plate, {{0.1f, 0.1f, 1.5f}, {0.5f, 0.1f, 0}}, 0.01f, false).size());
}

// Pane B's report names a single point floating off the surface, as the export's question counts it,
// and not the curve and patch beside it on the surface; a single point on the surface is not named.
TEST(FindOffSurfaceLandmarksTest, ThePaneNamesASinglePointOffTheSurface)
{
    using namespace EditorTestSupport;
    CMeshBlend::CMeshData specimen;
    MakeBumpyPlate(specimen, 41, 10.0f);
    CLandmarkData& set = specimen.GetLandmarks();
    set.AddSinglePoint(AddPointAbove(set, -8, -8));
    CLandmarkPoint floating;
    floating.position = Point(2, 3, PlateHeight(2, 3) + 3.0f);
    floating.normal = Toolbox::CVector<float>(0, 0, 1);
    set.AddSinglePoint(set.FindOrAddPoint(floating, -1));
    AddCurveAbove(set, -8, -4, 6);
    AddPatchAbove(set, 1.1f, -8.1f, 4, 5);
    ASSERT_EQ(1, CountOffSurfacePoints(specimen)) << "the export's count";

    CSemiLandmarkCache cache;
    ASSERT_TRUE(ComputeSemiLandmarks(
        specimen, CSemiLandmarkCache(), false, [] { return false; }, cache));
    cache.CheckConsistency(SemiLandmarkTolerance(specimen), set);
    EXPECT_EQ("\r\nThese primitives have points that project too far to the specimen surface:\r\n"
              "\tSingle point: 2\r\n",
              cache.report);
    // The flagged entry stands where the landmark floats: its disc is drawn there.
    ASSERT_EQ(1u, cache.flaggedEntries.size());
    EXPECT_EQ(floating.position, *cache.surfacePoints.GetPoint(*cache.flaggedEntries.begin()));

    // Reused unchanged, the entry keeps its measure.
    set.ClearModified();
    CSemiLandmarkCache again;
    ASSERT_TRUE(ComputeSemiLandmarks(
        specimen, cache, false, [] { return false; }, again));
    again.CheckConsistency(SemiLandmarkTolerance(specimen), set);
    EXPECT_EQ(cache.report, again.report);
}

// Landmarks imported for a specimen whose mesh lies far from them (a unit cube given coordinates of 45 to
// 137) are noted with how far they lie, by the export's check; landmarks on the cube are not.
TEST(FindOffSurfaceLandmarksTest, AnImportNotesLandmarksFarFromTheMesh)
{
    const std::string cubePly =
        "ply\nformat ascii 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
        "element face 12\nproperty list uchar int vertex_indices\nend_header\n"
        "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
        "3 0 2 1\n3 0 3 2\n3 4 5 6\n3 4 6 7\n3 0 1 5\n3 0 5 4\n3 1 2 6\n3 1 6 5\n3 2 3 7\n3 2 7 6\n"
        "3 3 0 4\n3 3 4 7\n";
    StreamTest::TempFolder folder;
    const std::string path = folder.File("cubes.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("cubes", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    for (const char* name : {"cube", "die"})
    {
        Toolbox::CMemoryFile mesh, landmarks;
        mesh.WriteCharArray(cubePly.data(), static_cast<unsigned>(cubePly.size()));
        ASSERT_TRUE(CLandmarkData().Write(landmarks));
        CImportQuestions questions;
        int id = 0;
        ASSERT_TRUE(database.ImportModel(mesh, landmarks, name, ".ply", 0, questions, id));
    }
    const std::string dta = folder.File("measured.dta");
    {
        std::ofstream file(dta, std::ios::binary);
        file << "1 2L 9 0 Dim=3\ncube\ndie\n"
                "45 45 45\n137 0.5 0.5\n45 0.5 137\n"
                "0.5 0.5 1\n0 0.5 0.5\n1 1 1\n";
    }
    std::vector<std::string> notes, failures;
    CImportQuestions questions;
    questions.note = [&](const std::string& text) { notes.push_back(text); };
    questions.report = [&](const std::string& text) { failures.push_back(text); };
    questions.describeOffSurface = [&](const std::vector<int>& items, const CImportedMesh& held)
    { return DescribeOffSurfaceSpecimens(database, items, held, CProgressManager()); };
    int group = 0;
    ASSERT_TRUE(database.ImportFile(dta, 0, questions, group));
    EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("measured.dta was imported. Please note:")) << notes[0];
    EXPECT_NE(
        std::string::npos,
        notes[0].find("These specimens have landmarks too far from their surface (the export asks about "
                      "them"))
        << notes[0];
    EXPECT_NE(std::string::npos,
              notes[0].find("\n\tcube: 3 points lie 76.2 to 143 from the surface (the panes "
                            "allow less than "))
        << notes[0];
    EXPECT_EQ(std::string::npos, notes[0].find("die")) << notes[0];
    std::vector<std::pair<int, int>> found;
    EXPECT_TRUE(FindOffSurfaceSpecimens(
        database, {database.FindItem("cube", 0, false), database.FindItem("die", 0, false)},
        CProgressManager(), found));
    EXPECT_EQ((std::vector<std::pair<int, int>>{{database.FindItem("cube", 0, false), 3}}), found)
        << "the export counts the same points";
}

namespace
{
// Progress that records each step and answers go (false: the user pressed Cancel).
struct CRecordedProgress
{
    std::vector<std::pair<int, int>> steps;
    bool go = true;
    CProgressManager manager;

    CRecordedProgress()
    {
        manager.SetProgressCallback(
            [](int step, int total, void* self)
            {
                auto* recorded = static_cast<CRecordedProgress*>(self);
                recorded->steps.emplace_back(step, total);
                return recorded->go;
            },
            this);
    }
};
} // namespace

// The check after an import shows progress model by model; Cancel keeps what was imported and skips only
// the far-landmark note. A mesh file imported with its landmark file is checked against the mesh the import
// read (the bunny scan, one landmark on it and one 20 units above it), not loaded from the project again.
TEST(FindOffSurfaceLandmarksTest, TheImportCheckShowsProgressAndCancelSkipsOnlyItsNote)
{
    StreamTest::TempFolder folder;
    const std::string path = folder.File("bunnies.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("bunnies", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    const std::string scan = folder.File("bunny.ply");
    std::filesystem::copy_file(TESSOREL_TEST_DATA_DIR "/bunny.ply", scan);
    const Point on = bunny.GetVertex(0);
    {
        CLandmarkData landmarks = SinglePoints({on, Point(on.x, on.y, on.z + 20.0f)});
        Toolbox::CMemoryFile stream;
        ASSERT_TRUE(landmarks.Write(stream));
        std::ofstream(scan + ".corr", std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.GetBuffer()), stream.Tell());
    }
    CRecordedProgress progress;
    std::vector<std::string> notes;
    std::vector<CImportedMesh> held;
    CImportQuestions questions;
    questions.note = [&](const std::string& text) { notes.push_back(text); };
    questions.mergeAnswer = CImportQuestions::kMerge;
    questions.describeOffSurface = [&](const std::vector<int>& items, const CImportedMesh& mesh)
    {
        held.push_back(mesh);
        return DescribeOffSurfaceSpecimens(database, items, mesh, progress.manager);
    };
    int id = 0;
    ASSERT_TRUE(database.ImportFile(scan, 0, questions, id));
    ASSERT_EQ(1u, held.size());
    EXPECT_EQ(id, held[0].item);
    ASSERT_NE(nullptr, held[0].mesh);
    EXPECT_EQ(bunny.GetVertexCount(), held[0].mesh->GetVertexCount());
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("\n\tbunny: 1 point lies ")) << notes[0];
    EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}), progress.steps);

    // A second specimen "die" and a file with far landmarks for both: the check goes model by model.
    const std::string dta = folder.File("both.dta");
    std::ofstream(dta, std::ios::binary) << "1 2L 3 0 Dim=3\nbunny\ndie\n30 30 30\n40 40 40\n";
    {
        Toolbox::CMemoryFile mesh, landmarks;
        mesh.WriteCharArray(kPlatePly.data(), static_cast<unsigned>(kPlatePly.size()));
        ASSERT_TRUE(CLandmarkData().Write(landmarks));
        int die = 0;
        ASSERT_TRUE(database.ImportModel(mesh, landmarks, "die", ".ply", 0, questions, die));
    }
    for (const bool go : {false, true})
    {
        SCOPED_TRACE(go ? "checked" : "cancelled");
        notes.clear();
        progress.steps.clear();
        progress.go = go;
        int group = 0;
        ASSERT_TRUE(database.ImportFile(dta, 0, questions, group));
        // What was imported stays: each specimen holds its new landmark (the bunny after its two).
        for (const auto& [name, count] : {std::pair{"bunny", 3}, std::pair{"die", 1}})
        {
            CLandmarkData stored;
            ASSERT_TRUE(ReadItemLandmarks(database, database.FindItem(name, 0, false), stored));
            EXPECT_EQ(count, stored.GetNumberOfSinglePoints()) << name;
        }
        const std::string note = notes.empty() ? std::string() : notes[0];
        EXPECT_EQ(go, note.find("too far from their surface") != std::string::npos) << note;
        if (go)
        {
            EXPECT_NE(std::string::npos, note.find("\n\tbunny: 2 points lie ")) << note;
            EXPECT_NE(std::string::npos, note.find("\n\tdie: 1 point lies ")) << note;
            EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}), progress.steps);
        }
        else
        {
            EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 2}}), progress.steps);
        }
    }
}

// Landmarks imported with a scan cut open at its base (the bunny scan without its triangles below y = 2;
// two landmarks on vertices of the part cut away, one on the kept surface): the note says they lie beyond
// the scan's open rim, where it was cut away, and asks nothing about units. One landmark 20 units above the
// same scan keeps the question about units: not every far landmark lies at the cut.
TEST(FindOffSurfaceLandmarksTest, AnImportNotesLandmarksWhereTheScanWasCutAway)
{
    CMesh bunny;
    std::string error;
    ASSERT_TRUE(CPlyFile().Load(TESSOREL_TEST_DATA_DIR "/bunny.ply", bunny, CProgressManager(), error))
        << error;
    std::vector<int> kept;
    for (int t = 0; t < bunny.GetTriangleCount(); ++t)
    {
        const TRI& tri = bunny.GetTriangle(t);
        if (std::max({bunny.GetVertex(tri.GetVertex(0)).y, bunny.GetVertex(tri.GetVertex(1)).y,
                      bunny.GetVertex(tri.GetVertex(2)).y}) >= 2.0f)
            kept.push_back(t);
    }
    CMesh cut;
    cut.Allocate(bunny.GetVertexCount(), static_cast<int>(kept.size()));
    cut.SetColored(false);
    for (int v = 0; v < bunny.GetVertexCount(); ++v)
        cut.GetVertex(v) = bunny.GetVertex(v);
    for (std::size_t t = 0; t < kept.size(); ++t)
        for (int k = 0; k < 3; ++k)
            cut.GetTriangle(static_cast<int>(t))
                .SetCorner(k, &cut.GetKnot(bunny.GetTriangle(kept[t]).GetVertex(k)));
    std::vector<Point> below; // vertices of the cut-away part, a unit or more under the cut
    for (int v = 0; v < bunny.GetVertexCount() && below.size() < 2; ++v)
        if (bunny.GetVertex(v).y < 1.0f)
            below.push_back(bunny.GetVertex(v));
    ASSERT_EQ(2u, below.size());
    const Point on = bunny.GetVertex(bunny.GetTriangle(kept.front()).GetVertex(0));

    StreamTest::TempFolder folder;
    const std::string path = folder.File("cut.tess");
    ASSERT_TRUE(CModelDatabase::CreateNewFile("cut", path));
    CModelDatabase database;
    ASSERT_TRUE(database.Open(path));
    struct SCase
    {
        const char* name;
        std::vector<Point> landmarks;
        bool cutAway; // said as cut away, else asked about units
    };
    const SCase cases[] = {{"cut", {below[0], below[1], on}, true},
                           {"cut far", {below[0], Point(on.x, on.y + 20.0f, on.z)}, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string scan = folder.File(std::string(c.name) + ".ply");
        ASSERT_TRUE(CPlyFile().Save(scan, cut, CProgressManager(), error)) << error;
        {
            Toolbox::CMemoryFile stream;
            ASSERT_TRUE(SinglePoints(c.landmarks).Write(stream));
            std::ofstream(scan + ".corr", std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.GetBuffer()), stream.Tell());
        }
        std::vector<std::string> notes;
        CImportQuestions questions;
        questions.note = [&](const std::string& text) { notes.push_back(text); };
        questions.describeOffSurface = [&](const std::vector<int>& items, const CImportedMesh& mesh)
        { return DescribeOffSurfaceSpecimens(database, items, mesh, CProgressManager()); };
        int id = 0;
        ASSERT_TRUE(database.ImportFile(scan, 0, questions, id));
        ASSERT_EQ(1u, notes.size());
        const std::string& note = notes[0];
        EXPECT_EQ(c.cutAway,
                  note.find("\n\tcut: 2 points lie beyond its open rim, up to ") != std::string::npos)
            << note;
        EXPECT_EQ(c.cutAway, note.find("from it (point 1 and point 2)") != std::string::npos) << note;
        EXPECT_EQ(c.cutAway, note.find("other units") == std::string::npos) << note;
    }
}
