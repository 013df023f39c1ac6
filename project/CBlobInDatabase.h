#pragma once

#include "project/CBlobInterface.h"

#include <string>

class CModelDatabase;

namespace Toolbox
{
class CMemoryFile;
}

namespace CMeshBlend
{

// A blob kept in the project database as a group: "b.info" (int32 step and item counts), one group "%d"
// per step holding documents "mesh %d" (float weight, then a PLY mesh) and ".info" (the step's record:
// version 258, value, four int32, three floats, point count, per point a missing and a second flag byte
// and x, y, z; version 257 has the missing flag only, and the oldest records start with the value).
// Every database lookup runs under the database's lock, so a worker may read while another thread
// changes the project.
class CBlobInDatabase : public CBlobInterface
{
public:
    // The name of the document that holds a blob's counts: a group with a child of this name is a blob.
    static constexpr const char* kCountsName = "b.info";

    // group: the blob's group item; database: borrowed.
    static std::unique_ptr<CBlobInDatabase> Create(int group, CModelDatabase* database);

    std::unique_ptr<CBlobInterface> Clone() const override;
    // Reads the counts of "b.info"; IsOpen tells whether they could be read. Answers true.
    bool Open() override;
    // Deletes the group's contents, adds one group per step and writes "b.info". False when a count is
    // negative or the database could not be written.
    bool Create(int steps, int items, MissingList& missing, bool deleteFirst) override;
    bool Close() override;
    // False, mesh unchanged, when the step or item is missing or its weight or mesh cannot be read. Item
    // -1 merges the step's items (weight 1.0).
    bool ReadMesh(int step, int item, CMesh& mesh, float& weight) override;
    // Stores the new item before the old one of the same place is deleted.
    bool WriteMesh(int step, int item, const CMesh& mesh, float weight) override;
    bool WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& vector, float value,
                   const std::array<int, 4>& integers) override;
    // False, outputs unchanged, for a missing, short or damaged record (its point count is checked
    // against its size).
    bool ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& vector, float& value,
                  std::array<int, 4>& integers) override;
    bool IsOpen() const override { return m_valid; }
    int GetItemCount() const override { return m_items; }
    int GetStepCount() const override { return m_steps; }

    int GetGroup() const { return m_group; }

private:
    CBlobInDatabase(int group, CModelDatabase* database);
    int FindChild(int parent, const std::string& name) const;
    int FindStep(int step) const;
    bool ReadItemMesh(int stepGroup, int item, CMesh& mesh, float& weight) const;
    bool Store(int parent, const std::string& name, Toolbox::CMemoryFile& file, int& id);

    int m_group;
    CModelDatabase* m_database;
    bool m_valid = false;
    int m_steps = 0;
    int m_items = 0;
};

} // namespace CMeshBlend
