#include "toolbox/CompareNames.h"

#include <cctype>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The end of the run of digits that starts at begin.
std::size_t EndOfDigits(std::string_view text, std::size_t begin)
{
    while (begin < text.size() && IsDigit(text[begin]))
        ++begin;
    return begin;
}

// Compares two runs of digits by value, whatever their length: without leading zeros, the longer run is
// the larger number, and runs of one length compare digit by digit.
int CompareNumbers(std::string_view a, std::string_view b)
{
    const auto significant = [](std::string_view digits)
    {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view x = significant(a);
    const std::string_view y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y);
}

} // namespace

int CompareNames(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
    {
        if (IsDigit(a[i]) && IsDigit(b[j]))
        {
            const std::size_t endA = EndOfDigits(a, i);
            const std::size_t endB = EndOfDigits(b, j);
            if (const int order = CompareNumbers(a.substr(i, endA - i), b.substr(j, endB - j)); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        // Letters compare without regard to case ("bunnyc" before "Model1").
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[j]));
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    const bool restA = i < a.size();
    const bool restB = j < b.size();
    if (restA != restB)
        return restA ? 1 : -1;
    // Equal by value and letters: the bytes decide (upper case first), so that only the same name compares
    // equal.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}
