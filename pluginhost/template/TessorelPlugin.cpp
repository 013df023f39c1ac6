// MyPlugin: the exported functions the program looks up by name, and the plug-in's one operation.
#include "TessorelPlugin.h"

#include <string>

namespace
{
// The operation's menu text, item limits and type code (2: meshes and landmark sets).
constexpr const char* kOperationName = "Count inputs";
// The host does not call the plug-in when fewer of the selected items than this reach it.
constexpr std::int32_t kMinItems = 1;
constexpr std::int32_t kMaxItems = -1;
// Must agree with the export that does the work: code 2 arrives at InvokeOperationType3, so
// another code here needs the body moved to the matching export.
constexpr std::int32_t kType = 2;

// A null vector, null data or a negative count all give 0, so the message can state the number
// without further checks.
template <typename T> std::int32_t CountOf(const TessorelPlugin::Vector<T>* records)
{
    return records != nullptr && records->data != nullptr && records->count > 0 ? records->count : 0;
}
} // namespace

bool CTessorelPluginApp::CountInputs(TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                                     TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                                     TessorelPlugin::ITessorelApp* app)
{
    // A false answer ends the operation before the message is shown, and the run then counts as
    // not succeeded.
    if (!app->SetProgress(0, 1))
        return false;
    const std::string text = "MyPlugin received " + std::to_string(CountOf(sets)) + " landmark sets and " +
                             std::to_string(CountOf(meshes)) + " meshes.";
    // A named local, because ShowMessage takes a pointer and the String must live through the
    // call.
    const TessorelPlugin::String message(text.c_str());
    app->ShowMessage(&message);
    // The last progress answer is also the operation's result: false here fails the run although
    // the message was already shown.
    return app->SetProgress(1, 1);
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetPluginVersion()
{
    return TessorelPlugin::kInterfaceVersion;
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginName()
{
    return "MyPlugin";
}

TESSOREL_PLUGIN_EXPORT const char* GetPluginInformation()
{
    return "MyPlugin\r\nA plug-in made from the Tessorel plug-in template.\r\n";
}

TESSOREL_PLUGIN_EXPORT std::int32_t GetNumberOfOperations()
{
    // Keep in step with the indices that GetOperationInformation and InvokeOperationType3 accept;
    // with 1 operation the sole valid index is 0.
    return 1;
}

TESSOREL_PLUGIN_EXPORT bool GetOperationInformation(std::int32_t index, CPluginOperation* operation)
{
    // A refused call leaves the caller's record untouched.
    if (index != 0 || operation == nullptr)
        return false;
    operation->name = kOperationName;
    operation->minItems = kMinItems;
    operation->maxItems = kMaxItems;
    operation->type = kType;
    operation->meshesOnly = 0;
    // The host passes this flag on to its point extraction when it prepares the landmark sets.
    operation->allowDuplicates = 0;
    return true;
}

TESSOREL_PLUGIN_EXPORT bool CanOpenItem()
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool OpenItem()
{
    return false;
}

// Answers false without reading its arguments, since the one operation has type code 2 and runs
// through InvokeOperationType3.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType1(std::int32_t,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType2(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return false;
}

TESSOREL_PLUGIN_EXPORT bool InvokeOperationType3(std::int32_t operation,
                                                 TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                                                 TessorelPlugin::ITessorelApp* app)
{
    // An exception must not leave an export: the program would only report a failure.
    try
    {
        // The index is tested first, so an unknown operation returns false without touching the
        // inputs or the host.
        return operation == 0 && CTessorelPluginApp::CountInputs(meshes, sets, app);
    }
    catch (...)
    {
        return false;
    }
}

// Takes the same inputs as InvokeOperationType3 but serves type code 3, whose point sets the host
// writes back after a true answer; false means nothing is written.
TESSOREL_PLUGIN_EXPORT bool InvokeOperationType4(std::int32_t, TessorelPlugin::Vector<TessorelPlugin::MESH>*,
                                                 TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>*,
                                                 TessorelPlugin::ITessorelApp*)
{
    return false;
}
