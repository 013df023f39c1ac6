/*
 * Matches the whole name against C or P, digits, a hyphen and digits again, with Digits measuring
 * both runs.
 */
#include "project/IsSampleRowName.h"

#include <cctype>

namespace
{

// The count of digits at text[at...].
std::size_t Digits(const std::string& text, std::size_t at)
{
    std::size_t n = 0;
    while (at + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + n])))
        ++n;
    return n;
}

} // namespace

bool IsSampleRowName(const std::string& name)
{
    if (name.empty() || (name[0] != 'C' && name[0] != 'P'))
        return false;
    // For "C001-002" first is 3, the hyphen is at index 4, and second counts 3 from index 5; 2 + 3
    // + 3 = 8 is the full length, so nothing trails.
    const std::size_t first = Digits(name, 1);
    if (first == 0 || 1 + first >= name.size() || name[1 + first] != '-')
        return false;
    const std::size_t second = Digits(name, 2 + first);
    return second > 0 && 2 + first + second == name.size();
}
