/*
 * Walks the parameters in order with a one-step memory: a keyword arms a flag, and the parameter
 * after it is stored as that keyword's value.
 */
#include "frame/CTessorelCommandLine.h"

#include <algorithm>
#include <cctype>

namespace
{

// The parameter without one leading switch character, in lower case.
std::string KeywordOf(const std::string& parameter)
{
    std::string keyword = parameter;
    if (!keyword.empty() && (keyword.front() == '/' || keyword.front() == '-'))
        keyword.erase(0, 1);
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return keyword;
}

} // namespace

void CTessorelCommandLine::Parse(const std::vector<std::string>& parameters)
{
    for (const std::string& parameter : parameters)
        ParseParam(parameter);
}

void CTessorelCommandLine::ParseParam(const std::string& parameter)
{
    if (m_expectPluginPath)
        m_debugPluginPath = parameter;
    else if (m_expectBundleFolder)
        m_bundleFolder = parameter;

    // Both flags are recomputed for each parameter, values included, so a flag lasts for one
    // following parameter and at most one is set.
    const std::string keyword = KeywordOf(parameter);
    m_expectPluginPath = keyword == "debugplugin";
    m_expectBundleFolder = keyword == "bundleplugin";
}
