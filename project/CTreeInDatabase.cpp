/*
 * Maps a tree's storage onto items of the project database, starting from the id of the tree item.
 * A lookup that answers 0 has found no item. Blob calls first find the group below the tree and
 * then search its children by name, ignoring case; GetBlob makes the group when it is missing. New
 * blobs can be written under staged names, which CommitStagedBlobs then puts in place of the old
 * ones.
 */
#include "project/CTreeInDatabase.h"

#include <algorithm>

#include "project/CBlobInDatabase.h"
#include "project/CImportQuestions.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"

#include "landmarks/CLandmarkData.h"

#include "toolbox/CMemoryFile.h"
#include "toolbox/CMesh.h"
#include "toolbox/CPlyFile.h"
#include "toolbox/EqualNoCase.h"

#include <deque>

namespace CMeshBlend
{

namespace
{
constexpr const char* kBlobGroup = "TreeBlobs";
constexpr const char* kRootMesh = "RootMesh";

bool HasPrefix(const std::string& name, const char* prefix)
{
    const std::string p(prefix);
    return name.size() >= p.size() && EqualNoCase(name.substr(0, p.size()), p);
}

// Copies every byte of source to target at target's position.
bool CopyAll(Toolbox::CGenericFile& source, Toolbox::CGenericFile& target)
{
    const long size = source.GetRemaining();
    if (size < 0)
        return false;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    return source.ReadCharArray(bytes.data(), unsigned(size)) &&
           target.WriteCharArray(bytes.data(), unsigned(size));
}
} // namespace

std::unique_ptr<CTreeInDatabase> CTreeInDatabase::Create(int tree, CModelDatabase* database)
{
    return std::unique_ptr<CTreeInDatabase>(new CTreeInDatabase(tree, database));
}

CTreeInDatabase::CTreeInDatabase(int tree, CModelDatabase* database) : m_tree(tree), m_database(database)
{
}

std::unique_ptr<CTreeInterface> CTreeInDatabase::Clone() const
{
    return std::unique_ptr<CTreeInterface>(new CTreeInDatabase(*this));
}

// Asking for the root mesh can change the database: when it is missing, empty landmarks and an
// empty mesh are written to memory files and imported below the tree. The inherited root mesh and
// landmark calls come through here too.
std::unique_ptr<CMeshInterface> CTreeInDatabase::GetRootMesh()
{
    if (!m_database || m_tree == 0)
        return nullptr;
    int id = m_database->FindItemLocked(kRootMesh, m_tree, true);
    if (id == 0)
    {
        Toolbox::CMemoryFile landmarks;
        Toolbox::CMemoryFile mesh;
        // Both files take the database's byte order before anything is written to them.
        landmarks.SetLittleEndian(m_database->IsLittleEndian());
        mesh.SetLittleEndian(m_database->IsLittleEndian());
        std::string error;
        CImportQuestions questions;
        questions.overwriteAnswer = CImportQuestions::kOverwriteYesToAll;
        if (!CLandmarkData().Write(landmarks) ||
            !CPlyFile::Write(mesh, CMesh(CMesh::kUpdateVertexNormals), false, CProgressManager(), error) ||
            !m_database->ImportModel(mesh, landmarks, kRootMesh, "", m_tree, questions, id))
            return nullptr;
    }
    return std::unique_ptr<CMeshInterface>(CMeshDatabase::Create(id, m_database));
}

bool CTreeInDatabase::ReadStructure(Toolbox::CGenericFile& stream)
{
    Toolbox::CMemoryFile payload;
    if (!m_database || m_tree == 0 || !m_database->GetFileData(m_tree, payload))
        return false;
    const long position = stream.Tell();
    const bool copied = CopyAll(payload, stream);
    // The seek stands first so that the position is restored after a failed copy as well; with the
    // operands swapped, a failure would skip it.
    return stream.Seek(position, Toolbox::CGenericFile::kSeekSet) && copied;
}

bool CTreeInDatabase::WriteStructure(Toolbox::CGenericFile& stream)
{
    // The payload is complete before the item is touched, so a failed read keeps the stored text.
    Toolbox::CMemoryFile payload;
    if (!m_database || m_tree == 0 || !stream.Seek(0, Toolbox::CGenericFile::kSeekSet) ||
        !CopyAll(stream, payload))
        return false;
    return m_database->SetFileData(m_tree, payload);
}

bool CTreeInDatabase::LoadRootMesh(CMesh& mesh)
{
    // Without a root mesh the caller gets an empty mesh rather than its old contents.
    mesh.Clear();
    return CTreeInterface::LoadRootMesh(mesh);
}

// A result other than 0 implies a database, so callers that have tested it use m_database without
// a null check.
int CTreeInDatabase::FindBlobGroup() const
{
    return m_database && m_tree != 0 ? m_database->FindItemLocked(kBlobGroup, m_tree, true) : 0;
}

int CTreeInDatabase::FindBlob(const std::string& name) const
{
    const int group = FindBlobGroup();
    if (group == 0)
        return 0;
    for (const auto& child : m_database->GetChildrenLocked(group))
    {
        if (EqualNoCase(child.name, name))
            return child.id;
    }
    return 0;
}

void CTreeInDatabase::ClearBlobs()
{
    const int group = FindBlobGroup();
    if (group == 0)
        return;
    m_database->DeleteItem(group);
    // The deleted blobs' room is taken again only once its holes are on disk: the next computation then
    // writes into it rather than at the file's end.
    m_database->UpdateFile();
}

bool CTreeInDatabase::CommitStagedBlobs(const std::vector<std::string>& staged)
{
    const int group = FindBlobGroup();
    if (group == 0)
        return true;
    // Both loops run over this list, taken before the first deletion. Their conditions are exact
    // opposites, so a child is either deleted or renamed.
    const std::vector<CModelDatabase::CItemInfo> children = m_database->GetChildrenLocked(group);
    const auto named = [&](const std::string& name)
    { return std::find(staged.begin(), staged.end(), name) != staged.end(); };
    // Deleting comes first to free the final names. With "From3", "Staged.From3" and
    // "Staged.From9" in the group and "Staged.From3" in staged, the first and the last are deleted
    // and the middle one becomes "From3".
    for (const auto& child : children)
    {
        if (!HasPrefix(child.name, kStagedPrefix) || !named(child.name))
            m_database->DeleteItem(child.id);
    }
    const std::size_t length = std::string(kStagedPrefix).size();
    bool renamed = true;
    for (const auto& child : children)
    {
        // RenameItem stands before && so that one failure does not keep later blobs from being
        // renamed.
        if (HasPrefix(child.name, kStagedPrefix) && named(child.name))
            renamed = m_database->RenameItem(child.id, child.name.substr(length)) && renamed;
    }
    // The replaced blobs' holes reach the disk, so that the next computation stages its blobs in their
    // room: the project keeps about two sets of blobs' room however often the tree is computed.
    m_database->UpdateFile();
    return renamed;
}

void CTreeInDatabase::DeleteBlob(const std::string& name)
{
    const int blob = FindBlob(name);
    if (blob != 0)
        m_database->DeleteItem(blob);
}

bool CTreeInDatabase::HasBlob(const std::string& name)
{
    return FindBlob(name) != 0;
}

std::unique_ptr<CBlobInterface> CTreeInDatabase::GetBlob(const std::string& name)
{
    int group = FindBlobGroup();
    // The id is set back to 0 after a failed AddGroup, so the tests below need not care what the
    // call left in it.
    if (group == 0 && m_database && m_tree != 0 && !m_database->AddGroup(kBlobGroup, m_tree, group))
        group = 0;
    int blob = group == 0 ? 0 : FindBlob(name);
    if (group != 0 && blob == 0 && !m_database->AddGroup(name, group, blob))
        blob = 0;
    return CBlobInDatabase::Create(blob, m_database);
}

std::unique_ptr<CMeshInterface> CTreeInDatabase::GetMesh(const std::string& name)
{
    const int id = m_database ? m_database->FindItemLocked(name, 0, false) : 0;
    if (id == 0)
        return nullptr;
    return std::unique_ptr<CMeshInterface>(CMeshDatabase::Create(id, m_database));
}

void CTreeInDatabase::ListMeshes(std::vector<std::string>& names)
{
    names.clear();
    if (!m_database)
        return;
    // The queue finishes one level before the next. An item that is neither a model nor a point
    // set is taken as a container and searched; equal names from different places are listed
    // repeatedly.
    std::deque<int> queue{0};
    while (!queue.empty())
    {
        const int id = queue.front();
        queue.pop_front();
        for (const auto& child : m_database->GetChildrenLocked(id))
        {
            if (child.type == CModelDatabase::kTypeModel || child.type == CModelDatabase::kTypePoints)
                names.push_back(child.name);
            else
                queue.push_back(child.id);
        }
    }
}

int CTreeInDatabase::GetBlobKind()
{
    const int group = FindBlobGroup();
    if (group == 0)
        return 0;
    int kind = 0;
    for (const auto& child : m_database->GetChildrenLocked(group))
    {
        // Tries the kinds from the highest down to just above the best so far, so nothing more is
        // compared once kind 3 is found. A name such as "Staged.From3" starts with none of the
        // prefixes and does not count.
        for (int k = kBlobKindCount; k > kind; --k)
        {
            if (HasPrefix(child.name, GetBlobPrefix(k)))
            {
                kind = k;
                break;
            }
        }
    }
    return kind;
}

void CTreeInDatabase::DeleteBlobsOfKind(int kind)
{
    const char* prefix = GetBlobPrefix(kind);
    const int group = FindBlobGroup();
    // The prefix is tested before HasPrefix builds a string from it, which null would not allow.
    if (!prefix || group == 0)
        return;
    for (const auto& child : m_database->GetChildrenLocked(group))
    {
        if (HasPrefix(child.name, prefix))
            m_database->DeleteItem(child.id);
    }
}

} // namespace CMeshBlend
