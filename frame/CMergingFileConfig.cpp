#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/sstream.h>

#include "frame/CMergingFileConfig.h"

#include "platform/Reporter.h"
#include "toolbox/EditSettingsText.h"
#include "toolbox/ReadWholeFile.h"
#include "toolbox/WriteWholeFile.h"

#include <filesystem>
#include <vector>

namespace
{

void CollectEntries(wxFileConfig& config, const wxString& group, SettingsEntries& entries)
{
    config.SetPath(group.empty() ? wxString("/") : group);
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
    {
        wxString value;
        config.Read(name, &value);
        entries[(group + "/" + name).utf8_string()] = value.utf8_string();
    }
    std::vector<wxString> groups;
    for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
        groups.push_back(name);
    for (const wxString& child : groups)
        CollectEntries(config, group + "/" + child, entries);
}

// The text of the file at path now; "" when it does not exist or cannot be read.
std::string ReadTextOnDisk(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string ignored;
    if (!std::filesystem::exists(path) || !ReadWholeFile(path, bytes, ignored))
        return {};
    return std::string(bytes.begin(), bytes.end());
}

// The text of a configuration file holding entries, one group after another.
std::string FormatEntries(const SettingsEntries& entries)
{
    wxStringInputStream empty(wxString{});
    wxFileConfig config(empty);
    config.SetExpandEnvVars(false);
    for (const auto& [key, value] : entries)
        config.Write(wxString::FromUTF8(key), wxString::FromUTF8(value));
    wxStringOutputStream text;
    config.Save(text);
    return text.GetString().utf8_string();
}

} // namespace

CMergingFileConfig::CMergingFileConfig(const std::string& path)
    : wxFileConfig("Tessorel", "Osvo", wxString::FromUTF8(path), wxEmptyString, wxCONFIG_USE_LOCAL_FILE),
      m_path(path)
{
    SetExpandEnvVars(false);
    // wx's own flush writes the whole configuration over the file (and over a link): this class writes.
    DisableAutoSave();
    m_baseline = GetEntries(*this);
}

CMergingFileConfig::~CMergingFileConfig()
{
    Flush();
}

SettingsEntries CMergingFileConfig::GetEntries(wxFileConfig& config)
{
    const wxString path = config.GetPath();
    SettingsEntries entries;
    CollectEntries(config, wxString(), entries);
    config.SetPath(path.empty() ? wxString("/") : path);
    return entries;
}

bool CMergingFileConfig::Flush(bool /*currentOnly*/)
{
    if (m_abandoned || m_path.empty())
        return true;
    const SettingsEntries current = GetEntries(*this);
    if (current == m_baseline)
        return true;
    // Only this copy's changes go into the file as it is on disk now: another copy's changes, the user's
    // comments, blank lines and keys this program does not know stay as they are.
    SettingsEntries changed;
    SettingsEntries removed;
    for (const auto& [key, value] : current)
        if (const auto before = m_baseline.find(key); before == m_baseline.end() || before->second != value)
            changed[key] = value;
    for (const auto& [key, value] : m_baseline)
        if (current.find(key) == current.end())
            removed[key] = std::string();
    const std::string text =
        EditSettingsText(ReadTextOnDisk(m_path), FormatEntries(changed), FormatEntries(removed));
    std::string error;
    // Through a link to its file, as every whole-file write: the link stays.
    const bool written = WriteWholeFile(
        m_path,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        error);
    if (written)
    {
        m_baseline = current;
        m_failureSaid = false;
        return true;
    }
    if (!m_failureSaid)
    {
        m_failureSaid = true;
        Platform::ShowMessage(
            "The settings could not be saved: " + error +
                " The changed settings hold until the program ends; they are saved with the "
                "next change that can be written.",
            std::string(), Platform::MessageButtons::Ok, Platform::MessageIcon::Warning);
    }
    return false;
}
