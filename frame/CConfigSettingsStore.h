#pragma once

#include "views/CSettingsStoreInterface.h"

#include <string>

class wxConfigBase;

// The settings store over a wx configuration object: values live in one group of it (the program uses
// "Settings"). Every value is kept as text in a file configuration, so an integer read checks that the
// stored text is a whole decimal integer in range.
class CConfigSettingsStore : public CSettingsStoreInterface
{
public:
    // In: config - borrowed, must outlive the store; group - the group of the values, without slashes.
    CConfigSettingsStore(wxConfigBase& config, const std::string& group);

    int ReadInt(const std::string& name, int defaultValue) const override;
    std::string ReadString(const std::string& name, const std::string& defaultValue) const override;
    void WriteInt(const std::string& name, int value) override;
    void WriteString(const std::string& name, const std::string& value) override;
    // Writes the whole configuration (every group, not only this store's) to its file.
    bool Flush() override;

private:
    std::string KeyOf(const std::string& name) const;

    wxConfigBase& m_config;
    std::string m_group;
};
