/*
 * Leads each invoke call to the function that carries out its operation, once the number is known
 * to belong to that call's type. The two test types share one table of three handlers and supply
 * an empty vector for the argument they lack; the other two pass the number on to a single run
 * function each.
 */
#include "transfer/RouteOperation.h"

#include "transfer/TestOperations.h"
#include "transfer/TransferOperations.h"

using TessorelPlugin::ITessorelApp;
using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::Vector;

namespace
{

using TestHandler = bool (*)(const Vector<MESH>*, const Vector<LANDMARKPOINTS>*, ITessorelApp*);

// The test handler of operation `index` of a test type (0..2 within the type); null otherwise.
TestHandler TestHandlerAt(std::int32_t index)
{
    // The order is tied to the operation numbers: entry n serves operation n of the first type and
    // operation n + 3 of the second.
    static const TestHandler kHandlers[3] = {ShowTestMessage, TestLoadIntoPaneC, TestLoadIntoDatabase};
    return index >= 0 && index < 3 ? kHandlers[index] : nullptr;
}

} // namespace

bool RouteOperationType1(std::int32_t operation, Vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    const TestHandler handler = TestHandlerAt(operation);
    if (handler == nullptr || app == nullptr)
        return false;
    // The handlers take both kinds of input. This empty vector is local, so it lasts only for the
    // duration of the call.
    const Vector<MESH> meshes;
    return handler(&meshes, sets, app);
}

bool RouteOperationType2(std::int32_t operation, Vector<MESH>* meshes, ITessorelApp* app)
{
    // Shifts 3..5 to 0..2: operation 4 becomes 1 and finds TestLoadIntoPaneC, while operation 2
    // becomes -1 and finds null.
    const TestHandler handler = TestHandlerAt(operation - 3);
    if (handler == nullptr || app == nullptr)
        return false;
    const Vector<LANDMARKPOINTS> sets;
    return handler(meshes, &sets, app);
}

bool RouteOperationType3(std::int32_t operation, Vector<MESH>* meshes, Vector<LANDMARKPOINTS>* sets,
                         ITessorelApp* app)
{
    // These bounds mirror rows 6 to 8 of the table in OperationTable.cpp and have to change with
    // it.
    if (operation < 6 || operation > 8)
        return false;
    return RunTemplateProjection(operation, meshes, sets, app);
}

bool RouteOperationType4(std::int32_t operation, Vector<MESH>* meshes, Vector<LANDMARKPOINTS>* sets,
                         ITessorelApp* app)
{
    if (operation != 9 && operation != 10)
        return false;
    return RunLandmarkTransfer(operation, meshes, sets, app);
}
