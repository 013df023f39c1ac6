// A test plug-in of interface version 258 whose type-code-3 operations store point sets for the host's
// write-back as a transfer does: one hands the template's landmarks over to every target (moved with the
// target's mesh), at once or once the test releases it; one stores points that are not numbers into the
// first set it is handed and points moved by +2 in x into the others; one of type code 2 takes the meshes
// and the landmarks paired in every target and stores nothing. TestRelease lets the holding
// operation end.
#include "pluginapi/PluginExports.h"

#include "shared/TestPluginDescription.h"

#include "HoldUntilReleased.h"

#include <atomic>
#include <cmath>

namespace
{
using namespace TessorelPlugin;

const TestPlugin::SOperation kOperations[] = {{"Place the template", 1, -1, 3, 0},
                                              {"Place the template when released", 1, -1, 3, 0},
                                              {"Not a number first, moved by 2 after", 1, -1, 3, 0},
                                              {"Take the paired landmarks", 1, -1, 2, 0}};

std::atomic<bool> g_released = false;

// The mean of the mesh's points.
void Centroid(const MESH& mesh, double (&c)[3])
{
    c[0] = c[1] = c[2] = 0;
    for (std::int32_t i = 0; i < mesh.points.count; ++i)
        c[0] += mesh.points.data[i].x, c[1] += mesh.points.data[i].y, c[2] += mesh.points.data[i].z;
    for (double& v : c)
        v /= mesh.points.count > 0 ? mesh.points.count : 1;
}

// Stores for every target the template's points (set 0, named by their landmark numbers) moved by the
// offset between the two meshes' centroids.
bool PlaceTemplate(Vector<MESH>* meshes, Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (meshes->count < 2 || sets->count < 1)
        return false;
    double from[3], to[3];
    Centroid(meshes->data[0], from);
    for (std::int32_t g = 1; g < sets->count && g < meshes->count; ++g)
    {
        Centroid(meshes->data[g], to);
        LANDMARKPOINTS placed;
        placed.points = sets->data[0].points;
        for (std::int32_t i = 0; i < placed.points.count; ++i)
        {
            placed.points.data[i].x += static_cast<float>(to[0] - from[0]);
            placed.points.data[i].y += static_cast<float>(to[1] - from[1]);
            placed.points.data[i].z += static_cast<float>(to[2] - from[2]);
        }
        app->StoreNamedPointSet(sets->data[g].itemId, &placed);
    }
    return true;
}

// The first set's points with x not a number, every other set's moved by +2 in x.
bool StoreNotANumberFirst(Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    for (std::int32_t g = 0; g < sets->count; ++g)
    {
        LANDMARKPOINTS copy;
        copy.points = sets->data[g].points;
        for (std::int32_t i = 0; i < copy.points.count; ++i)
            copy.points.data[i].x = g == 0 ? std::nanf("") : copy.points.data[i].x + 2.0f;
        app->StoreNamedPointSet(sets->data[g].itemId, &copy);
    }
    return true;
}

} // namespace

const TestPlugin::SDescription TestPlugin::kDescription = {
    "Write-back Test", "Stores point sets for the write-back.\r\n", kOperations,
    sizeof(kOperations) / sizeof(kOperations[0])};

// Lets the holding operation end.
TESSOREL_PLUGIN_EXPORT void TestRelease()
{
    g_released = true;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t, Vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t, Vector<MESH>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t operation, Vector<MESH>*,
                                                 Vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return operation == 3;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t operation, Vector<MESH>* meshes,
                                                 Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    if (operation == 2)
        return StoreNotANumberFirst(sets, app);
    if (operation == 1 && !HoldUntilReleased(app, g_released))
        return false;
    return PlaceTemplate(meshes, sets, app);
}
