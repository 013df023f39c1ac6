#include "landmarks/SameFileTitle.h"

#include <cctype>

namespace
{
std::string FileTitle(const std::string& path)
{
    std::string name = path;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    else if (name.size() >= 2 && name[1] == ':')
        name = name.substr(2);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    return name;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb))
            return false;
    }
    return true;
}
} // namespace

bool SameFileTitle(const std::string& a, const std::string& b)
{
    return EqualNoCase(FileTitle(a), FileTitle(b));
}
