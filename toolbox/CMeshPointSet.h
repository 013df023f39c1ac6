#pragma once

#include "toolbox/CSimplePointSet.h"

class CMesh;

// A point set that presents the vertex array of a CMesh, which it borrows (the mesh must outlive the
// view): GetPoint, SetPoint and GetCount address the mesh's vertices, so any point-set algorithm can read
// and move a mesh in place. The mesh keeps its vertex count: Resize, Reserve and Clear do nothing. A mesh
// view has no missing points and no second flags (GetFlag answers 0, SetFlag does nothing), so copying
// from it is safe. AddPoint is the base operation: it appends to the view's own array, which nothing else
// reads, and leaves the mesh alone.
//
// Moving vertices changes only their positions; the caller requests the mesh's update for its normals,
// bounds and render buffers.
class CMeshPointSet : public CSimplePointSet
{
public:
    // A view of mesh.
    explicit CMeshPointSet(CMesh& mesh);

    // Another view of the same mesh.
    CMeshPointSet(const CMeshPointSet& other);

    // Views are not reseated; copy positions with CopyTo.
    CMeshPointSet& operator=(const CMeshPointSet&) = delete;

    void Resize(int n) override;
    void Reserve(int n) override;
    void Clear() override;

    // Always false: every vertex is present.
    bool IsMissing(int i) const override;
    // Does nothing.
    void SetMissing(int i, bool missing) override;

    // Always 0: a mesh view has no second flags.
    std::uint8_t GetFlag(int i) const override;
    // Does nothing.
    void SetFlag(int i, std::uint8_t flag) override;

    // Vertex i of the mesh; null when i >= the vertex count. Throws std::out_of_range for a negative i.
    Toolbox::CPoint<float>* GetPoint(int i) override;
    const Toolbox::CPoint<float>* GetPoint(int i) const override;

    // Overwrites vertex i of the mesh. Throws std::out_of_range for an index outside the vertices.
    void SetPoint(int i, const Toolbox::CPoint<float>& point) override;

    // The mesh's vertex count.
    int GetCount() const override;

    // Copies positions only: target.Resize(GetCount()), then target.SetPoint(i, position i) for every i.
    // The target's flags keep whatever Resize left (existing points keep theirs, appended points have both
    // clear).
    // Out: target - any point set other than this one.
    void CopyTo(CSimplePointSet& target) const;

    CMesh& GetMesh() const { return *m_mesh; }

private:
    CMesh* m_mesh;
};
