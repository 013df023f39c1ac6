/*
 * Builds numbered names and takes them apart again; KeptApartBase accepts only the form that
 * KeptApartName writes.
 */
#include "project/KeptApartName.h"

#include "toolbox/CutUtf8.h"

std::string KeptApartName(const std::string& name, std::size_t maxBytes, std::size_t attempts,
                          const std::function<bool(const std::string&)>& isUsable)
{
    for (std::size_t number = 2; number <= attempts + 2; ++number)
    {
        const std::string suffix = " (" + std::to_string(number) + ")";
        // With maxBytes 10 the 4 bytes of " (2)" leave at most 6 for the name.
        const std::string candidate =
            CutUtf8(name, maxBytes > suffix.size() ? maxBytes - suffix.size() : 0) + suffix;
        if (isUsable(candidate))
            return candidate;
    }
    return name;
}

std::string KeptApartBase(const std::string& name)
{
    const std::size_t open = name.rfind(" (");
    if (open == std::string::npos || open == 0 || name.back() != ')')
        return {};
    // For "ab (12)" open is 2 and the size 7, so 2 characters from index 4 give "12".
    const std::string digits = name.substr(open + 2, name.size() - open - 3);
    // Nine digits at most keep std::stoi within the range of a 32-bit int.
    if (digits.empty() || digits.size() > 9 || digits.front() == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) < 2)
        return {};
    return name.substr(0, open);
}
