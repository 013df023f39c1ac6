/*
 * Maps the settings interface onto one group of a wx configuration. Reads fall back to the
 * caller's default when a key is absent; text crosses the boundary as UTF-8 both ways.
 */
#include <wx/wxprec.h>
#ifndef WX_PRECOMP
#include <wx/wx.h>
#endif
#include <wx/config.h>

#include "frame/CConfigSettingsStore.h"

#include <charconv>

CConfigSettingsStore::CConfigSettingsStore(wxConfigBase& config, const std::string& group)
    : m_config(config), m_group(group)
{
}

std::string CConfigSettingsStore::KeyOf(const std::string& name) const
{
    // The leading slash makes the path absolute, so the configuration's current path has no
    // effect.
    return "/" + m_group + "/" + name;
}

int CConfigSettingsStore::ReadInt(const std::string& name, int defaultValue) const
{
    wxString stored;
    if (!m_config.Read(wxString::FromUTF8(KeyOf(name)), &stored))
        return defaultValue;
    const std::string text = stored.Strip(wxString::both).utf8_string();
    int value = 0;
    const char* end = text.data() + text.size();
    // The conversion must use up the whole text: " 42 " gives 42 after stripping, while "42x",
    // "+42", an empty text or a number too large for int gives the default.
    auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        return defaultValue;
    return value;
}

std::string CConfigSettingsStore::ReadString(const std::string& name, const std::string& defaultValue) const
{
    wxString stored;
    if (!m_config.Read(wxString::FromUTF8(KeyOf(name)), &stored))
        return defaultValue;
    return stored.utf8_string();
}

void CConfigSettingsStore::WriteInt(const std::string& name, int value)
{
    m_config.Write(wxString::FromUTF8(KeyOf(name)), static_cast<long>(value));
}

void CConfigSettingsStore::WriteString(const std::string& name, const std::string& value)
{
    m_config.Write(wxString::FromUTF8(KeyOf(name)), wxString::FromUTF8(value));
}

bool CConfigSettingsStore::Flush()
{
    return m_config.Flush();
}
