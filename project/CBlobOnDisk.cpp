/*
 * Keeps a blob in a file on disk by handing the work to a CMeshBlob. The name is checked once in
 * the constructor, and the path is used only when that check passed. Reads, writes and counts go
 * straight through, so their results depend on what Open or Create did before.
 */
#include "project/CBlobOnDisk.h"

#include "project/IsPlainFileName.h"

#include "blobs/CMeshBlob.h"

#include <filesystem>

namespace CMeshBlend
{

std::unique_ptr<CBlobOnDisk> CBlobOnDisk::Create(const std::string& folder, const std::string& name)
{
    return std::unique_ptr<CBlobOnDisk>(new CBlobOnDisk(folder, name));
}

CBlobOnDisk::CBlobOnDisk(const std::string& folder, const std::string& name)
    : m_folder(folder), m_name(name), m_validName(IsPlainFileName(name)),
      m_blob(std::make_unique<CMeshBlob>())
{
}

// Defined where CMeshBlob is a complete type, which deleting it requires.
CBlobOnDisk::~CBlobOnDisk() = default;

std::unique_ptr<CBlobInterface> CBlobOnDisk::Clone() const
{
    auto copy = Create(m_folder, m_name);
    copy->m_opened = m_opened;
    // The copy opens the same file through its own CMeshBlob; its IsOpen tells whether that
    // worked.
    if (m_validName && m_blob->IsOpen())
        copy->m_blob->Open(GetPath());
    return copy;
}

bool CBlobOnDisk::Open()
{
    // Set even if opening fails, so IsOpened and IsOpen can differ.
    m_opened = 1;
    return m_validName && m_blob->Open(GetPath());
}

bool CBlobOnDisk::Create(int steps, int items, MissingList& missing, bool deleteFirst)
{
    m_opened = 0;
    missing.clear();
    if (!m_validName)
        return false;
    if (deleteFirst)
    {
        // Closed first, since Windows usually refuses to remove an open file. A failed removal is
        // not reported; the result of OpenOrCreate decides.
        m_blob->Close();
        std::error_code ignored;
        std::filesystem::remove(GetPath(), ignored);
    }
    return m_blob->OpenOrCreate(GetPath(), steps, items, &missing);
}

bool CBlobOnDisk::Close()
{
    m_blob->Close();
    return true;
}

bool CBlobOnDisk::ReadMesh(int step, int item, CMesh& mesh, float& weight)
{
    return m_blob->ReadMesh(step, item, mesh, weight);
}

bool CBlobOnDisk::WriteMesh(int step, int item, const CMesh& mesh, float weight)
{
    return m_blob->WriteMesh(step, item, mesh, weight);
}

bool CBlobOnDisk::WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& vector,
                            float value, const std::array<int, 4>& integers)
{
    return m_blob->WriteInfo(step, points, vector, value, integers);
}

bool CBlobOnDisk::ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& vector, float& value,
                           std::array<int, 4>& integers)
{
    return m_blob->ReadInfo(step, points, vector, value, integers);
}

bool CBlobOnDisk::IsOpen() const
{
    return m_blob->IsOpen();
}

int CBlobOnDisk::GetItemCount() const
{
    return m_blob->GetItemCount();
}

int CBlobOnDisk::GetStepCount() const
{
    return m_blob->GetStepCount();
}

} // namespace CMeshBlend
