// A test plug-in of interface version 258 whose operations take their time, so that a test can act while
// they run: one stores twenty results (and a file, and point sets for the write-back) one by one, the
// others hold until the test releases them, with or without point sets to write back, one of them
// without ever asking whether to stop. TestStored counts
// the results stored so far; TestRelease lets a holding operation end.
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

#include "HoldUntilReleased.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
using namespace TessorelPlugin;

const TestPlugin::SOperation kOperations[] = {
    {"Store twenty results", 1, -1, 3, 0},
    {"Move landmark 1 when released", 1, -1, 3, 0},
    {"Hold until released", 1, -1, 1, 1},
    {"Ignore the stop until released", 1, -1, 3, 0},
};

std::atomic<int> g_stored = 0;
std::atomic<bool> g_released = false;

// Keeps for every set but the atlas's (the host refuses that one) its point "1" moved by +0.25 in x.
void StoreMovedFirstPoints(Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    for (std::int32_t i = 0; i < sets->count; ++i)
    {
        const LANDMARKPOINTS& set = sets->data[i];
        if (set.points.count < 1)
            continue;
        LANDMARKPOINTS moved;
        moved.points.Resize(1);
        moved.points.data[0] = set.points.data[0];
        moved.points.data[0].x += 0.25f;
        moved.points.data[0].name = "1";
        app->StoreNamedPointSet(set.itemId, &moved);
    }
}

// As HoldUntilReleased, but never asks the host whether to go on: a stop is never seen.
bool IgnoreStopUntilReleased()
{
    for (int step = 0; step < 6000 && !g_released; ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    g_released = false;
    return true;
}
} // namespace

const TestPlugin::SDescription TestPlugin::kDescription = {
    "Slow Results Test", "Takes its time.\r\n", kOperations, sizeof(kOperations) / sizeof(kOperations[0])};

// The results operation 0 has stored so far (whatever the host answered).
TESSOREL_PLUGIN_EXPORT int TestStored()
{
    return g_stored;
}

// Sets the count of stored results back to 0.
TESSOREL_PLUGIN_EXPORT void TestResetStored()
{
    g_stored = 0;
}

// Lets a holding operation end.
TESSOREL_PLUGIN_EXPORT void TestRelease()
{
    g_released = true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t, Vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t operation, Vector<MESH>*, ITessorelApp* app)
{
    return operation == 2 && HoldUntilReleased(app, g_released);
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t, Vector<MESH>*, Vector<LANDMARKPOINTS>*,
                                                 ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t operation, Vector<MESH>* meshes,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (operation == 1 || operation == 3)
    {
        StoreMovedFirstPoints(sets, app);
        return operation == 1 ? HoldUntilReleased(app, g_released) : IgnoreStopUntilReleased();
    }
    if (operation != 0 || meshes->count == 0)
        return false;
    StoreMovedFirstPoints(sets, app);
    const char* file = std::getenv("TESSOREL_TEST_IMPORT_FILE");
    const String path(file != nullptr ? file : "");
    app->ImportFileToProject(&path);
    for (int k = 1; k <= 20; ++k)
    {
        const String name(("Result " + std::to_string(k)).c_str());
        const LANDMARKPOINTS* points = sets->count > 0 ? &sets->data[0] : nullptr;
        app->AddResultToProject(&meshes->data[meshes->count - 1], points, &name);
        ++g_stored;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
