/*
 * Keeps a specimen as files on disk: the mesh as PLY, STL or OBJ, and the landmarks in a separate
 * file. The mesh file's extension picks the reader or writer anew on each load and save. An
 * unknown extension makes these fail, while the landmark methods do not depend on the format.
 */
#include "project/CMeshName.h"

#include "project/SplitPath.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CFile.h"
#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CObjFile.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/CStlFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/WriteWholeFile.h"

#include <filesystem>

namespace CMeshBlend
{

CMeshName* CMeshName::Create(const std::string& folder, const std::string& fileName)
{
    return new CMeshName(folder, fileName);
}

CMeshName::CMeshName(const std::string& folder, const std::string& fileName)
    : m_folder(folder), m_fileName(fileName)
{
}

CMeshInterface* CMeshName::Clone() const
{
    return new CMeshName(*this);
}

// Compares without regard to case, so "a.PLY" gives 1; 0 means unknown. LoadMesh and SaveMesh
// switch on these numbers, so a new format needs a case in both.
int CMeshName::GetFormat() const
{
    const std::string extension = GetFileExtension(GetMeshPath());
    if (EqualNoCase(extension, ".ply"))
        return 1;
    if (EqualNoCase(extension, ".stl"))
        return 2;
    if (EqualNoCase(extension, ".obj"))
        return 3;
    return 0;
}

bool CMeshName::LoadMesh(CMesh& mesh)
{
    const CProgressManager progress;
    std::string error;
    switch (GetFormat())
    {
    case 1:
        return CPlyFile().Load(GetMeshPath(), mesh, progress, error);
    case 2:
        return CStlFile().Load(GetMeshPath(), mesh, progress, error);
    case 3:
        return CObjFile().Load(GetMeshPath(), mesh, progress, error);
    default:
        return false;
    }
}

bool CMeshName::SaveMesh(const CMesh& mesh)
{
    const CProgressManager progress;
    std::string error;
    switch (GetFormat())
    {
    case 1:
        return CPlyFile().Save(GetMeshPath(), mesh, progress, error);
    case 2:
        return CStlFile().Save(GetMeshPath(), mesh, progress, error);
    case 3:
        return CObjFile().Save(GetMeshPath(), mesh, progress, error);
    default:
        return false;
    }
}

// Leaves the mesh as it was instead of clearing it, so a caller must go by the result.
bool CMeshName::LoadLowResMesh(CMesh&)
{
    return false;
}

bool CMeshName::ReadLandmarks(CLandmarkData& data, bool& newerVersion)
{
    data.Clear();
    newerVersion = false;
    Toolbox::CFile file;
    if (!file.Open(GetLandmarkPath(), Toolbox::CGenericFile::kAccessRead))
        return false;
    return data.Read(file, newerVersion);
}

std::string CMeshName::DescribeMissingLandmarks() const
{
    // With an error code, exists does not throw. A failed check counts as existing, so the file is
    // called missing only when that is certain.
    std::error_code error;
    if (std::filesystem::exists(GetLandmarkPath(), error) || error)
        return {};
    const std::string file = m_fileName + ".corr";
    return m_folder.empty() ? "No landmark file: " + file : "No landmark file in " + m_folder + ": " + file;
}

bool CMeshName::WriteLandmarks(const CLandmarkData& data)
{
    if (GetMeshPath().empty())
        return false;
    // Serialized in memory first, so that a failure there leaves the landmark file on disk
    // untouched.
    Toolbox::CMemoryFile stream;
    if (!data.Write(stream))
        return false;
    std::string error;
    return WriteWholeFile(GetLandmarkPath(), {stream.GetBuffer(), static_cast<std::size_t>(stream.Tell())},
                          error);
}

} // namespace CMeshBlend
