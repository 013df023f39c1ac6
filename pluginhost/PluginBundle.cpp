#include "pluginhost/PluginBundle.h"

#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

const char* const kResFolder = "res\\";

void AppendUInt32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads little-endian values and strings from a byte buffer, never past its end.
class CBundleReader
{
public:
    explicit CBundleReader(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    bool ReadUInt32(std::uint32_t& value)
    {
        if (m_bytes.size() - m_position < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(m_bytes[m_position + i]) << (8 * i);
        m_position += 4;
        return true;
    }

    bool ReadString(std::string& text)
    {
        std::uint32_t length = 0;
        if (!ReadUInt32(length) || length > m_bytes.size() - m_position)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes.data()) + m_position, length);
        m_position += length;
        return true;
    }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position = 0;
};

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Files of folder whose names end in suffix (or equal name when exact), sorted by name.
std::vector<fs::path> MatchingFiles(const fs::path& folder, const std::string& suffix, bool exact)
{
    std::vector<fs::path> files;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
    {
        const std::string name = it->path().filename().string();
        const bool matches =
            exact ? name == suffix : name.size() > suffix.size() && EndsWithIgnoringCase(name, suffix);
        if (matches && it->is_regular_file(code))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::error_code code;
    const auto size = fs::file_size(path, code);
    if (code)
    {
        error = "Could not open plugin bundle files:\r\n\r\n" + path;
        return false;
    }
    if (size > kMaxPluginBundleBytes + 4)
    {
        error = path + ": the plugin bundle is larger than 64 MiB.";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.resize(size);
    if (!file || !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    {
        error = "Could not open plugin bundle files:\r\n\r\n" + path;
        return false;
    }
    return true;
}

// A name written into the project: one plain component, nothing the file system reads as a path.
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsSymbolicLink(const fs::path& path)
{
    std::error_code code;
    return fs::symlink_status(path, code).type() == fs::file_type::symlink;
}

bool WantedForType(const CPluginBundleEntry& entry, int projectType)
{
    if (projectType != kPluginProjectSourcesOnly)
        return true;
    return entry.relativeFolder.empty() &&
           (EndsWithIgnoringCase(entry.fileName, ".h") || EndsWithIgnoringCase(entry.fileName, ".cpp"));
}

// The entries to write, renamed, with every name checked; false with a reason on the first unsafe one.
bool PrepareEntries(std::vector<CPluginBundleEntry>& entries, const PluginReplacementList& replacements,
                    int projectType, std::string& error)
{
    std::vector<CPluginBundleEntry> wanted;
    for (CPluginBundleEntry& entry : entries)
    {
        if (!IsPlainFileName(entry.fileName))
        {
            error = "The plugin bundle holds an unsafe file name.";
            return false;
        }
        if (!WantedForType(entry, projectType))
            continue;
        entry.ApplyReplacements(replacements);
        if (!IsPlainFileName(entry.fileName))
        {
            error =
                "The project name turns a file of the plugin bundle into an unsafe name: " + entry.fileName;
            return false;
        }
        wanted.push_back(std::move(entry));
    }
    entries = std::move(wanted);
    return true;
}

bool CreateFolder(const fs::path& folder, std::string& error)
{
    std::error_code code;
    if (IsSymbolicLink(folder))
    {
        error = folder.string() + ": a symbolic link is in the way of the project folder.";
        return false;
    }
    fs::create_directory(folder, code);
    if (code || !fs::is_directory(folder, code))
    {
        error = folder.string() + ": the folder could not be created.";
        return false;
    }
    return true;
}

// What an unpacking made, removed again unless kept: the files, then the folders, the last made first.
struct CMadeFiles
{
    std::vector<fs::path> files;
    std::vector<fs::path> folders;

    void Keep()
    {
        files.clear();
        folders.clear();
    }
    ~CMadeFiles()
    {
        std::error_code ignored;
        for (const fs::path& file : files)
            fs::remove(file, ignored);
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            fs::remove(*folder, ignored);
    }
};

fs::path TargetOf(const fs::path& projectFolder, const CPluginBundleEntry& entry)
{
    return entry.relativeFolder.empty() ? projectFolder / entry.fileName
                                        : projectFolder / "res" / entry.fileName;
}

} // namespace

bool EncodePluginBundle(const std::vector<CPluginBundleEntry>& entries, std::vector<std::uint8_t>& bytes,
                        std::string& error)
{
    bytes.clear();
    if (entries.size() > static_cast<std::size_t>(kMaxPluginBundleEntries))
    {
        error = "A plugin bundle holds at most 4096 files.";
        return false;
    }
    AppendUInt32(bytes, static_cast<std::uint32_t>(entries.size()));
    for (const CPluginBundleEntry& entry : entries)
        for (const std::string* text : {&entry.relativeFolder, &entry.fileName, &entry.contents})
        {
            if (text->size() > kMaxPluginBundleBytes - bytes.size())
            {
                error = "A plugin bundle holds at most 64 MiB.";
                bytes.clear();
                return false;
            }
            AppendUInt32(bytes, static_cast<std::uint32_t>(text->size()));
            bytes.insert(bytes.end(), text->begin(), text->end());
        }
    return true;
}

bool DecodePluginBundle(const std::vector<std::uint8_t>& bytes, std::vector<CPluginBundleEntry>& entries,
                        std::string& error)
{
    entries.clear();
    CBundleReader reader(bytes);
    std::uint32_t count = 0;
    if (!reader.ReadUInt32(count) || static_cast<std::int32_t>(count) < 0 ||
        count > static_cast<std::uint32_t>(kMaxPluginBundleEntries) || count > (bytes.size() - 4) / 12)
    {
        error = "The plugin bundle is damaged: its file count is invalid.";
        return false;
    }
    entries.resize(count);
    for (CPluginBundleEntry& entry : entries)
    {
        if (!reader.ReadString(entry.relativeFolder) || !reader.ReadString(entry.fileName) ||
            !reader.ReadString(entry.contents))
        {
            error = "The plugin bundle is damaged: it ends inside a file entry.";
            entries.clear();
            return false;
        }
        if (!entry.relativeFolder.empty() && entry.relativeFolder != kResFolder)
        {
            error = "The plugin bundle is damaged: a file lies in an unexpected folder.";
            entries.clear();
            return false;
        }
    }
    return true;
}

std::string GuidToString(const Platform::CGuid& guid)
{
    const auto& b = guid.bytes;
    const unsigned first = (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | b[3];
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", first,
                  (unsigned(b[4]) << 8) | b[5], (unsigned(b[6]) << 8) | b[7], b[8], b[9], b[10], b[11], b[12],
                  b[13], b[14], b[15]);
    return text;
}

std::string SafePluginProjectName(const std::string& projectName)
{
    std::string safe;
    for (char c : projectName)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            safe += c;
    return safe;
}

PluginReplacementList MakePluginReplacementList(const std::string& projectName, int projectType,
                                                const std::vector<std::string>& newGuids)
{
    const std::string safe = SafePluginProjectName(projectName);
    PluginReplacementList list = {{"MyPlugin", projectName}};
    for (const char* suffix :
         {".h", ".cpp", ".def", ".dll", "D.dll", ".so", ".lib", ".rc", ".rc2", ".vcproj", "_2008.vcproj", ".pch"})
        list.emplace_back(std::string("TessorelPlugin") + suffix, safe + suffix);
    list.emplace_back("\"TessorelPlugin\"", "\"" + safe + "\"");
    list.emplace_back("\"TessorelPlugin_2008\"", "\"" + safe + "_2008\"");
    list.emplace_back("CTessorelPluginApp", "C" + safe + "App");
    const char* const templateGuids[] = {
        "{2F796B8A-3725-4CDB-AAF5-D6AE7E7553B5}", "{4FC737F1-C7A5-4376-A066-2A32D752A2FF}",
        "{93995380-89BD-4b04-88EB-625FBE52EBFB}", "{67DA6AB6-F800-4c08-8B7A-83BB121AAD01}"};
    for (std::size_t i = 0; i < 4 && i < newGuids.size(); ++i)
        list.emplace_back(templateGuids[i], newGuids[i]);
    if (projectType == kPluginProjectSourcesOnly)
    {
        list.emplace_back("#include \"stdafx.h\"", "");
        list.emplace_back("AFX_MANAGE_STATE", "//AFX_MANAGE_STATE");
    }
    return list;
}

bool PackPluginBundle(const std::string& folder, const std::string& bundlePath, std::string& error)
{
    std::vector<fs::path> files;
    for (const char* suffix : {".h", ".cpp", ".def", ".rc", ".vcproj"})
    {
        const auto matched = MatchingFiles(folder, suffix, false);
        files.insert(files.end(), matched.begin(), matched.end());
    }
    const auto cmakeFiles = MatchingFiles(folder, "CMakeLists.txt", true);
    files.insert(files.end(), cmakeFiles.begin(), cmakeFiles.end());
    const std::size_t projectFiles = files.size();
    const auto resFiles = MatchingFiles(fs::path(folder) / "res", ".rc2", false);
    files.insert(files.end(), resFiles.begin(), resFiles.end());
    if (files.empty())
    {
        error = folder + ": no plugin project files were found; the bundle was not written.";
        return false;
    }
    std::vector<CPluginBundleEntry> entries(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!entries[i].LoadFromFile(files[i].string(), i < projectFiles ? "" : kResFolder))
        {
            error = files[i].string() + ": the file could not be read; the bundle was not written.";
            return false;
        }
    std::vector<std::uint8_t> bytes;
    if (!EncodePluginBundle(entries, bytes, error))
        return false;
    return WriteWholeFile(bundlePath, bytes, error);
}

bool UnpackPluginBundle(const std::string& bundlePath, const std::string& projectsFolder,
                        const std::string& projectName, int projectType, std::string& error)
{
    const std::string safe = SafePluginProjectName(projectName);
    if (safe.empty())
    {
        error = "The project name must contain a letter or a digit.";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::vector<CPluginBundleEntry> entries;
    if (!ReadWholeFile(bundlePath, bytes, error) || !DecodePluginBundle(bytes, entries, error))
        return false;
    std::vector<std::string> guids;
    for (int i = 0; i < 4; ++i)
        guids.push_back(GuidToString(Platform::NewGuid()));
    if (!PrepareEntries(entries, MakePluginReplacementList(projectName, projectType, guids), projectType,
                        error))
        return false;

    const fs::path projectFolder = fs::path(projectsFolder) / safe;
    const bool needRes =
        projectType == kPluginProjectAllFiles ||
        std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.relativeFolder.empty(); });
    if (IsSymbolicLink(projectFolder) || (needRes && IsSymbolicLink(projectFolder / "res")))
    {
        error = projectFolder.string() + ": a symbolic link is in the way of the project folder.";
        return false;
    }
    std::error_code code;
    if (needRes && fs::exists(projectFolder / "res", code) && !fs::is_directory(projectFolder / "res", code))
    {
        error = (projectFolder / "res").string() + ": a file is in the way of the folder.";
        return false;
    }
    for (const CPluginBundleEntry& entry : entries)
    {
        const fs::path target = TargetOf(projectFolder, entry);
        if (IsSymbolicLink(target) || fs::is_directory(target, code) ||
            (needRes && entry.relativeFolder.empty() && entry.fileName == "res"))
        {
            error = target.string() + ": a link or a folder is in the way of the file.";
            return false;
        }
    }
    // A project is never written over: the user's edited sources would be lost without a question.
    std::string existing;
    for (const CPluginBundleEntry& entry : entries)
        if (const fs::path target = TargetOf(projectFolder, entry); fs::exists(target, code))
            existing += (existing.empty() ? "" : ", ") + fs::relative(target, projectFolder, code).string();
    if (!existing.empty())
    {
        error = "The folder " + projectFolder.string() + " already holds files of a plugin project (" +
                existing +
                "); they would be replaced. Nothing was written: choose another plugin name or projects "
                "folder, or move the old project away first.";
        return false;
    }
    // A project is written whole or not at all: on a failure (a full disk) every file and folder made so
    // far goes again, so that no half-made project is left to be built.
    CMadeFiles made;
    const bool madeProject = !fs::exists(projectFolder, code);
    if (!CreateFolder(projectFolder, error))
        return false;
    if (madeProject)
        made.folders.push_back(projectFolder);
    if (needRes && !fs::exists(projectFolder / "res", code))
    {
        if (!CreateFolder(projectFolder / "res", error))
            return false;
        made.folders.push_back(projectFolder / "res");
    }
    for (const CPluginBundleEntry& entry : entries)
    {
        const auto* data = reinterpret_cast<const std::uint8_t*>(entry.contents.data());
        const fs::path target = TargetOf(projectFolder, entry);
        if (!WriteWholeFile(target.string(), {data, entry.contents.size()}, error))
            return false;
        made.files.push_back(target);
    }
    made.Keep();
    return true;
}
