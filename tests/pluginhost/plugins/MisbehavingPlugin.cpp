// A test plug-in of interface version 258 that misbehaves the ways a plug-in author's first attempts do:
// an operation of an unknown type among valid ones, a loop that never reports, results whose counts claim
// more than their arrays hold, points that are not numbers, a thrown exception, texts that are not UTF-8.
// What ran goes into a log that the tests read through TestLog; TestRelease ends the loop that never
// reports.
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
using namespace TessorelPlugin;

// Operation 3 has a type no host knows, so the host offers the others only.
const TestPlugin::SOperation kOperations[] = {
    {"Op 0", -1, -1, 1, 1},
    {"Op 1", -1, -1, 1, 1},
    {"Op 2", -1, -1, 1, 1},
    {"Unknown type", -1, -1, 9, 1},
    {"Op 4", 5, -1, 1, 1},
    {"Op 5", -1, -1, 1, 1},
    {"Never polls", 1, -1, 1, 1},
    {"Overclaiming result", 1, -1, 1, 1},
    {"Store NaN points", 1, -1, 3, 0},
    {"Throws", 1, -1, 1, 1},
    {"Needs one mesh", 1, -1, 1, 0},
    // Latin-1, not UTF-8, with a tab inside.
    {"Caf\xE9\tlatin-1", 1, -1, 1, 1},
};

std::mutex g_logLock;
std::string g_log;
std::atomic<bool> g_released = false;

void Log(const std::string& text)
{
    const std::lock_guard lock(g_logLock);
    g_log += text + "\n";
}

// A triangle whose points vector claims three million points over its array of three.
MESH OverclaimingTriangle()
{
    MESH mesh;
    mesh.points.Resize(3);
    mesh.points.data[1].x = 1.0f;
    mesh.points.data[2].y = 1.0f;
    mesh.points.count = 3000000;
    mesh.triangles.Resize(1);
    mesh.triangles.data[0] = TRIANGLE{{0, 1, 2}};
    mesh.name = "Overclaiming";
    return mesh;
}

bool Overclaim(ITessorelApp* app)
{
    MESH mesh = OverclaimingTriangle();
    LANDMARKPOINTS points;
    points.points.Resize(3);
    points.points.count = 3000000;
    const bool added = app->AddResultToProject(&mesh, nullptr, nullptr);
    const bool addedPoints = app->AddResultToProject(nullptr, &points, nullptr);
    app->ShowResult(&mesh, &points, true);
    // The arrays go back with the counts they were made with.
    mesh.points.count = 3;
    points.points.count = 3;
    Log(std::string("overclaimed added ") + (added ? "yes" : "no") + " " + (addedPoints ? "yes" : "no"));
    return true;
}

// Ends when TestRelease is called, without a report in between; then reports once and answers it.
bool NeverPoll(ITessorelApp* app)
{
    Log("looping");
    while (!g_released)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Log("released");
    return app->SetProgress(1, 1);
}
} // namespace

const TestPlugin::SDescription TestPlugin::kDescription = {"Misbehaving Test", "Misbehaves.\r\n", kOperations,
                                                           sizeof(kOperations) / sizeof(kOperations[0])};

TESSOREL_PLUGIN_EXPORT const char* TestLog()
{
    const std::lock_guard lock(g_logLock);
    static std::string copy;
    copy = g_log;
    return copy.c_str();
}

TESSOREL_PLUGIN_EXPORT void TestClearLog()
{
    const std::lock_guard lock(g_logLock);
    g_log.clear();
    g_released = false;
}

TESSOREL_PLUGIN_EXPORT void TestRelease()
{
    g_released = true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t operation, Vector<LANDMARKPOINTS>*,
                                                 ITessorelApp*)
{
    Log("ran " + std::to_string(operation));
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t operation, Vector<MESH>* meshes,
                                                 ITessorelApp* app)
{
    Log("ran " + std::to_string(operation) + " meshes " + std::to_string(meshes->count));
    if (operation == 6)
        return NeverPoll(app);
    if (operation == 7)
        return Overclaim(app);
    if (operation == 9)
        throw std::runtime_error("out of cheese");
    if (operation == 11)
    {
        const String message("Gr\xFC\xDF"
                             "e");
        app->ShowMessage(&message);
    }
    return true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t operation, Vector<MESH>*,
                                                 Vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    Log("ran " + std::to_string(operation));
    return true;
}

// Operation 8: every set back with its first point's x not a number; the answers are logged.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t operation, Vector<MESH>*,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    Log("ran " + std::to_string(operation));
    for (std::int32_t i = 0; i < sets->count; ++i)
    {
        LANDMARKPOINTS copy;
        copy.points = sets->data[i].points;
        if (copy.points.count > 0)
        {
            copy.points.data[0].missing = 0;
            copy.points.data[0].x = std::nanf("");
        }
        Log(std::string("stored ") +
            (app->StoreNamedPointSet(sets->data[i].itemId, &copy) ? "true" : "false"));
    }
    return true;
}
