#pragma once

#include "blobs/CBlobBase.h"

#include <array>

class CMesh;
class CSimplePointSet;

// A blob (kind 2) whose entries are weighted triangle meshes and whose per-step extra info is a landmark
// point set with its centroid, scale and four integers.
//
// Mesh item: weight (float), V and T (uint32), a colour flag byte (version >= 257), 3V position floats,
// 3V colour bytes (when flagged; always in version 256), 3V normal floats, 3T vertex indices (int32).
// Extra info: N (uint32), per point a missing and a second flag byte (version > 257) and x, y, z; the
// centroid (3 floats), the scale (float) and four int32.
class CMeshBlob : public CBlobBase
{
public:
    // One weighted mesh. Read fills the target mesh (created and owned when none is given), Write stores
    // the source mesh; neither mesh is owned when given.
    class CMeshItem : public CWeightedBlobItem
    {
    public:
        CMeshItem() = default;
        CMeshItem(CMesh* target, const CMesh* source, float weight = 1.0f);
        ~CMeshItem() override;

        std::unique_ptr<CBlobItem> Create() const override;
        // Reads the item; checks V and T against the bytes left and every index against V. On failure
        // the target mesh and the weight are unchanged.
        bool Read(Toolbox::CGenericFile& file) override;
        // False without a source mesh.
        bool Write(Toolbox::CGenericFile& file) override;
        // Merges the target meshes of items, in order, into this item's target. False without a target.
        bool Combine(const std::vector<CBlobItem*>& items) override;

        CMesh* GetTarget() const { return m_target; }

    private:
        CMesh* m_target = nullptr;
        const CMesh* m_source = nullptr;
        bool m_owned = false;
    };

    // A step's landmark points, centroid, scale and four integers, read into or written from the given
    // places (not owned).
    class CMeshExtraInfo : public CExtraInfo
    {
    public:
        struct CData
        {
            CSimplePointSet* points = nullptr;
            std::array<float, 3>* centroid = nullptr;
            float* scale = nullptr;
            std::array<int, 4>* frame = nullptr;
        };
        struct CConstData
        {
            const CSimplePointSet* points = nullptr;
            std::array<float, 3> centroid{};
            float scale = 0;
            std::array<int, 4> frame{};
        };

        CMeshExtraInfo() = default;
        explicit CMeshExtraInfo(const CData& target) : m_target(target) {}
        explicit CMeshExtraInfo(const CConstData& source) : m_source(source) {}

        std::unique_ptr<CExtraInfo> Create() const override;
        // False without a point set to fill, or for a short record (N is checked against the bytes
        // left); the targets are then unchanged.
        bool Read(Toolbox::CGenericFile& file) override;
        // False without a point set to store.
        bool Write(Toolbox::CGenericFile& file) override;

    private:
        CData m_target;
        CConstData m_source;
    };

    explicit CMeshBlob(int kind = kKindMesh);
    ~CMeshBlob() override;

    std::unique_ptr<CBlobBase> Create() const override;

    // Reads entry (step, item) into mesh; item -1 merges the meshes of the whole step (weight 1.0).
    // An entry never written answers true, mesh unchanged, weight 1.0.
    bool ReadMesh(int step, int item, CMesh& mesh, float& weight);
    // Appends mesh with its weight as entry (step, item).
    bool WriteMesh(int step, int item, const CMesh& mesh, float weight);
    // Appends the step's extra info.
    bool WriteInfo(int step, const CSimplePointSet& points, const std::array<float, 3>& centroid, float scale,
                   const std::array<int, 4>& frame);
    // Reads the step's extra info; a step without one answers true and changes nothing.
    bool ReadInfo(int step, CSimplePointSet& points, std::array<float, 3>& centroid, float& scale,
                  std::array<int, 4>& frame);
};
