#pragma once

#include "pluginapi/CPluginOperation.h"
#include "pluginapi/PluginExports.h"
#include "pluginhost/CPrivateLibraryCopy.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The program's record of one plug-in library: loads it, binds its exports by name according to the
// interface version it reports, reads its name, information text and operations, and collects every
// problem found on the way into the load errors. The library stays loaded until the record is unloaded
// or destroyed. Not copyable. Used on the user-interface thread.
class CPluginLibrary
{
public:
    // Every text empty, no operations, nothing bound; version, command base and loaded 0.
    CPluginLibrary();

    // Releases the library when one is held.
    ~CPluginLibrary();

    CPluginLibrary(const CPluginLibrary&) = delete;
    CPluginLibrary& operator=(const CPluginLibrary&) = delete;

    // Loads the library at path (dlopen with RTLD_NOW | RTLD_LOCAL) from a private copy of the file
    // (CPrivateLibraryCopy), so that the file may be replaced by a rebuilt library while the program runs
    // (the program goes on with the code it loaded; the rebuilt one is loaded at the next start), and
    // binds its exports. The copy's file is removed as soon as it is loaded; the debug plug-in's stays
    // until it is unloaded, for a debugger to read. When no copy loads, the file itself is loaded and the
    // load errors say why no copy was, and that replacing the file ends the program. A library
    // already held is released first, and the texts and the operation list start empty.
    // In:  path - the library file; fileLabel - kept as the file label (the file name, or for the debug
    //      plug-in its path followed by " (Debugging)"); debug - appends " (debug)" to the display name.
    // Returns true when the library was loaded, even if exports are missing (each missing export, invalid
    // operation type or operation without its invoke export adds a line to the load errors). Returns
    // false when the file was refused (CPrivateLibraryCopy::Load) or the system loader failed: the load
    // errors are then "The plug-in file " + path + " was not loaded:" + CR LF, then the reason (the rule's
    // or the loader's own text) + CR LF, and the name, information, version and operations stay empty.
    bool Load(const std::string& path, const std::string& fileLabel, bool debug);

    // Records a plug-in that is not loaded at all, for a reason found before any load (as the plug-in
    // folder's scan finds one): releases a library held, empties the texts and operations and sets the
    // load errors as a refused Load does ("The plug-in file " + path + " was not loaded:", then reason).
    void Refuse(const std::string& path, const std::string& fileLabel, const std::string& reason);

    // Releases the library and forgets every bound export; IsLoaded() becomes false. The texts and the
    // operation list stay, so the record can still be listed.
    void Unload();

    // Every text read from the plug-in is valid UTF-8: bytes that are not are replacement marks.

    // What GetPluginName answered at load ("(Error with this plugin)" when it is missing or answered
    // null), followed by " (debug)" for the debug plug-in; empty when the library could not be loaded.
    const std::string& GetDisplayName() const { return m_displayName; }

    // What GetPluginInformation answered at load, or "(Error with this plugin)".
    const std::string& GetInformation() const { return m_information; }

    // The load errors, one line ending in CR LF each; empty when the load found nothing wrong.
    const std::string& GetErrorText() const { return m_loadErrors; }
    // The helper libraries the system loaded for this plug-in from their own files (by the plug-in's run
    // path), which a file copied over them while the program runs would change under it; empty for none.
    const std::vector<std::string>& GetHelperFiles() const { return m_helperFiles; }

    // The file label given to Load, as valid UTF-8 (a file name need not be).
    const std::string& GetFileLabel() const { return m_fileLabel; }

    // The interface version reported at load: 256 when GetPluginVersion is missing, 0 before a load or
    // when the library could not be loaded.
    std::int32_t GetVersion() const { return m_version; }

    // The address of the loaded library's export name; null when nothing is loaded or name is not
    // exported. For a caller that needs an export the interface does not bind.
    void* GetExport(const char* name) const;

    // True while the system loader's handle is held.
    bool IsLoaded() const { return m_loaded; }

    // First menu command id of this plug-in, written by the application when it builds the plug-in
    // menu; 0 until then.
    std::int32_t GetCommandBase() const { return m_commandBase; }
    void SetCommandBase(std::int32_t commandBase) { m_commandBase = commandBase; }

    // Most operations one plug-in may offer: its menu entries share the room of 100 command ids with its
    // information entry. Further operations are left out with a load error.
    static constexpr std::size_t kMaxOperations = 99;

    // Number of valid operations found at load.
    std::size_t GetOperationCount() const { return m_operations.size(); }

    // The operation number the plug-in gave the operation at position index of the list (the index
    // GetOperationInformation was called with, and the number its invoke export takes); -1 when index is
    // out of range. Operations the loader left out make the two differ.
    std::int32_t GetOperationNumber(std::size_t index) const;

    // Menu text of the operation the plug-in numbers `number`; "" when no listed operation has it.
    std::string GetOperationNameByNumber(std::int32_t number) const;

    // The operation the plug-in numbers `number` in words for messages: "\"<operation>\" of the plug-in
    // \"<display name>\"".
    std::string DescribeOperation(std::int32_t number) const;

    // Menu text of operation index (0-based, in the plug-in's order); "" when index is out of range.
    const std::string& GetOperationName(std::size_t index) const;

    // The operation record of index, or null when index is out of range. Its position in the list is
    // the operation number passed to the plug-in's invoke export.
    const CPluginOperation* GetOperation(std::size_t index) const;

    // Calls the plug-in's GetPluginVersion; 0 when it is not bound.
    std::int32_t GetPluginVersion() const;

    // Calls the plug-in's GetPluginName; "(Error with this plugin)" when it is not bound or answers null.
    std::string GetPluginName() const;

    // Calls the plug-in's GetPluginInformation; "(Error with this plugin)" when not bound or null.
    std::string GetPluginInformation() const;

    // Calls the plug-in's GetNumberOfOperations; 0 when it is not bound.
    std::int32_t GetNumberOfOperations() const;

    // Asks the plug-in to describe operation index. A version-258 plug-in fills `operation` itself; a
    // version-2 plug-in fills a fresh version-2 record that is converted into `operation` (its
    // allowDuplicates becomes 0) only when it answers true.
    // Returns the plug-in's answer; false, with `operation` untouched, when no such export is bound.
    bool GetOperationInformation(std::int32_t index, CPluginOperation* operation) const;

    // Runs operation `operation` (its index in the plug-in's list) of type code 0, 1, 2 or 3 through the
    // plug-in's invoke export of that type. A version-258 export gets the given vectors and host object
    // as they are; a version-2 export gets converted copies (discarded afterwards) and a TempApp around
    // app. On the calling thread.
    // Out: error - set when the export let an exception out ("<DescribeOperation> let an exception out:
    //      <its text>"); may be null.
    // Returns the export's answer; false when no export of the type is bound or the export threw.
    bool InvokeOperationType1(std::int32_t operation,
                              TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                              TessorelPlugin::ITessorelApp* app, std::string* error = nullptr) const;
    bool InvokeOperationType2(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                              TessorelPlugin::ITessorelApp* app, std::string* error = nullptr) const;
    bool InvokeOperationType3(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                              TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                              TessorelPlugin::ITessorelApp* app, std::string* error = nullptr) const;
    bool InvokeOperationType4(std::int32_t operation, TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                              TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                              TessorelPlugin::ITessorelApp* app, std::string* error = nullptr) const;

    // Dispatches by type code (0..3) to InvokeOperationType1..4 with the vectors that type takes.
    // Returns false for any other type code.
    bool InvokeOperation(std::int32_t type, std::int32_t operation,
                         TessorelPlugin::Vector<TessorelPlugin::MESH>* meshes,
                         TessorelPlugin::Vector<TessorelPlugin::LANDMARKPOINTS>* sets,
                         TessorelPlugin::ITessorelApp* app, std::string* error = nullptr) const;

private:
    // Exports of interface version 258.
    struct SCurrentEntryPoints
    {
        TessorelPlugin::CanOpenItemFunction canOpenItem = nullptr;
        TessorelPlugin::OpenItemFunction openItem = nullptr;
        TessorelPlugin::GetOperationInformationFunction getOperationInformation = nullptr;
        TessorelPlugin::InvokeOperationType1Function invokeOperationType1 = nullptr;
        TessorelPlugin::InvokeOperationType2Function invokeOperationType2 = nullptr;
        TessorelPlugin::InvokeOperationType3Function invokeOperationType3 = nullptr;
        TessorelPlugin::InvokeOperationType4Function invokeOperationType4 = nullptr;
    };

    // Exports of interface versions 256 and 257.
    struct SVersion2EntryPoints
    {
        TessorelPluginVersion2::GetOperationInformationFunction getOperationInformation = nullptr;
        TessorelPluginVersion2::InvokeOperationType1Function invokeOperationType1 = nullptr;
        TessorelPluginVersion2::InvokeOperationType2Function invokeOperationType2 = nullptr;
        TessorelPluginVersion2::InvokeOperationType3Function invokeOperationType3 = nullptr;
        TessorelPluginVersion2::InvokeOperationType4Function invokeOperationType4 = nullptr;
    };

    // One valid operation: the record as the plug-in described it, its name as text and the plug-in's
    // own number for it.
    struct SOperation
    {
        CPluginOperation record;
        std::string name;
        std::int32_t number = 0;
    };

    void ReleaseLibrary();
    // Loads a private copy of path (or, when none loads, path itself) into m_module; the copy's file is
    // removed once loaded unless keepCopy. Returns false with the load errors set when the system loader
    // failed.
    bool OpenLibrary(const std::string& path, bool keepCopy);
    void BindCommonExports();
    void BindCurrentExports();
    void BindVersion2Exports();
    void ReadOperations();
    void ReadTexts(bool debug);
    // Whether operation i can be offered; when not, its reason joins the load errors.
    bool IsOffered(std::int32_t i, const CPluginOperation& operation);
    bool HasInvokeExport(std::int32_t type) const;

    // Resolves name in the loaded library into entry; appends "Missing <name>() method" when absent.
    template <typename Function> void Bind(const char* name, Function& entry);

    std::string m_displayName;
    std::string m_information;
    std::string m_loadErrors;
    std::vector<std::string> m_helperFiles;
    std::string m_fileLabel;
    std::int32_t m_version = 0;
    std::vector<SOperation> m_operations;
    std::int32_t m_commandBase = 0;
    bool m_loaded = false;

    TessorelPlugin::GetPluginVersionFunction m_getPluginVersion = nullptr;
    TessorelPlugin::GetPluginNameFunction m_getPluginName = nullptr;
    TessorelPlugin::GetPluginInformationFunction m_getPluginInformation = nullptr;
    TessorelPlugin::GetNumberOfOperationsFunction m_getNumberOfOperations = nullptr;
    SCurrentEntryPoints m_current;
    SVersion2EntryPoints m_version2;

    void* m_module = nullptr;
    CPrivateLibraryCopy m_copy;
};
