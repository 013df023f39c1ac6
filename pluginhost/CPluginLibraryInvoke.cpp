// The invoke operations of CPluginLibrary: the call into a plug-in's operation in either interface form,
// with any exception the plug-in lets out caught here so that it cannot end the program.
#include "pluginhost/CPluginLibrary.h"

#include "pluginhost/PluginRecordConversion.h"
#include "pluginhost/TempApp.h"

#include <exception>
#include <vector>

namespace
{
using TessorelPlugin::LANDMARKPOINTS;
using TessorelPlugin::MESH;
using TessorelPlugin::Vector;

// Runs call and answers its result; an exception becomes false and, naming the operation, its text in
// error.
template <typename Call>
bool Guarded(Call&& call, const CPluginLibrary& plugin, std::int32_t operation, std::string* error)
{
    // Filled by either handler and read after both, so the message is put together in one place.
    std::string reason;
    try
    {
        // Error is written only after an exception. When the plug-in itself answers false, error
        // keeps what the caller passed in, so a caller who wants to tell the two apart must pass
        // an empty string.
        return call();
    }
    catch (const std::exception& exception)
    {
        reason = exception.what();
    }
    catch (...)
    {
        reason = "unknown exception";
    }
    // The operation is looked up by the plug-in's own number, not its list position; a number that
    // is not listed gives an empty name between the quotes.
    if (error != nullptr)
        *error = plugin.DescribeOperation(operation) + " let an exception out: " + reason;
    return false;
}

// Copies the records into a standard vector whose element type is whatever ToVersion2 returns for
// Record, so sets and meshes share this code. Null records or null data give an empty vector, so
// the export still gets a valid vector pointer.
template <typename Record> auto ToVersion2Vector(const Vector<Record>* records)
{
    std::vector<decltype(PluginRecordConversion::ToVersion2(std::declval<const Record&>()))> result;
    if (records == nullptr || records->data == nullptr)
        return result;
    // A negative count must become 0 before the cast: -1 would turn into a huge size and reserve
    // would throw. The loop runs no turn for such a count either.
    result.reserve(static_cast<std::size_t>(records->count > 0 ? records->count : 0));
    for (std::int32_t i = 0; i < records->count; ++i)
        result.push_back(PluginRecordConversion::ToVersion2(records->data[i]));
    return result;
}
} // namespace

bool CPluginLibrary::InvokeOperationType1(std::int32_t operation, Vector<LANDMARKPOINTS>* sets,
                                          TessorelPlugin::ITessorelApp* app, std::string* error) const
{
    // Load binds the exports of one interface form at most, so no more than one of the two
    // pointers is set. After an unload both are null and the answer is false with error untouched.
    if (m_current.invokeOperationType1 != nullptr)
        return Guarded([&] { return m_current.invokeOperationType1(operation, sets, app); }, *this, operation,
                       error);
    if (m_version2.invokeOperationType1 == nullptr)
        return false;
    // The conversion runs inside the guarded call, so an exception from copying the records also
    // becomes false with a message. The copies and the adapter live until the export has returned,
    // and a plug-in must not keep pointers to them.
    return Guarded(
        [&]
        {
            auto convertedSets = ToVersion2Vector(sets);
            TempApp adapter(app);
            return m_version2.invokeOperationType1(operation, &convertedSets, &adapter);
        },
        *this, operation, error);
}

bool CPluginLibrary::InvokeOperationType2(std::int32_t operation, Vector<MESH>* meshes,
                                          TessorelPlugin::ITessorelApp* app, std::string* error) const
{
    if (m_current.invokeOperationType2 != nullptr)
        return Guarded([&] { return m_current.invokeOperationType2(operation, meshes, app); }, *this,
                       operation, error);
    if (m_version2.invokeOperationType2 == nullptr)
        return false;
    // Changes the plug-in makes to convertedMeshes end with this call; nothing is written back to
    // meshes.
    return Guarded(
        [&]
        {
            auto convertedMeshes = ToVersion2Vector(meshes);
            TempApp adapter(app);
            return m_version2.invokeOperationType2(operation, &convertedMeshes, &adapter);
        },
        *this, operation, error);
}

namespace
{
// The two-vector call of type codes 2 and 3 in either form; the sets are converted before the meshes.
template <typename Current, typename Version2>
bool InvokeTwoVectors(const CPluginLibrary& plugin, Current current, Version2 version2,
                      std::int32_t operation, Vector<MESH>* meshes, Vector<LANDMARKPOINTS>* sets,
                      TessorelPlugin::ITessorelApp* app, std::string* error)
{
    // The entry points come in as arguments because this free function cannot reach the private
    // members of CPluginLibrary; their types differ between the two forms, hence the template
    // parameters.
    if (current != nullptr)
        return Guarded([&] { return current(operation, meshes, sets, app); }, plugin, operation, error);
    if (version2 == nullptr)
        return false;
    return Guarded(
        [&]
        {
            auto convertedSets = ToVersion2Vector(sets);
            auto convertedMeshes = ToVersion2Vector(meshes);
            TempApp adapter(app);
            // Meshes go before sets here, the reverse of the conversion order above.
            return version2(operation, &convertedMeshes, &convertedSets, &adapter);
        },
        plugin, operation, error);
}
} // namespace

bool CPluginLibrary::InvokeOperationType3(std::int32_t operation, Vector<MESH>* meshes,
                                          Vector<LANDMARKPOINTS>* sets, TessorelPlugin::ITessorelApp* app,
                                          std::string* error) const
{
    return InvokeTwoVectors(*this, m_current.invokeOperationType3, m_version2.invokeOperationType3, operation,
                            meshes, sets, app, error);
}

bool CPluginLibrary::InvokeOperationType4(std::int32_t operation, Vector<MESH>* meshes,
                                          Vector<LANDMARKPOINTS>* sets, TessorelPlugin::ITessorelApp* app,
                                          std::string* error) const
{
    return InvokeTwoVectors(*this, m_current.invokeOperationType4, m_version2.invokeOperationType4, operation,
                            meshes, sets, app, error);
}

bool CPluginLibrary::InvokeOperation(std::int32_t type, std::int32_t operation, Vector<MESH>* meshes,
                                     Vector<LANDMARKPOINTS>* sets, TessorelPlugin::ITessorelApp* app,
                                     std::string* error) const
{
    // The type code is one less than the number in the method's name: code 2 runs
    // InvokeOperationType3. Code 0 ignores meshes and code 1 ignores sets.
    switch (type)
    {
    case 0:
        return InvokeOperationType1(operation, sets, app, error);
    case 1:
        return InvokeOperationType2(operation, meshes, app, error);
    case 2:
        return InvokeOperationType3(operation, meshes, sets, app, error);
    case 3:
        return InvokeOperationType4(operation, meshes, sets, app, error);
    // A code such as 4 or -1 calls nothing and leaves error as it was.
    default:
        return false;
    }
}
