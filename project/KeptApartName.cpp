#include "project/KeptApartName.h"

#include "toolbox/CutUtf8.h"

std::string KeptApartName(const std::string& name, std::size_t maxBytes, std::size_t attempts,
                          const std::function<bool(const std::string&)>& isUsable)
{
    for (std::size_t number = 2; number <= attempts + 2; ++number)
    {
        const std::string suffix = " (" + std::to_string(number) + ")";
        const std::string candidate =
            CutUtf8(name, maxBytes > suffix.size() ? maxBytes - suffix.size() : 0) + suffix;
        if (isUsable(candidate))
            return candidate;
    }
    return name;
}
