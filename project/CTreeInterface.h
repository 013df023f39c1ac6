#pragma once

#include <memory>
#include <string>
#include <vector>

class CLandmarkData;
class CMesh;

namespace Toolbox
{
class CGenericFile;
}

namespace CMeshBlend
{

class CBlobInterface;
class CMeshInterface;

// Where an evolutionary tree lives: its ".tree" text, its root mesh with landmarks, the meshes of its
// specimens and its blobs, in the project database (CTreeInDatabase) or in a folder (CTreeOnDisk).
// Operations that answer an object hand it to the caller.
class CTreeInterface
{
public:
    // Blob kinds by the beginning of a blob's name: "From", "e.From", "b.e.From".
    static constexpr int kBlobKindCount = 3;
    static const char* GetBlobPrefix(int kind);

    virtual ~CTreeInterface();
    virtual std::unique_ptr<CTreeInterface> Clone() const = 0;
    // The root mesh's storage; null when it cannot be had.
    virtual std::unique_ptr<CMeshInterface> GetRootMesh() = 0;
    // Writes the stored tree text into stream at its position (the position is kept). False when there is
    // none or it cannot be read; the stream is then unchanged.
    virtual bool ReadStructure(Toolbox::CGenericFile& stream) = 0;
    // Replaces the stored tree text by every byte of stream (left at its end).
    virtual bool WriteStructure(Toolbox::CGenericFile& stream) = 0;
    // The root mesh and its landmarks, through GetRootMesh; false without a root mesh.
    virtual bool LoadRootMesh(CMesh& mesh);
    virtual bool SaveRootMesh(const CMesh& mesh);
    virtual bool ReadRootLandmarks(CLandmarkData& data, bool& newerVersion);
    virtual bool WriteRootLandmarks(const CLandmarkData& data);
    // Deletes every blob of this tree.
    virtual void ClearBlobs() = 0;
    // Staged blobs are written beside the tree's blobs under kStagedPrefix + their final name, so that a
    // computation that fails leaves the old blobs alone. CommitStagedBlobs replaces the tree's blobs by the
    // staged ones named in `staged` (full staged names): every blob of the tree without the prefix is
    // deleted, each named staged blob loses the prefix, and every other staged blob (left by an interrupted
    // run, perhaps for nodes numbered otherwise) is deleted. False when a staged blob could not be renamed
    // (it keeps the prefix).
    static constexpr const char* kStagedPrefix = "Staged.";
    virtual bool CommitStagedBlobs(const std::vector<std::string>& staged) = 0;
    // Deletes the named blob; nothing when there is none.
    virtual void DeleteBlob(const std::string& name) = 0;
    virtual bool HasBlob(const std::string& name) = 0;
    // The named blob's storage, created when missing (never null).
    virtual std::unique_ptr<CBlobInterface> GetBlob(const std::string& name) = 0;
    // The storage of the named specimen mesh; null when there is none.
    virtual std::unique_ptr<CMeshInterface> GetMesh(const std::string& name) = 0;
    // The names of the stored specimen meshes.
    virtual void ListMeshes(std::vector<std::string>& names) = 0;
    // 3, 2 or 1 for the highest blob kind of which a blob exists; 0 when there is none.
    virtual int GetBlobKind() = 0;
    // Deletes every blob of kind 1, 2 or 3; other kinds delete nothing.
    virtual void DeleteBlobsOfKind(int kind) = 0;

protected:
    CTreeInterface() = default;
    CTreeInterface(const CTreeInterface&) = default;
    CTreeInterface& operator=(const CTreeInterface&) = default;
};

} // namespace CMeshBlend
