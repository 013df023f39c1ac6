/*
 * Converts a point's text to a number with strtol, checking both ends of the digits.
 */
#include "pluginhost/LandmarkNumber.h"

#include "pluginhost/PluginRecordConversion.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

long LandmarkNumber(const TessorelPlugin::String& name)
{
    const std::string text = PluginRecordConversion::ToStdString(name);
    // strtol alone would accept " 7" and "-7".
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && (*end == '\0' || *end == ' ') ? value : 0;
}
