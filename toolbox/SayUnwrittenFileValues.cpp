#include "toolbox/SayUnwrittenFileValues.h"

#include "toolbox/CMesh.h"

std::string SayUnwrittenFileValues(bool openedNormals, bool openedTexture, const CMesh& mesh,
                                   bool formatHoldsThem, const std::string& fileName)
{
    const CVertexFileAttributes* kept = mesh.GetFileAttributes();
    const bool normals = openedNormals && (!formatHoldsThem || kept == nullptr || kept->normals.empty());
    const bool texture =
        openedTexture && (!formatHoldsThem || kept == nullptr || kept->textureCoordinates.empty());
    if (!normals && !texture)
        return std::string();
    const std::string what = normals && texture ? "the normals and texture coordinates"
                             : normals          ? "the normals"
                                                : "the texture coordinates";
    const std::string why = !formatHoldsThem
                                ? "this file type does not hold them"
                                : "the mesh has changed since it was opened (its vertices moved or "
                                  "changed in number), so they no longer fit it";
    return fileName + " was written without " + what + " of the file the mesh was opened from: " + why + ".";
}
