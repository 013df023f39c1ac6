#pragma once

#include "project/CTreeInterface.h"

namespace CMeshBlend
{

// A tree kept in a folder: the tree file, "RootMesh.ply" with its landmarks and the specimen meshes, and
// the tree's blob files in a folder of its own beside the tree file, named after it ("two.tree" keeps its
// blobs in "two.tree.blobs/"), so that trees sharing a folder never replace each other's blobs. Names that
// come from the tree (meshes, blobs) must be plain file names: a name with a path separator is refused, so
// a tree file cannot reach outside its folder. Blob patterns ignore letter case.
class CTreeOnDisk : public CTreeInterface
{
public:
    // folder is used as written (it ends with the path separator); touches no file.
    static std::unique_ptr<CTreeOnDisk> Create(const std::string& folder, const std::string& treeFile);

    std::unique_ptr<CTreeInterface> Clone() const override;
    // folder + "RootMesh.ply", whether or not the file exists.
    std::unique_ptr<CMeshInterface> GetRootMesh() override;
    // False, stream unchanged, when the tree file cannot be read.
    bool ReadStructure(Toolbox::CGenericFile& stream) override;
    // Replaces the tree file as a whole (a temporary file renamed over it).
    bool WriteStructure(Toolbox::CGenericFile& stream) override;
    // Deletes this tree's blob files: "From*.blob", "e.From*.blob", "b.e.From*.blob" and "FullTree.blob"
    // of its blob folder; other files stay.
    void ClearBlobs() override;
    // Deletes the blob files ClearBlobs deletes, then renames the named "Staged." blob files over them and
    // removes the other "Staged." blob files.
    bool CommitStagedBlobs(const std::vector<std::string>& staged) override;
    void DeleteBlob(const std::string& name) override;
    bool HasBlob(const std::string& name) override;
    // The named blob in the tree's blob folder, which is made when missing.
    std::unique_ptr<CBlobInterface> GetBlob(const std::string& name) override;
    std::unique_ptr<CMeshInterface> GetMesh(const std::string& name) override;
    // The "*.ply" files of the folder, sorted by name.
    void ListMeshes(std::vector<std::string>& names) override;
    int GetBlobKind() override;
    void DeleteBlobsOfKind(int kind) override;

    const std::string& GetFolder() const { return m_folder; }
    const std::string& GetTreeFile() const { return m_treeFile; }
    // Where the tree's blobs are kept: folder + tree file name + ".blobs/"; the folder itself while that
    // folder does not exist and the folder holds blobs beside this tree file, its only ".tree" file (the
    // layout of earlier versions).
    std::string GetBlobFolder() const;

private:
    CTreeOnDisk(const std::string& folder, const std::string& treeFile);
    // Whether the folder holds tree blobs and no ".tree" file but this one.
    bool HasLoneTreeBlobsBeside() const;
    // The plain files of folder, sorted by name.
    static std::vector<std::string> ListFiles(const std::string& folder);
    // Removes the named file of the blob folder.
    void RemoveBlobFile(const std::string& name) const;

    std::string m_folder;
    std::string m_treeFile;
};

} // namespace CMeshBlend
