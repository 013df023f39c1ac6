#pragma once

#include "project/CBlobInterface.h"

#include <string>

class CMeshBlob;

namespace CMeshBlend
{

// A blob kept as one mesh-blob file, folder + name. The name must be a plain file name (no separator);
// with another name every operation fails.
class CBlobOnDisk : public CBlobInterface
{
public:
    // folder is used as written (it ends with the path separator).
    static std::unique_ptr<CBlobOnDisk> Create(const std::string& folder, const std::string& name);
    ~CBlobOnDisk() override;

    // A copy on the same file; when this blob is open, the copy is open for reading on its own handle.
    std::unique_ptr<CBlobInterface> Clone() const override;
    bool Open() override;
    bool Create(int steps, int items, MissingList& missing, bool deleteFirst) override;
    bool Close() override;
    bool ReadMesh(int step, int item, CMesh& mesh, float& weight) override;
    bool WriteMesh(int step, int item, const CMesh& mesh, float weight) override;
    bool WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& vector, float value,
                   const std::array<int, 4>& integers) override;
    bool ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& vector, float& value,
                  std::array<int, 4>& integers) override;
    bool IsOpen() const override;
    int GetItemCount() const override;
    int GetStepCount() const override;

    std::string GetPath() const { return m_folder + m_name; }

private:
    CBlobOnDisk(const std::string& folder, const std::string& name);

    std::string m_folder;
    std::string m_name;
    bool m_validName;
    std::unique_ptr<CMeshBlob> m_blob;
};

} // namespace CMeshBlend
