#pragma once

#include <string>

// The file that Save As writes the project to, for the path chosen in its file dialog: the path itself,
// or the path with ".tess" added when its name has no extension. A name whose extension is a mesh's or a
// point file's (IsSpecimenFileExtension, any letter case: "skull.ply", "skull.PLY") is refused, as the
// project would be written under a mesh's name: the result is then empty and why says so. A name that
// ends in another extension after such a one ("skull.ply.tess") is kept.
std::string ProjectSaveAsPath(const std::string& chosen, std::string& why);
