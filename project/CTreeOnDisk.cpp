/*
 * Keeps a tree as files: the tree text and the meshes in one folder, the blobs in a folder of
 * their own or, under certain conditions, beside the tree file. Paths are made by plain joining,
 * so m_folder must be empty or end with a separator. The blob calls ask GetBlobFolder for the
 * place anew, and its answer depends on what is on disk at that moment. Listing calls filter the
 * sorted result of ListFiles by the beginning and end of the names, ignoring case.
 */
#include "project/CTreeOnDisk.h"

#include "project/CBlobOnDisk.h"
#include "project/CMeshName.h"
#include "project/IsPlainFileName.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/EqualNoCase.h"
#include "toolbox/ReadWholeFile.h"
#include "toolbox/WriteWholeFile.h"

#include <algorithm>
#include <filesystem>

namespace CMeshBlend
{

namespace
{
constexpr const char* kFullTreeBlob = "FullTree.blob";

// The length test keeps prefix and suffix from overlapping and the subtraction from wrapping
// round. "From.blob" has 9 characters, 4 + 5, and just matches "From" and ".blob"; an empty prefix
// fits every name.
bool Matches(const std::string& name, const std::string& prefix, const std::string& suffix)
{
    return name.size() >= prefix.size() + suffix.size() &&
           EqualNoCase(name.substr(0, prefix.size()), prefix) &&
           EqualNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// Staged files are not matched: "Staged.From3.blob" starts with none of the prefixes, which is why
// ClearBlobs leaves it alone.
bool IsTreeBlob(const std::string& name)
{
    if (EqualNoCase(name, kFullTreeBlob))
        return true;
    for (int kind = 1; kind <= CTreeInterface::kBlobKindCount; ++kind)
    {
        if (Matches(name, CTreeInterface::GetBlobPrefix(kind), ".blob"))
            return true;
    }
    return false;
}
} // namespace

std::unique_ptr<CTreeOnDisk> CTreeOnDisk::Create(const std::string& folder, const std::string& treeFile)
{
    return std::unique_ptr<CTreeOnDisk>(new CTreeOnDisk(folder, treeFile));
}

CTreeOnDisk::CTreeOnDisk(const std::string& folder, const std::string& treeFile)
    : m_folder(folder), m_treeFile(treeFile)
{
}

std::unique_ptr<CTreeInterface> CTreeOnDisk::Clone() const
{
    return std::unique_ptr<CTreeInterface>(new CTreeOnDisk(*this));
}

// Does not look at the disk, so the result says nothing about whether the file exists; GetMesh, in
// contrast, answers null for a missing file.
std::unique_ptr<CMeshInterface> CTreeOnDisk::GetRootMesh()
{
    return std::unique_ptr<CMeshInterface>(CMeshName::Create(m_folder, "RootMesh.ply"));
}

bool CTreeOnDisk::ReadStructure(Toolbox::CGenericFile& stream)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The file is read whole before the stream is touched, so a failed read leaves the stream as
    // it was.
    if (!ReadWholeFile(m_folder + m_treeFile, bytes, error))
        return false;
    const long position = stream.Tell();
    const bool written = stream.WriteUCharArray(bytes.data(), unsigned(bytes.size()));
    // Seeks back before looking at written, so that the position is restored after a failed write
    // too.
    return stream.Seek(position, Toolbox::CGenericFile::kSeekSet) && written;
}

bool CTreeOnDisk::WriteStructure(Toolbox::CGenericFile& stream)
{
    if (!stream.Seek(0, Toolbox::CGenericFile::kSeekSet))
        return false;
    const long size = stream.GetRemaining();
    if (size < 0)
        return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::string error;
    // The tree file is written only after the whole stream has been read; a failed read leaves the
    // old file in place.
    return stream.ReadUCharArray(bytes.data(), unsigned(size)) &&
           WriteWholeFile(m_folder + m_treeFile, bytes, error);
}

// For the folder "trees/" and the file "apes.tree" the tree's own place is
// "trees/apes.tree.blobs/". Once that folder exists it wins, even when empty.
std::string CTreeOnDisk::GetBlobFolder() const
{
    const std::string own = m_folder + m_treeFile + ".blobs/";
    std::error_code ignored;
    if (std::filesystem::is_directory(own, ignored) || !HasLoneTreeBlobsBeside())
        return own;
    return m_folder;
}

bool CTreeOnDisk::HasLoneTreeBlobsBeside() const
{
    // Blobs written beside the tree file, as earlier versions kept them, are this tree's only while no
    // other tree file shares the folder: then they are read (and replaced) where they are.
    bool blobs = false;
    int trees = 0;
    for (const std::string& name : ListFiles(m_folder))
    {
        blobs = blobs || IsTreeBlob(name);
        trees += Matches(name, "", ".tree") ? 1 : 0;
    }
    // The last test matters for a tree file with another ending: the one ".tree" file counted is
    // then a different tree, and the blobs are not taken for this one's.
    return blobs && trees == 1 && Matches(m_treeFile, "", ".tree");
}

std::vector<std::string> CTreeOnDisk::ListFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code code;
    const std::string place = folder.empty() ? "." : folder;
    // With the error code passed in, a missing folder gives an empty list instead of an exception,
    // so callers need not check that the blob folder exists. An error on the way ends the list
    // early.
    for (std::filesystem::directory_iterator it(place, code), end; !code && it != end; it.increment(code))
    {
        std::error_code ignored;
        if (it->is_regular_file(ignored))
            names.push_back(it->path().filename().string());
    }
    // The order of a directory iteration is unspecified; sorting makes the results repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// A failed removal is not reported, so a caller that must know has to look with HasBlob
// afterwards.
void CTreeOnDisk::RemoveBlobFile(const std::string& name) const
{
    std::error_code ignored;
    if (IsPlainFileName(name))
        std::filesystem::remove(GetBlobFolder() + name, ignored);
}

void CTreeOnDisk::ClearBlobs()
{
    for (const std::string& name : ListFiles(GetBlobFolder()))
    {
        if (IsTreeBlob(name))
            RemoveBlobFile(name);
    }
}

bool CTreeOnDisk::CommitStagedBlobs(const std::vector<std::string>& staged)
{
    ClearBlobs();
    const std::string prefix = kStagedPrefix;
    bool renamed = true;
    const std::string folder = GetBlobFolder();
    for (const std::string& name : ListFiles(folder))
    {
        if (!Matches(name, prefix, ".blob") || !IsPlainFileName(name))
            continue;
        if (std::find(staged.begin(), staged.end(), name) == staged.end())
        {
            RemoveBlobFile(name);
            continue;
        }
        std::error_code code;
        // The prefix is 7 characters long, so "Staged.From3.blob" becomes "From3.blob". A failure
        // lands in code and the loop goes on with the next file.
        std::filesystem::rename(folder + name, folder + name.substr(prefix.size()), code);
        renamed = renamed && !code;
    }
    return renamed;
}

void CTreeOnDisk::DeleteBlob(const std::string& name)
{
    // The test for a regular file matters because std::filesystem::remove would also delete an
    // empty folder of that name.
    if (HasBlob(name))
        RemoveBlobFile(name);
}

bool CTreeOnDisk::HasBlob(const std::string& name)
{
    std::error_code ignored;
    return IsPlainFileName(name) && std::filesystem::is_regular_file(GetBlobFolder() + name, ignored);
}

std::unique_ptr<CBlobInterface> CTreeOnDisk::GetBlob(const std::string& name)
{
    // A folder that cannot be made shows when the blob is opened or created.
    std::error_code ignored;
    // Once the tree's own folder has been made, GetBlobFolder keeps answering it, so the next call
    // names the same place. This happens even when the blob is wanted for reading.
    std::filesystem::create_directories(GetBlobFolder(), ignored);
    return CBlobOnDisk::Create(GetBlobFolder(), name);
}

std::unique_ptr<CMeshInterface> CTreeOnDisk::GetMesh(const std::string& name)
{
    std::error_code ignored;
    if (!IsPlainFileName(name) || !std::filesystem::is_regular_file(m_folder + name, ignored))
        return nullptr;
    return std::unique_ptr<CMeshInterface>(CMeshName::Create(m_folder, name));
}

void CTreeOnDisk::ListMeshes(std::vector<std::string>& names)
{
    names.clear();
    for (const std::string& name : ListFiles(m_folder))
    {
        if (Matches(name, "", ".ply"))
            names.push_back(name);
    }
}

int CTreeOnDisk::GetBlobKind()
{
    int kind = 0;
    for (const std::string& name : ListFiles(GetBlobFolder()))
    {
        for (int k = kBlobKindCount; k > kind; --k)
        {
            if (Matches(name, GetBlobPrefix(k), ".blob"))
            {
                kind = k;
                break;
            }
        }
    }
    return kind;
}

// "FullTree.blob" belongs to no kind and stays. The prefix must stand at the very start, so kind 1
// removes "From3.blob" but not "e.From3.blob".
void CTreeOnDisk::DeleteBlobsOfKind(int kind)
{
    const char* prefix = GetBlobPrefix(kind);
    if (!prefix)
        return;
    for (const std::string& name : ListFiles(GetBlobFolder()))
    {
        if (Matches(name, prefix, ".blob"))
            RemoveBlobFile(name);
    }
}

} // namespace CMeshBlend
