/*
 * Converts between text and numbers with std::from_chars and std::to_chars, which ignore the
 * locale. Each parser hands the text after SkipPlus to from_chars and accepts it when the whole
 * text was consumed. The overload with a tolerance builds on the other two: the float one
 * validates the text, the int one reads its exponent.
 */
#include "project/ParseNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace
{

// from_chars refuses a leading plus, so one is stepped over here. A lone "+" or a doubled sign
// such as "+-5" stays as it is and therefore fails.
const char* SkipPlus(const std::string& text)
{
    const char* begin = text.data();
    if (!text.empty() && *begin == '+' && text.size() > 1 && text[1] != '-' && text[1] != '+')
        ++begin;
    return begin;
}

} // namespace

bool ParseNumber(const std::string& text, float& value)
{
    const char* end = text.data() + text.size();
    double parsed = 0;
    const auto result = std::from_chars(SkipPlus(text), end, parsed);
    // "inf" and "nan" parse without error, hence the finite test; 1e39 fits a double but not a
    // float.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed) ||
        std::fabs(parsed) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(parsed);
    return true;
}

bool ParseNumber(const std::string& text, float& value, float& within)
{
    if (!ParseNumber(text, value))
        return false;
    // The unit of the last digit: 10^(exponent - digits after the decimal point).
    const std::size_t mark = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, mark);
    int exponent = 0;
    if (mark != std::string::npos)
        ParseNumber(text.substr(mark + 1), exponent);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    // For "2.50e-3" the exponent is -3 with 2 decimals, so the unit is 1e-5 and half of it 5e-6.
    const double unit = std::pow(10.0, exponent - decimals);
    within = static_cast<float>(unit / 2 + std::fabs(static_cast<double>(value)) *
                                               std::numeric_limits<float>::epsilon());
    return true;
}

bool ParseNumber(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    int parsed = 0;
    const auto result = std::from_chars(SkipPlus(text), end, parsed);
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

std::string FormatExponent(double value)
{
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific, 7);
    std::string text(buffer, result.ptr);
    if (!text.empty() && text[0] != '-')
        text.insert(text.begin(), ' ');
    return text;
}
