/*
 * The constructor records each variable's old value before changing it, and the destructor replays
 * the records through the same Set, where nullopt means unset.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables for its lifetime (an empty value unsets one) and gives each its first value
// back at the end.
class CScopedEnvironment
{
public:
    CScopedEnvironment(std::initializer_list<std::pair<const char*, std::string>> values)
    {
        for (const auto& [name, value] : values)
        {
            const char* old = std::getenv(name);
            // Copied before Set runs, since setenv may invalidate the pointer from getenv.
            m_old.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
            Set(name, value.empty() ? std::nullopt : std::optional<std::string>(value));
        }
    }
    ~CScopedEnvironment()
    {
        // Backwards, so that a name listed twice ends at its first value: x set to 1, then 2, is
        // restored to 1, then x.
        for (auto at = m_old.rbegin(); at != m_old.rend(); ++at)
            Set(at->first, at->second);
    }
    CScopedEnvironment(const CScopedEnvironment&) = delete;
    CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
    static void Set(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_old;
};
