// The built TessorelTransfer module, copied into a Plugins folder, loaded by the program's loader and
// called through its exports with a recording host.

#include "RecordingApp.h"
#include "TransferTestSurface.h"

#include "pluginhost/CPluginLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

namespace fs = std::filesystem;
using namespace TessorelPlugin;

// Loads the module once for the whole suite and gives each test its own output folder through
// TESSOREL_TRANSFER_DIR. The tests read names and operation records through s_library, and reach
// the other exports by name through s_handle.
class TessorelTransferPluginTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // finished name is read back from the same string.
        std::string pattern = (fs::temp_directory_path() / "tessorel-transfer-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        s_root = new fs::path(pattern);
        fs::create_directory(*s_root / "Plugins");
        const fs::path copy = *s_root / "Plugins" / "TessorelTransfer.so";
        fs::copy_file(TESSOREL_TRANSFER_PLUGIN, copy);
        s_library = new CPluginLibrary();
        ASSERT_TRUE(s_library->Load(copy.string(), "TessorelTransfer.so", false));
        // The loader binds nothing it does not call yet; the invoke exports are reached directly.
        s_handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, s_handle);
    }

    static void TearDownTestSuite()
    {
        // dlopen counts references, so this gives back only the one taken in SetUpTestSuite.
        if (s_handle != nullptr)
            dlclose(s_handle);
        delete s_library;
        // With an error code remove_all does not throw, so a leftover folder cannot fail the
        // suite.
        std::error_code ignored;
        fs::remove_all(*s_root, ignored);
        delete s_root;
    }

    void SetUp() override
    {
        // The folder is named after the running test, so files of one test cannot satisfy the
        // checks of another. It is not created here: the operations that write files have to make
        // it themselves.
        m_output =
            *s_root / ("out-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        setenv("TESSOREL_TRANSFER_DIR", m_output.c_str(), 1);
    }

    void TearDown() override { unsetenv("TESSOREL_TRANSFER_DIR"); }

    // The cast checks nothing, so Function must be the exact signature of the named export. An
    // unknown name comes back as a null pointer.
    template <typename Function> static Function Export(const char* name)
    {
        return reinterpret_cast<Function>(dlsym(s_handle, name));
    }

    static bool Invoke1(int operation, Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
    {
        return Export<InvokeOperationType1Function>("InvokeOperationType1")(operation, sets, app);
    }
    static bool Invoke2(int operation, Vector<MESH>* meshes, ITessorelApp* app)
    {
        return Export<InvokeOperationType2Function>("InvokeOperationType2")(operation, meshes, app);
    }

    // These are static because SetUpTestSuite runs before the first fixture object exists, and
    // gtest makes a new object for each test.
    static fs::path* s_root;
    static CPluginLibrary* s_library;
    static void* s_handle;
    fs::path m_output;
};

fs::path* TessorelTransferPluginTest::s_root = nullptr;
CPluginLibrary* TessorelTransferPluginTest::s_library = nullptr;
void* TessorelTransferPluginTest::s_handle = nullptr;

// Two sets of one point each unless told otherwise.
void MakeSets(Vector<LANDMARKPOINTS>& sets, const std::vector<std::vector<POINT>>& points)
{
    // An empty inner list gives a set with no points, which still counts as a set.
    sets.Resize(static_cast<int>(points.size()));
    for (std::size_t s = 0; s < points.size(); ++s)
        sets.data[s].points.Assign(points[s].data(), static_cast<int>(points[s].size()));
}

POINT Point(float x, float y, float z, bool missing = false)
{
    POINT p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.missing = missing ? 1 : 0;
    return p;
}

void MakeMeshes(Vector<MESH>& meshes, int count)
{
    meshes.Resize(count);
    // Each corner lists position, normal and colour. The colour is white, so any recolouring shows
    // up as a channel below 1.
    const MESHPOINT corners[3] = {
        {0, 0, 0, 0, 0, 1, 1, 1, 1}, {1, 0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 1, 1, 1, 1}};
    const TRIANGLE triangle{{0, 1, 2}};
    for (int m = 0; m < count; ++m)
    {
        meshes.data[m].points.Assign(corners, 3);
        meshes.data[m].triangles.Assign(&triangle, 1);
        meshes.data[m].name = String(("mesh" + std::to_string(m)).c_str());
    }
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps line ends as written, so contents can be compared exactly. A file that
    // cannot be opened reads as an empty string, which then fails the comparison.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(TessorelTransferPluginTest, LoadsWithItsElevenOperations)
{
    EXPECT_EQ("", s_library->GetErrorText());
    EXPECT_EQ(258, s_library->GetVersion());
    EXPECT_EQ("TessorelTransfer", s_library->GetDisplayName());
    const std::string& information = s_library->GetInformation();
    // A find result of 0 means that the text begins with this line, not merely that it contains
    // it.
    EXPECT_EQ(0u, information.find("Example plugin for Tessorel.\r\n\r\n"));
    EXPECT_NE(std::string::npos, information.find("Tessorel project"));
    EXPECT_NE("\n", information.substr(information.size() - 1));
    // The opening sentence brings two newlines and the break between the notice lines a third, so
    // 3 - 1 gives the two lines. This relies on the text not ending in a newline, as checked just
    // above.
    EXPECT_EQ(2, std::count(information.begin(), information.end(), '\n') - 1) << "two notice lines";

    // The type field counts from 0, so an operation whose name says type 3 is stored with 2. Only
    // the type 2 operations set meshesOnly.
    struct Row
    {
        const char* name;
        int type;
        int meshesOnly;
    };
    // The position of a row is the operation number passed to the invoke exports: 0 to 2 are type
    // 1, 3 to 5 type 2, 6 to 8 type 3, and 9 and 10 type 4.
    const Row rows[] = {
        {"Test message (type 1, landmark points)", 0, 0},
        {"Test load into C (type 1, landmark points)", 0, 0},
        {"Test load into database (type 1, landmark points)", 0, 0},
        {"Test message (type 2, mesh only)", 1, 1},
        {"Test load into C (type 2, mesh only)", 1, 1},
        {"Test load into database (type 2, mesh only)", 1, 1},
        {"Project Template to Target(type 3, landmark points and mesh)", 2, 0},
        {"TPS (type 3, landmark points and mesh)", 2, 0},
        {"Compare 2 bijective meshes (type 3, landmark points and mesh)", 2, 0},
        {"Landmark Transfer (type 4, landmark primitive control points and mesh)", 3, 0},
        {"Landmark Transfer for bijective meshes(type 4, landmark primitive control points and mesh)", 3, 0},
    };
    ASSERT_EQ(11u, s_library->GetOperationCount());
    for (std::size_t i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(i);
        const CPluginOperation* operation = s_library->GetOperation(i);
        ASSERT_NE(nullptr, operation);
        EXPECT_EQ(rows[i].name, s_library->GetOperationName(i));
        EXPECT_EQ(rows[i].type, operation->type);
        EXPECT_EQ(rows[i].meshesOnly, operation->meshesOnly);
        EXPECT_EQ(1, operation->minItems);
        EXPECT_EQ(-1, operation->maxItems);
        EXPECT_EQ(0, operation->allowDuplicates);
    }
}

TEST_F(TessorelTransferPluginTest, OperationInformationResetsAndRefusesOutOfRange)
{
    auto information = Export<GetOperationInformationFunction>("GetOperationInformation");
    EXPECT_FALSE(information(0, nullptr));
    // With eleven operations the valid indices are 0 to 10, so these are the nearest invalid ones
    // on either side.
    for (const int index : {11, -1})
    {
        SCOPED_TRACE(index);
        CPluginOperation record;
        // Each field starts with a value other than its default, so a field that the refused call
        // failed to reset would show.
        record.name = String("old");
        record.minItems = 7;
        record.maxItems = 7;
        record.type = 3;
        record.meshesOnly = 1;
        record.allowDuplicates = 1;
        EXPECT_FALSE(information(index, &record));
        EXPECT_STREQ("Error. No operation.", record.name.GetText());
        EXPECT_EQ(1, record.minItems);
        EXPECT_EQ(-1, record.maxItems);
        EXPECT_EQ(0, record.type);
        EXPECT_EQ(0, record.meshesOnly);
        EXPECT_EQ(0, record.allowDuplicates);
    }
    EXPECT_FALSE(Export<CanOpenItemFunction>("CanOpenItem")());
    EXPECT_FALSE(Export<OpenItemFunction>("OpenItem")());
}

TEST_F(TessorelTransferPluginTest, EachInvokeExportRoutesOnlyItsOwnOperations)
{
    Vector<LANDMARKPOINTS> sets;
    MakeSets(sets, {{Point(1, 2, 3)}});
    Vector<MESH> meshes;
    MakeMeshes(meshes, 1);
    RecordingApp app;
    // Each list holds numbers that belong to the other exports, including direct neighbours of the
    // export's own range. The first two lists also try numbers that belong to no operation.
    for (const int operation : {-1, 3, 6, 9, 11})
        EXPECT_FALSE(Invoke1(operation, &sets, &app)) << operation;
    for (const int operation : {0, 2, 6, 9, 11})
        EXPECT_FALSE(Invoke2(operation, &meshes, &app)) << operation;
    auto invoke3 = Export<InvokeOperationType3Function>("InvokeOperationType3");
    auto invoke4 = Export<InvokeOperationType4Function>("InvokeOperationType4");
    for (const int operation : {0, 3, 9, 10})
        EXPECT_FALSE(invoke3(operation, &meshes, &sets, &app)) << operation;
    for (const int operation : {0, 3, 6, 8})
        EXPECT_FALSE(invoke4(operation, &meshes, &sets, &app)) << operation;
    // One host serves all the refused calls, so a single stray call from any of them fails here.
    // The streamed text is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(app.calls.empty()) << app.calls.front();
}

TEST_F(TessorelTransferPluginTest, TestMessageCountsSetsAndMeshes)
{
    Vector<LANDMARKPOINTS> sets;
    // All three sets are empty, which shows that the message counts sets and not points.
    MakeSets(sets, {{}, {}, {}});
    RecordingApp setsApp;
    EXPECT_TRUE(Invoke1(0, &sets, &setsApp));
    ASSERT_EQ(1u, setsApp.messages.size());
    EXPECT_EQ("Plugin Result:\r\nNumber of landmark sets passed: 3\r\n", setsApp.messages[0]);

    Vector<MESH> meshes;
    MakeMeshes(meshes, 2);
    RecordingApp meshApp;
    EXPECT_TRUE(Invoke2(3, &meshes, &meshApp));
    ASSERT_EQ(1u, meshApp.messages.size());
    EXPECT_EQ("Plugin Result:\r\nNumber of meshes passed: 2\r\n", meshApp.messages[0]);

    // Host vectors are read within their counts: a negative count is an empty vector.
    Vector<MESH> broken;
    MakeMeshes(broken, 1);
    broken.count = -5;
    RecordingApp brokenApp;
    EXPECT_TRUE(Invoke2(3, &broken, &brokenApp));
    // With a count of -5 the line with the number is left out altogether, and only the heading
    // remains.
    EXPECT_EQ("Plugin Result:\r\n", brokenApp.messages.at(0));
    // The real count is put back before the vector goes out of scope, so its cleanup sees the one
    // element it holds.
    broken.count = 1;
}

TEST_F(TessorelTransferPluginTest, LoadIntoPaneCAveragesPresentPointsAndReportsEachStep)
{
    Vector<LANDMARKPOINTS> sets;
    // Point 1 is missing in the second set and absent from the short third set.
    MakeSets(sets,
             {{Point(0, 0, 0), Point(4, 4, 4)}, {Point(2, 4, 6), Point(9, 9, 9, true)}, {Point(1, 2, 3)}});
    RecordingApp app;
    EXPECT_TRUE(Invoke1(1, &sets, &app));
    // Every step reports its text first and its progress second. The result is handed over between
    // 2/3 and 3/3, so a host sees it before the work is reported as done.
    const std::vector<std::string> expected = {"SetStatusText Computing average",
                                               "SetProgress 0/3",
                                               "SetStatusText Changing color",
                                               "SetProgress 1/3",
                                               "SetStatusText Loading into C",
                                               "SetProgress 2/3",
                                               "ShowResult reset",
                                               "SetStatusText Done.",
                                               "SetProgress 3/3"};
    EXPECT_EQ(expected, app.calls);
    ASSERT_EQ(2u, app.resultPoints.size());
    // Point 0 is present in all three sets: x is (0 + 2 + 1) / 3 = 1, y is (0 + 4 + 2) / 3 = 2 and
    // z is (0 + 6 + 3) / 3 = 3.
    EXPECT_FLOAT_EQ(1, app.resultPoints[0].x);
    EXPECT_FLOAT_EQ(2, app.resultPoints[0].y);
    EXPECT_FLOAT_EQ(3, app.resultPoints[0].z);
    // Only the first set has a usable point 1, so its 4 stands alone. Counting the missing 9 as
    // well would give 6.5.
    EXPECT_FLOAT_EQ(4, app.resultPoints[1].x);
    EXPECT_EQ(0, app.resultPoints[1].missing);
    EXPECT_EQ("", app.resultName);
    EXPECT_EQ(0, app.resultMeshPoints) << "no meshes: an empty mesh";
}

TEST_F(TessorelTransferPluginTest, LoadIntoPaneCColoursTheFirstMeshReproducibly)
{
    Vector<MESH> meshes;
    MakeMeshes(meshes, 2);
    // Two runs on the same input must give equal colours, so the random sequence has to start
    // afresh with each call.
    RecordingApp first, second;
    EXPECT_TRUE(Invoke2(4, &meshes, &first));
    EXPECT_TRUE(Invoke2(4, &meshes, &second));
    ASSERT_EQ(3, first.resultMeshPoints);
    EXPECT_EQ(1, first.resultMeshTriangles);
    EXPECT_TRUE(first.resultPoints.empty());
    bool varied = false;
    for (int i = 0; i < 3; ++i)
    {
        const MESHPOINT& a = first.resultMeshVertices[i];
        const MESHPOINT& b = second.resultMeshVertices[i];
        for (const float channel : {a.r, a.g, a.b})
        {
            EXPECT_GE(channel, 0.0f);
            EXPECT_LE(channel, 1.0f);
            // The corners come in white, so one channel clearly below 1 is enough to prove that
            // colours were assigned.
            varied = varied || channel < 0.99f;
        }
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.b, b.b);
        EXPECT_EQ(meshes.data[0].points.data[i].x, a.x);
    }
    EXPECT_TRUE(varied) << "colours come from the 15-bit generator, not saturated";
    EXPECT_EQ(1.0f, meshes.data[0].points.data[0].r) << "the host's mesh is not changed";
}

TEST_F(TessorelTransferPluginTest, CancelAtTheFirstReportCallsNothingElse)
{
    Vector<LANDMARKPOINTS> sets;
    MakeSets(sets, {{Point(1, 1, 1)}});
    for (const int operation : {1, 2})
    {
        RecordingApp app;
        // Reports are counted from 0, so the host cancels at the very first one. Both operations
        // must stop there, before a result is shown or a file written.
        app.cancelAtReport = 0;
        EXPECT_FALSE(Invoke1(operation, &sets, &app));
        const std::vector<std::string> expected = {"SetStatusText Computing average", "SetProgress 0/3"};
        EXPECT_EQ(expected, app.calls) << operation;
    }
    EXPECT_FALSE(fs::exists(m_output / "test.txt"));
}

TEST_F(TessorelTransferPluginTest, LoadIntoDatabaseWritesAndImportsBothFilesByFullPath)
{
    Vector<MESH> meshes;
    MakeMeshes(meshes, 1);
    RecordingApp app;
    EXPECT_TRUE(Invoke2(5, &meshes, &app));
    // The result is added to the project before the two files are imported, and the message
    // follows only after both imports.
    const std::vector<std::string> expected = {"SetStatusText Computing average",
                                               "SetProgress 0/3",
                                               "SetStatusText Changing color",
                                               "SetProgress 1/3",
                                               "SetStatusText Appending to database",
                                               "SetProgress 2/3",
                                               "AddResultToProject Plugin Result",
                                               "ImportFileToProject",
                                               "ImportFileToProject",
                                               "ShowMessage",
                                               "SetStatusText Done.",
                                               "SetProgress 3/3"};
    EXPECT_EQ(expected, app.calls);
    const std::vector<std::string> paths = {(m_output / "Plugin Result.txt").string(),
                                            (m_output / "test.txt").string()};
    EXPECT_EQ(paths, app.importedPaths);
    for (const std::string& path : paths)
        EXPECT_EQ("This is a test file\n", ReadFile(path)) << path;
    // The user is told which files were written and where.
    ASSERT_EQ(1u, app.messages.size());
    // Joining an empty name to a path adds the trailing separator that the message shows after the
    // folder.
    EXPECT_EQ("Plugin Result:\r\nWritten to the folder " + (m_output / "").string() +
                  ":\r\n    Plugin Result.txt\r\n    test.txt\r\n",
              app.messages[0]);
}

TEST_F(TessorelTransferPluginTest, LoadIntoDatabaseStillWritesFilesWhenTheProjectRefuses)
{
    Vector<LANDMARKPOINTS> sets;
    MakeSets(sets, {{Point(1, 1, 1)}});
    RecordingApp app;
    // A refusal by the project is handled differently from a cancel. The imports are skipped and
    // the call answers false, but the files are still written, the user is still told, and
    // progress still runs to 3/3.
    app.addResultAnswer = false;
    EXPECT_FALSE(Invoke1(2, &sets, &app));
    EXPECT_TRUE(app.importedPaths.empty());
    EXPECT_TRUE(fs::exists(m_output / "Plugin Result.txt"));
    EXPECT_TRUE(fs::exists(m_output / "test.txt"));
    ASSERT_EQ(1u, app.messages.size());
    EXPECT_NE(std::string::npos, app.messages[0].find("    Plugin Result.txt\r\n    test.txt\r\n"));
    EXPECT_EQ("SetProgress 3/3", app.calls.back());
}

TEST_F(TessorelTransferPluginTest, LoadIntoDatabaseReportsAFolderThatCannotBeMade)
{
    // A regular file stands where a parent folder would be needed, so creating the folder below it
    // fails whatever rights the test runs with.
    const fs::path blocker = m_output.string() + "-file";
    std::ofstream(blocker) << "a file where the folder should be";
    // This overrides the folder chosen in SetUp. The export has to be called after it, and
    // TearDown clears the variable again.
    setenv("TESSOREL_TRANSFER_DIR", (blocker / "sub").c_str(), 1);
    Vector<MESH> meshes;
    MakeMeshes(meshes, 1);
    RecordingApp app;
    EXPECT_FALSE(Invoke2(5, &meshes, &app));
    ASSERT_EQ(1u, app.messages.size());
    EXPECT_NE(std::string::npos, app.messages[0].find((blocker / "sub").string())) << app.messages[0];
    EXPECT_TRUE(app.importedPaths.empty());
}

} // namespace

// Runs a whole landmark transfer through the exported function. Mesh 0 with its landmarks is the
// template, and the other two meshes are targets whose sets start empty. The unnamed namespace is
// already closed here, but its fixture and helpers stay visible within the same source file.
TEST_F(TessorelTransferPluginTest, LandmarkTransferThroughTheModuleStoresOneSetPerTarget)
{
    const CMesh surface = TransferTestSurface::Build(5, 0, false);
    Vector<MESH> meshes;
    meshes.Resize(3);
    std::vector<MESHPOINT> points;
    // Every point gets the same normal and a white colour, so the shape is carried by the
    // positions and triangles alone.
    for (const auto& p : surface.GetVertices())
        points.push_back({p.x, p.y, p.z, 0, 0, 1, 1, 1, 1});
    std::vector<TRIANGLE> triangles;
    for (int t = 0; t < surface.GetTriangleCount(); ++t)
        triangles.push_back({{surface.GetTriangle(t).GetVertex(0), surface.GetTriangle(t).GetVertex(1),
                              surface.GetTriangle(t).GetVertex(2)}});
    for (int m = 0; m < 3; ++m)
    {
        meshes.data[m].points.Assign(points.data(), static_cast<int>(points.size()));
        meshes.data[m].triangles.Assign(triangles.data(), static_cast<int>(triangles.size()));
        meshes.data[m].name = String(("mesh" + std::to_string(m)).c_str());
    }
    std::vector<POINT> landmarks;
    for (const auto& p : TransferTestSurface::Landmarks(5, 11))
        landmarks.push_back(Point(p.x, p.y, p.z));
    Vector<LANDMARKPOINTS> sets;
    MakeSets(sets, {landmarks, {}, {}});
    // The ids tell the host which set each result belongs to. Only the two targets get one here,
    // and exactly these ids must come back, in this order.
    sets.data[1].itemId = 41;
    sets.data[2].itemId = 42;
    RecordingApp app;
    auto invoke4 = Export<InvokeOperationType4Function>("InvokeOperationType4");
    ASSERT_TRUE(invoke4(10, &meshes, &sets, &app)) << app.messages.at(0);
    EXPECT_EQ(app.storedIds, (std::vector<std::int32_t>{41, 42}));
    ASSERT_EQ(app.storedSets.size(), 2u);
    // The loop below indexes the stored set by landmark, so a wrong size has to end the test here.
    ASSERT_EQ(app.storedSets[1].size(), landmarks.size());
    // Identical meshes: each landmark lands on its own place on the template's surface.
    for (std::size_t k = 0; k < landmarks.size(); ++k)
        EXPECT_LT(std::fabs(app.storedSets[1][k].x - landmarks[k].x) +
                      std::fabs(app.storedSets[1][k].y - landmarks[k].y) +
                      std::fabs(app.storedSets[1][k].z - landmarks[k].z),
                  0.1f)
            << k;
    // The template is not counted as a target, so three meshes give 2 of 2.
    EXPECT_NE(app.messages.at(0).find("2 of 2 targets done"), std::string::npos) << app.messages.at(0);
}
