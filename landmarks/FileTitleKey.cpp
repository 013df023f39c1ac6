#include "landmarks/FileTitleKey.h"

#include "toolbox/EqualNoCase.h"

#include <array>
#include <string_view>

namespace
{
// The extensions of a specimen's mesh and point files; any other dot is part of the specimen's name.
constexpr std::array<std::string_view, 6> kSpecimenExtensions = {".ply", ".stl", ".obj",
                                                                 ".dta", ".nts", ".pts"};

// Drops name's last extension when it is one of extensions (a name that is only an extension is kept).
template <std::size_t N>
void DropExtension(std::string& name, const std::array<std::string_view, N>& extensions)
{
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return;
    for (const std::string_view extension : extensions)
        if (EqualNoCase(std::string_view(name).substr(dot), extension))
        {
            name.erase(dot);
            return;
        }
}

std::string FileTitle(const std::string& path)
{
    std::string name = path;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    else if (name.size() >= 2 && name[1] == ':')
        name = name.substr(2);
    // A landmark file is named after its specimen's file with ".corr" added: "Skull.ply.corr".
    DropExtension(name, std::array<std::string_view, 1>{".corr"});
    DropExtension(name, kSpecimenExtensions);
    return name;
}
} // namespace

std::string FileTitleKey(const std::string& path)
{
    return ToLowerCase(FileTitle(path));
}

bool IsSpecimenFileExtension(std::string_view extension)
{
    for (const std::string_view known : kSpecimenExtensions)
        if (EqualNoCase(extension, known))
            return true;
    return false;
}
