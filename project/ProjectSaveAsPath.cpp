#include "project/ProjectSaveAsPath.h"

#include "project/SplitPath.h"

#include "landmarks/FileTitleKey.h"

std::string ProjectSaveAsPath(const std::string& chosen, std::string& why)
{
    why.clear();
    std::string folder, title, extension;
    SplitPath(chosen, folder, title, extension);
    // A name that is only a dot and letters (".hidden") has no extension, as the file dialogs see it.
    if (title.empty() || extension.empty())
        return chosen + ".tess";
    if (!IsSpecimenFileExtension(extension))
        return chosen;
    why = "Nothing was saved: the name ends in " + extension +
          ", the extension of a mesh or point file, and Save As writes the project, not a mesh: the file "
          "would hold a project under a mesh's name. Choose a name ending in .tess.";
    return {};
}
