// A test plug-in of interface version 258 whose operations call the host services; what it saw and what
// the host answered goes into a log that the tests read through TestLog.
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
using namespace TessorelPlugin;

// A row's position is the operation number the invoke exports receive, and they compare it with
// literals: "Throw" is row 4 and InvokeOperationType2 throws on 4. Inserting or moving a row means
// changing those numbers too. Type code 0 leads to InvokeOperationType1, code 1 to
// InvokeOperationType2 and code 3 to InvokeOperationType4.
const TestPlugin::SOperation kOperations[] = {
    {"Report sets", 2, -1, 0, 0},
    {"Add mesh result", 1, -1, 1, 1},
    {"Store points", 1, -1, 3, 0},
    {"Store then fail", 1, -1, 3, 0},
    {"Throw", 1, -1, 1, 1},
    {"Bad records", 1, -1, 1, 1},
    {"Import file", 1, -1, 1, 1},
    {"Wait for cancel", 1, -1, 1, 1},
    {"Echo points", 1, -1, 3, 0},
    {"Store points, refused mesh", 1, -1, 3, 0},
    {"Add result, store points, refused mesh", 1, -1, 3, 0},
};

std::string g_log;

// Ends every entry with a line break, so the tests can tell the entries apart in the one string.
void Log(const std::string& text)
{
    g_log += text + "\n";
}

// Builds a one-triangle mesh whose third corner index is the argument. With three points the valid
// indices are 0 to 2, so the callers' 3 points just past the last one.
MESH MakeTriangle(std::int32_t badIndex)
{
    MESH mesh;
    // Resize comes first because the loop writes straight through data.
    mesh.points.Resize(3);
    const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        mesh.points.data[i] =
            MESHPOINT{corners[i][0], corners[i][1], corners[i][2], 0, 0, 1, 0.5f, 1.2f, -0.1f};
    mesh.triangles.Resize(1);
    mesh.triangles.data[0] = TRIANGLE{{0, 1, badIndex}};
    mesh.name = "Triangle";
    return mesh;
}

// Stores for every set a copy whose point "3" moved by +10 in x, plus points named "0" and "1000".
bool StorePoints(Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    // Turns false at the first refusal and stays false, while the loop goes on to the remaining
    // sets.
    bool allKept = true;
    for (std::int32_t i = 0; i < sets->count; ++i)
    {
        LANDMARKPOINTS copy;
        copy.points.Resize(3);
        const LANDMARKPOINTS& set = sets->data[i];
        // Landmark "3" sits at index 2, so a set needs at least three points to supply it; a
        // shorter set starts from a default POINT. A point at x = 2.5 is stored at x = 12.5.
        POINT moved = set.points.count >= 3 ? set.points.data[2] : POINT();
        moved.x += 10.0f;
        moved.name = "3";
        copy.points.data[0] = moved;
        copy.points.data[1].name = "0";
        copy.points.data[2].name = "1000";
        // The call stands left of && so that it runs for every set; the other way round, one
        // refusal would skip all later sets.
        allKept = app->StoreNamedPointSet(set.itemId, &copy) && allKept;
    }
    Log(std::string("stored ") + (allKept ? "all" : "not all"));
    // A refusal shows only in the log, not in the return value.
    return true;
}
} // namespace

const TestPlugin::SDescription TestPlugin::kDescription = {"Host Services Test",
                                                           "Calls the host services.\r\n", kOperations,
                                                           sizeof(kOperations) / sizeof(kOperations[0])};

// The log of the calls so far; TestClearLog empties it.
TESSOREL_PLUGIN_EXPORT const char* TestLog()
{
    // The pointer refers to the live log, so a caller must copy the text before the next operation
    // or TestClearLog changes it.
    return g_log.c_str();
}

TESSOREL_PLUGIN_EXPORT void TestClearLog()
{
    g_log.clear();
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t operation, Vector<LANDMARKPOINTS>* sets,
                                                 ITessorelApp* app)
{
    // Logs the address of the vector itself as a number, along with its count, so sets must not be
    // null.
    Log("sets " + std::to_string(reinterpret_cast<std::uintptr_t>(sets)) + " count " +
        std::to_string(sets->count));
    for (std::int32_t i = 0; i < sets->count; ++i)
        Log(std::string("set ") + sets->data[i].name.GetText() + " points " +
            std::to_string(sets->data[i].points.count));
    const String status("Working");
    // When SetProgress answers false, SetStatusText is not called, but the calls below still run.
    const bool goOn = app->SetProgress(1, 2) && app->SetStatusText(&status);
    Log(std::string("reserved ") + std::to_string(app->Reserved(7, 8)));
    const String message("Hello from the plug-in");
    app->ShowMessage(&message);
    return operation == 0 && goOn;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t operation, Vector<MESH>* meshes,
                                                 ITessorelApp* app)
{
    Log("meshes " + std::to_string(meshes->count));
    // The exception leaves the exported function, so the host's call has to catch it. The "meshes"
    // entry is already in the log by then.
    if (operation == 4)
        throw std::runtime_error("the plug-in gave up");
    if (operation == 1)
    {
        // With no mesh selected, both services get a null mesh. The operation's result is the
        // answer to the add; the answer to ShowResult is dropped.
        const String name("Result");
        const bool added =
            app->AddResultToProject(meshes->count > 0 ? &meshes->data[0] : nullptr, nullptr, &name);
        app->ShowResult(meshes->count > 0 ? &meshes->data[0] : nullptr, nullptr, true);
        Log(std::string("added ") + (added ? "yes" : "no"));
        return added;
    }
    if (operation == 5)
    {
        // Corner index 3 does not exist in a mesh of three points.
        const MESH bad = MakeTriangle(3);
        LANDMARKPOINTS nullPoints;
        nullPoints.points.count = 5; // a count without data
        const bool badAdded = app->AddResultToProject(&bad, &nullPoints, nullptr);
        Log(std::string("bad added ") + (badAdded ? "yes" : "no"));
        // The answer to the add goes only into the log; the operation returns what ShowResult
        // said.
        return app->ShowResult(&bad, &nullPoints, false);
    }
    if (operation == 6)
    {
        const char* file = std::getenv("TESSOREL_TEST_IMPORT_FILE");
        // An unset variable gives an empty path, because String is not to be built from a null
        // pointer.
        const String path(file != nullptr ? file : "");
        return app->ImportFileToProject(&path);
    }
    if (operation == 7)
    {
        // Reports for up to 20 s, until the host answers false.
        const String status("Waiting for Cancel");
        if (!app->SetStatusText(&status))
            return false;
        for (std::int32_t step = 0; step < 2000; ++step)
        {
            // Asks before each sleep, so a cancel is noticed about 10 ms later at most, plus the
            // time of the call. A stop at step 150 logs "cancelled at 150" after at least 1.5 s.
            if (!app->SetProgress(step, 2000))
            {
                Log("cancelled at " + std::to_string(step));
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t, Vector<MESH>*, Vector<LANDMARKPOINTS>*,
                                                 ITessorelApp*)
{
    // No row of the table has type code 2, so no operation described here leads to this export.
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t operation, Vector<MESH>* meshes,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    Log("meshes " + std::to_string(meshes->count) + " sets " + std::to_string(sets->count));
    if (operation == 8)
    {
        // Hands every set back as it came (the host refuses the atlas's).
        for (std::int32_t i = 0; i < sets->count; ++i)
            app->StoreNamedPointSet(sets->data[i].itemId, &sets->data[i]);
        return true;
    }
    if (operation == 9 || operation == 10)
    {
        // Operation 10 first adds a result the host takes; both then keep points and hand over a mesh the
        // host refuses, and answer true.
        const String kept("Kept result");
        // Without a mesh, operation 10 logs no "kept added" entry and goes on like operation 9.
        if (operation == 10 && meshes->count > 0)
            Log(std::string("kept added ") +
                (app->AddResultToProject(&meshes->data[0], nullptr, &kept) ? "yes" : "no"));
        StorePoints(sets, app);
        const MESH bad = MakeTriangle(3);
        Log(std::string("refused added ") + (app->AddResultToProject(&bad, nullptr, nullptr) ? "yes" : "no"));
        return true;
    }
    // Operations 2 and 3 store the same points and differ only in the answer: 2 reports success, 3
    // reports failure after its points were already handed over.
    StorePoints(sets, app);
    return operation == 2;
}
