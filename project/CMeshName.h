#pragma once

#include "project/CMeshInterface.h"

namespace CMeshBlend
{

// A specimen kept as a mesh file on disk (".ply", ".stl" or ".obj", by extension in any letter case) with
// its landmark data in the file of the same name followed by ".corr" ("skull.ply" keeps "skull.ply.corr").
class CMeshName : public CMeshInterface
{
public:
    // A new back end for the mesh file folder + fileName (folder ends with its separator), owned by the
    // caller.
    static CMeshName* Create(const std::string& folder, const std::string& fileName);

    CMeshInterface* Clone() const override;
    // Reads the file by its extension; another extension answers false and leaves the mesh alone.
    bool LoadMesh(CMesh& mesh) override;
    // Writes the file by its extension (PLY binary, STL binary, OBJ text) as a whole.
    bool SaveMesh(const CMesh& mesh) override;
    // A file has no low-resolution mesh: false, the mesh left alone.
    bool LoadLowResMesh(CMesh& mesh) override;
    // Reads the ".corr" file; false (data empty) when it cannot be opened or read.
    bool ReadLandmarks(CLandmarkData& data, bool& newerVersion) override;
    // Writes the ".corr" file as a whole. False for an empty path or a failed write.
    bool WriteLandmarks(const CLandmarkData& data) override;
    // "No landmark file in <folder>: <file name>.corr" when that file does not exist, else "".
    std::string DescribeMissingLandmarks() const override;
    // The file name.
    std::string GetName() const override { return m_fileName; }

    std::string GetMeshPath() const { return m_folder + m_fileName; }
    std::string GetLandmarkPath() const { return m_folder + m_fileName + ".corr"; }

protected:
    CMeshName(const std::string& folder, const std::string& fileName);

private:
    // 1 PLY, 2 STL, 3 OBJ, 0 another extension.
    int GetFormat() const;

    std::string m_folder;
    std::string m_fileName;
};

} // namespace CMeshBlend
