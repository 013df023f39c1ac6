#pragma once

#include <string>

// Where the program's settings are kept: named integer and string values of one section. The program
// uses the "Settings" group of its configuration file (CConfigSettingsStore); tests may use any store.
class CSettingsStoreInterface
{
public:
    virtual ~CSettingsStoreInterface() = default;

    // The integer stored under `name`; `defaultValue` when there is none or when the stored value is not
    // an integer.
    virtual int ReadInt(const std::string& name, int defaultValue) const = 0;

    // The text stored under `name`; `defaultValue` when there is none.
    virtual std::string ReadString(const std::string& name, const std::string& defaultValue) const = 0;

    // Store a value under `name`, replacing what was there. Failures are ignored.
    virtual void WriteInt(const std::string& name, int value) = 0;
    virtual void WriteString(const std::string& name, const std::string& value) = 0;

    // Puts every value written so far where it outlives the program (a file on disk); false when that
    // failed. A store that holds nothing outside the program has nothing to do.
    virtual bool Flush() { return true; }
};
