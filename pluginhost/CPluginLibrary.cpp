#include "pluginhost/CPluginLibrary.h"

#include "pluginhost/PluginRecordBounds.h"
#include "pluginhost/PluginRecordConversion.h"
#include "toolbox/ValidUtf8.h"

#include <algorithm>
#include <dlfcn.h>
#include <link.h>

namespace
{

const char kErrorWithPlugin[] = "(Error with this plugin)";
const char kLineEnd[] = "\r\n";

bool IsKnownVersion(std::int32_t version)
{
    return version == TessorelPlugin::kInterfaceVersion || version == TessorelPlugin::kInterfaceVersion2 ||
           version == TessorelPlugin::kInterfaceVersion2Revised;
}

// The text an export answered (bytes that are no UTF-8 shown as replacement marks), or the error text
// when it is not bound or answered null.
std::string TextOrError(const char* (*function)())
{
    const char* text = function != nullptr ? function() : nullptr;
    return text != nullptr ? ValidUtf8(text) : std::string(kErrorWithPlugin);
}

// The files of the shared objects the process has loaded now.
std::vector<std::string> LoadedObjectFiles()
{
    std::vector<std::string> files;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data)
        {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
                static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
            return 0;
        },
        &files);
    return files;
}

// The objects loaded since before (the plug-in and the helpers it brought), less the plug-in itself and
// its copies, which are not mapped from a file the user replaces.
std::vector<std::string> HelpersLoadedSince(const std::vector<std::string>& before, const std::string& plugin,
                                            const std::string& copy)
{
    std::vector<std::string> helpers;
    for (const std::string& file : LoadedObjectFiles())
        if (file != plugin && file != copy && file.rfind("/proc/self/fd/", 0) != 0 &&
            std::find(before.begin(), before.end(), file) == before.end())
            helpers.push_back(file);
    return helpers;
}
} // namespace

CPluginLibrary::CPluginLibrary() = default;

CPluginLibrary::~CPluginLibrary()
{
    ReleaseLibrary();
}

bool CPluginLibrary::Load(const std::string& path, const std::string& fileLabel, bool debug)
{
    m_displayName.clear();
    m_information.clear();
    m_loadErrors.clear();
    m_fileLabel.clear();
    m_operations.clear();
    m_version = 0;
    ReleaseLibrary();

    m_fileLabel = ValidUtf8(fileLabel);
    if (!OpenLibrary(path, debug))
        return false;

    BindCommonExports();
    m_version = m_getPluginVersion != nullptr ? m_getPluginVersion() : TessorelPlugin::kInterfaceVersion2;
    if (m_version == TessorelPlugin::kInterfaceVersion2 ||
        m_version == TessorelPlugin::kInterfaceVersion2Revised)
    {
        BindVersion2Exports();
    }
    else if (m_version == TessorelPlugin::kInterfaceVersion)
    {
        BindCurrentExports();
    }
    else
    {
        // Nothing of its operations can be bound: said once, instead of a missing export per operation.
        m_loadErrors += "The plug-in reports interface version " + std::to_string(m_version) +
                        "; this program supports versions 256, 257 and 258." + kLineEnd;
    }

    ReadTexts(debug);
    if (IsKnownVersion(m_version))
        ReadOperations();
    m_loaded = true;
    return true;
}

void CPluginLibrary::Refuse(const std::string& path, const std::string& fileLabel, const std::string& reason)
{
    ReleaseLibrary();
    m_displayName.clear();
    m_information.clear();
    m_operations.clear();
    m_helperFiles.clear();
    m_version = 0;
    m_fileLabel = ValidUtf8(fileLabel);
    m_loadErrors =
        "The plug-in file " + ValidUtf8(path) + " was not loaded:" + kLineEnd + ValidUtf8(reason) + kLineEnd;
}

bool CPluginLibrary::OpenLibrary(const std::string& path, bool keepCopy)
{
    // The library runs from a private copy: a rebuilt one copied over the file later changes nothing
    // under the running program. Only when no copy loads is the file itself loaded, so that a failure
    // gives the loader's own reason for the file the user knows.
    const CPrivateLibraryCopy::Opener open = [](const std::string& file, std::string& reason) -> void*
    {
        dlerror();
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        const char* answer = module == nullptr ? dlerror() : nullptr;
        reason = answer != nullptr ? answer : "";
        return module;
    };
    std::string copyError;
    std::string reason;
    const std::vector<std::string> before = LoadedObjectFiles();
    std::string copyPath;
    m_module = m_copy.Load(
        path,
        [&](const std::string& file, std::string& why)
        {
            copyPath = file;
            return open(file, why);
        },
        copyError, reason);
    m_helperFiles.clear();
    if (m_module != nullptr)
        m_helperFiles = HelpersLoadedSince(before, path, copyPath);
    if (m_module == nullptr)
    {
        // The system loader's own reason follows on a line of its own.
        m_loadErrors = "The plug-in file " + path + " was not loaded:" + kLineEnd;
        if (!reason.empty())
            m_loadErrors += reason + kLineEnd;
        return false;
    }
    // The loaded code stays mapped without its file: removed at once, the copy is left behind by no way
    // the program may end. A debugger reads a library's symbols from its file, so the debug plug-in's copy
    // stays until it is unloaded.
    if (!keepCopy)
        m_copy.Remove();
    if (!copyError.empty())
        m_loadErrors += "The plug-in runs from its own file, as no private copy could be loaded (" +
                        copyError + "): replacing that file while the program runs ends the program" +
                        kLineEnd;
    return true;
}

void CPluginLibrary::ReadTexts(bool debug)
{
    // A bound export that answers no text marks the plug-in with errors, as a missing one does.
    m_displayName = GetPluginName();
    if (m_getPluginName != nullptr && m_getPluginName() == nullptr)
        m_loadErrors += std::string("GetPluginName() answered no name") + kLineEnd;
    if (debug)
    {
        m_displayName += " (debug)";
    }
    m_information = GetPluginInformation();
    if (m_getPluginInformation != nullptr && m_getPluginInformation() == nullptr)
        m_loadErrors += std::string("GetPluginInformation() answered no information") + kLineEnd;
}

void* CPluginLibrary::GetExport(const char* name) const
{
    return m_module != nullptr && name != nullptr ? dlsym(m_module, name) : nullptr;
}

void CPluginLibrary::Unload()
{
    ReleaseLibrary();
}

const std::string& CPluginLibrary::GetOperationName(std::size_t index) const
{
    static const std::string kNoName;
    return index < m_operations.size() ? m_operations[index].name : kNoName;
}

const CPluginOperation* CPluginLibrary::GetOperation(std::size_t index) const
{
    return index < m_operations.size() ? &m_operations[index].record : nullptr;
}

std::string CPluginLibrary::DescribeOperation(std::int32_t number) const
{
    return "\"" + GetOperationNameByNumber(number) + "\" of the plug-in \"" + m_displayName + "\"";
}

std::int32_t CPluginLibrary::GetOperationNumber(std::size_t index) const
{
    return index < m_operations.size() ? m_operations[index].number : -1;
}

std::string CPluginLibrary::GetOperationNameByNumber(std::int32_t number) const
{
    for (const SOperation& operation : m_operations)
        if (operation.number == number)
            return operation.name;
    return {};
}

std::int32_t CPluginLibrary::GetPluginVersion() const
{
    return m_getPluginVersion != nullptr ? m_getPluginVersion() : 0;
}

std::string CPluginLibrary::GetPluginName() const
{
    return TextOrError(m_getPluginName);
}

std::string CPluginLibrary::GetPluginInformation() const
{
    return TextOrError(m_getPluginInformation);
}

std::int32_t CPluginLibrary::GetNumberOfOperations() const
{
    return m_getNumberOfOperations != nullptr ? m_getNumberOfOperations() : 0;
}

bool CPluginLibrary::GetOperationInformation(std::int32_t index, CPluginOperation* operation) const
{
    if (m_current.getOperationInformation != nullptr)
    {
        return m_current.getOperationInformation(index, operation);
    }
    if (m_version2.getOperationInformation != nullptr)
    {
        CPluginOperationV2 described;
        if (!m_version2.getOperationInformation(index, &described))
        {
            return false;
        }
        *operation = PluginRecordConversion::FromVersion2(described);
        return true;
    }
    return false;
}

void CPluginLibrary::ReleaseLibrary()
{
    if (m_module != nullptr)
    {
        dlclose(m_module);
        m_module = nullptr;
    }
    m_copy.Remove();
    m_getPluginVersion = nullptr;
    m_getPluginName = nullptr;
    m_getPluginInformation = nullptr;
    m_getNumberOfOperations = nullptr;
    m_current = SCurrentEntryPoints();
    m_version2 = SVersion2EntryPoints();
    m_loaded = false;
}

template <typename Function> void CPluginLibrary::Bind(const char* name, Function& entry)
{
    // A function's address cannot be null, so a null answer means the name is not exported.
    entry = reinterpret_cast<Function>(dlsym(m_module, name));
    if (entry == nullptr)
    {
        m_loadErrors += std::string("Missing ") + name + "() method" + kLineEnd;
    }
}

void CPluginLibrary::BindCommonExports()
{
    Bind("GetPluginVersion", m_getPluginVersion);
    Bind("GetPluginName", m_getPluginName);
    Bind("GetPluginInformation", m_getPluginInformation);
    Bind("GetNumberOfOperations", m_getNumberOfOperations);
}

void CPluginLibrary::BindCurrentExports()
{
    Bind("CanOpenItem", m_current.canOpenItem);
    Bind("OpenItem", m_current.openItem);
    Bind("GetOperationInformation", m_current.getOperationInformation);
    Bind("InvokeOperationType1", m_current.invokeOperationType1);
    Bind("InvokeOperationType2", m_current.invokeOperationType2);
    Bind("InvokeOperationType3", m_current.invokeOperationType3);
    Bind("InvokeOperationType4", m_current.invokeOperationType4);
}

void CPluginLibrary::BindVersion2Exports()
{
    Bind("GetOperationInformation", m_version2.getOperationInformation);
    Bind("InvokeOperationType1", m_version2.invokeOperationType1);
    Bind("InvokeOperationType2", m_version2.invokeOperationType2);
    Bind("InvokeOperationType3", m_version2.invokeOperationType3);
    Bind("InvokeOperationType4", m_version2.invokeOperationType4);
}

void CPluginLibrary::ReadOperations()
{
    // The number of operations is asked again after every operation, as the plug-in may answer it
    // from state that describing an operation changes.
    for (std::int32_t i = 0; i < GetNumberOfOperations(); ++i)
    {
        if (m_operations.size() >= kMaxOperations)
        {
            // The menu has no room for more: the rest are said in one line and not read.
            m_loadErrors += "Operations (" + std::to_string(i) + ") to (" +
                            std::to_string(GetNumberOfOperations() - 1) +
                            ") are not offered: the menu holds at most " + std::to_string(kMaxOperations) +
                            " operations of one plug-in" + kLineEnd;
            break;
        }
        CPluginOperation operation;
        GetOperationInformation(i, &operation);
        if (IsOffered(i, operation))
            m_operations.push_back(
                SOperation{operation, ValidUtf8(PluginRecordConversion::ToStdString(operation.name)), i});
    }
}

bool CPluginLibrary::IsOffered(std::int32_t i, const CPluginOperation& operation)
{
    std::string why;
    if (!PluginRecordBounds::HoldsCount(operation.name, why))
        m_loadErrors +=
            "Operation (" + std::to_string(i) + ") has a name that cannot be read (" + why + ")" + kLineEnd;
    else if (static_cast<std::uint32_t>(operation.type) > 3)
        m_loadErrors += "Invalid operation type (" + std::to_string(operation.type) + ") for operation (" +
                        std::to_string(i) + ") obtained using GetOperationInformation()" + kLineEnd;
    else if (!HasInvokeExport(operation.type))
        m_loadErrors += "Operation (" + std::to_string(i) + ") uses InvokeOperationType" +
                        std::to_string(operation.type + 1) +
                        "() interface, but the plug-in library exports no such function" + kLineEnd;
    else
        return true;
    return false;
}

bool CPluginLibrary::HasInvokeExport(std::int32_t type) const
{
    switch (type)
    {
    case 0:
        return m_current.invokeOperationType1 != nullptr || m_version2.invokeOperationType1 != nullptr;
    case 1:
        return m_current.invokeOperationType2 != nullptr || m_version2.invokeOperationType2 != nullptr;
    case 2:
        return m_current.invokeOperationType3 != nullptr || m_version2.invokeOperationType3 != nullptr;
    case 3:
        return m_current.invokeOperationType4 != nullptr || m_version2.invokeOperationType4 != nullptr;
    default:
        return false;
    }
}
