#pragma once

#include "project/CTreeInterface.h"

class CModelDatabase;

namespace CMeshBlend
{

// A tree kept in the project database: the tree item's payload is the ".tree" text; below it "RootMesh"
// (a model with its landmarks) and "TreeBlobs", a group holding one group per blob. Specimen meshes are
// the project's models, found anywhere by name. Lookups run under the database's lock.
class CTreeInDatabase : public CTreeInterface
{
public:
    // tree: the tree item; database: borrowed.
    static std::unique_ptr<CTreeInDatabase> Create(int tree, CModelDatabase* database);

    std::unique_ptr<CTreeInterface> Clone() const override;
    // The "RootMesh" model below the tree item, created (empty mesh, empty landmarks) when missing.
    std::unique_ptr<CMeshInterface> GetRootMesh() override;
    bool ReadStructure(Toolbox::CGenericFile& stream) override;
    bool WriteStructure(Toolbox::CGenericFile& stream) override;
    bool LoadRootMesh(CMesh& mesh) override;
    void ClearBlobs() override;
    // Deletes the children of the tree's blob group that lack the "Staged." prefix or are staged but not
    // named, then renames the named ones.
    bool CommitStagedBlobs(const std::vector<std::string>& staged) override;
    void DeleteBlob(const std::string& name) override;
    bool HasBlob(const std::string& name) override;
    std::unique_ptr<CBlobInterface> GetBlob(const std::string& name) override;
    std::unique_ptr<CMeshInterface> GetMesh(const std::string& name) override;
    // The models and point sets of the whole project, breadth first; a model's own children are not
    // looked into.
    void ListMeshes(std::vector<std::string>& names) override;
    int GetBlobKind() override;
    void DeleteBlobsOfKind(int kind) override;

private:
    CTreeInDatabase(int tree, CModelDatabase* database);
    int FindBlobGroup() const;
    int FindBlob(const std::string& name) const;

    int m_tree;
    CModelDatabase* m_database;
};

} // namespace CMeshBlend
