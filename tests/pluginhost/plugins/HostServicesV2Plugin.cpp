// A test plug-in of interface version 257 with one operation of type code 2 that calls every service of
// the version-2 host interface once and logs the answers (read through TestLog).
#include "pluginapi/PluginExports.h"

#include <string>

namespace
{
using namespace TessorelPluginVersion2;

std::string g_log;

// Adds one line per entry, so the log keeps the order of the service calls.
void Log(const std::string& text)
{
    g_log += text + "\n";
}

const char* YesNo(bool value)
{
    return value ? "true" : "false";
}
} // namespace

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion2Revised;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "Version Two Services";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "Calls the version-2 host services.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    return 1;
}

// Refuses any index but 0, and a null record, before writing a field.
TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperationV2* operation)
{
    if (index != 0 || operation == nullptr)
        return false;
    operation->name = "Use every service";
    operation->minItems = 1;
    // A maximum of -1 sets no upper limit.
    operation->maxItems = -1;
    // Type codes count from 0, so code 2 is served by InvokeOperationType3.
    operation->type = 2;
    operation->meshesOnly = 0;
    return true;
}

TESSOREL_PLUGIN_EXPORT const char* TestLog()
{
    // The pointer is valid only until the log next changes, so the text has to be copied before
    // another operation or TestClearLog.
    return g_log.c_str();
}

TESSOREL_PLUGIN_EXPORT void TestClearLog()
{
    g_log.clear();
}

// This interface passes std::vector and std::string across the library boundary, so plug-in and
// host must be built with the same layout of these types. Both vectors must be non-null, but
// either may be empty.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t operation, std::vector<MESH>* meshes,
                                                 std::vector<LANDMARKPOINTS>* sets, ITessorelApp* app)
{
    Log("operation " + std::to_string(operation) + " meshes " + std::to_string(meshes->size()) + " sets " +
        std::to_string(sets->size()));
    // A false answer is logged but does not end the run, so the later services are called whatever
    // this one says.
    Log(std::string("progress ") + YesNo(app->SetProgress(3, 4)));
    const std::string status = "Status two";
    Log(std::string("status ") + YesNo(app->SetStatusText(&status)));
    const std::string message = "Message two";
    app->ShowMessage(&message);
    // The empty check is needed because front() on an empty vector is undefined; the host gets a
    // null mesh instead.
    Log(std::string("show ") +
        YesNo(app->ShowResult(meshes->empty() ? nullptr : &meshes->front(), nullptr, false)));
    const std::string path = "/nonexistent/file.txt";
    Log(std::string("import ") + YesNo(app->ImportFileToProject(&path)));
    const std::string name = "Two";
    Log(std::string("add ") +
        YesNo(app->AddResultToProject(meshes->empty() ? nullptr : &meshes->front(), nullptr, &name)));
    // Stays false without any set, so "store false" in the log means either a refusal or that
    // there was nothing to store.
    bool stored = false;
    if (!sets->empty())
    {
        // Works on a copy of the last set, so renaming leaves the host's own points alone. Every
        // point gets the same name: a set of three is handed back with three points named "1".
        LANDMARKPOINTS copy = sets->back();
        for (POINT& point : copy.points)
            point.name = "1";
        stored = app->StoreNamedPointSet(copy.itemId, &copy);
    }
    Log(std::string("store ") + YesNo(stored));
    // Success is reported whatever the services answered; the answers are found only in the log.
    return true;
}

// The other invoke exports are there so the loader finds the library complete; they run nothing.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t, std::vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t, std::vector<MESH>*, ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t, std::vector<MESH>*,
                                                 std::vector<LANDMARKPOINTS>*, ITessorelApp*)
{
    return false;
}
