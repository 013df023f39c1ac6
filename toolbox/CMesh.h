#pragma once

#include "toolbox/CBoundingBox.h"
#include "toolbox/CBuildLatch.h"
#include "toolbox/CKnot.h"
#include "toolbox/CPoint.h"
#include "toolbox/CProgressManager.h"
#include "toolbox/CRenderSerial.h"
#include "toolbox/CSortedTriangleBatch.h"
#include "toolbox/CVector.h"
#include "toolbox/DefaultInitAllocator.h"
#include "toolbox/TRI.h"
#include "toolbox/CVertexFileAttributes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Platform
{
class CRandom15;
}

// The triangle mesh: vertex positions with one adjacency record (CKnot) each, triangles (TRI), named colour
// sets, and what is derived from the geometry (bounds, vertex normals, curvature, patch segmentation, render
// buffers). Derived data is computed lazily: every change sets the pending update flags, and Update
// computes what is pending. The enabled update flags, fixed at construction, say which computations the mesh
// performs at all. Copies are deep. Pointers and references returned by the accessors point into the
// arrays and are invalidated by any operation that grows or clears them. The mesh has no lock: a change from
// a worker thread must not overlap a draw of the same mesh.
//
// The knots and their triangle lists are built when something first reads a knot (GetKnot, or a
// connectivity operation), so that a mesh that is only drawn or stored never pays for them; concurrent
// readers may trigger that build (one builds, the others wait). Once built, changes through
// TRI::SetCorner and TRI::ClearCorner keep the lists current; AssignGeometry drops the knots.
//
// Triangles with an unset corner (-1) may remain in a mesh (a cut without compaction, a file face with a
// bad index). Every computation skips them (see IsTriangleSet).
class CMesh
{
public:
    // Update flags; the pending and the enabled flag words use the same bits.
    static constexpr int kUpdateVertexNormals = 0x01;
    static constexpr int kUpdateSmoothNormals = 0x02; // reports its text only; nothing fills smooth normals
    static constexpr int kUpdateCurvature = 0x04;
    static constexpr int kUpdatePatchCurvature = 0x08;
    static constexpr int kUpdateBounds = 0x10;
    static constexpr int kUpdateRenderBuffers = 0x20;
    static constexpr int kUpdateAll = 0x3F;
    // Enabled-flag bit, never pending: Update leaves a pending curvature pending, and EnsureCurvature
    // computes it when a reader first asks (curvature costs more than the rest of the update together).
    static constexpr int kCurvatureOnDemand = 0x100;

    // Number of label sets of the patch segmentation.
    static constexpr int kPatchSetCount = 15;

    // Floats per vertex in the interleaved render buffer: r, g, b, a, normal x, y, z, position x, y, z.
    static constexpr int kRenderRecordFloats = 10;

    // Three bytes (red, green, blue) per vertex.
    using Color = std::array<std::uint8_t, 3>;
    using ColorSet = std::vector<Color>;

    // One patch of the patch segmentation: its seed position and the sum of its vertices' normals. Its index
    // in its label set is the patch's label.
    struct PatchRecord
    {
        Toolbox::CPoint<float> seed;
        Toolbox::CVector<float> normalSum;
    };

    // Draws a mesh with the current OpenGL context. Installed by the OpenGL side (SetRenderFunction); the
    // arguments are those of Render after the update has run.
    using RenderFunction = void (*)(CMesh& mesh, const std::set<int>& selection, bool transparent,
                                    bool useColors, bool curvatureColoring, int patchSet);

    // An empty mesh. Enabled flags = updateMask | 0x30 (bounds and render buffers always), pending flags =
    // (updateMask & 0x3F) | 0x30. Alpha 0.8, current colour set 0, colour mode 0, current patch set -1, not
    // coloured.
    explicit CMesh(int updateMask = kUpdateVertexNormals);

    // Enabled flags 0x30, then assignment from other.
    CMesh(const CMesh& other);

    // Clear (through the virtual slot), then copies geometry, knots, colour sets and names, derived data,
    // flags, alpha and current colour set. Render buffers and the sorted batch are not copied: the next
    // update rebuilds them. Self-assignment changes nothing.
    CMesh& operator=(const CMesh& other);

    // Take every member of other, render buffers included, without copying the arrays; other is left
    // valid only for assignment, swap or destruction.
    CMesh(CMesh&& other) noexcept = default;
    CMesh& operator=(CMesh&& other) noexcept = default;

    virtual ~CMesh() = default;

    // ---- Building ----

    // Appends a vertex at the origin with a knot whose index is the old vertex count; creates one colour set
    // named "default" when there is none and appends a black entry to every colour set; sets the pending
    // flags to all enabled updates. Does not append a vertex normal.
    // Returns the new knot (valid until the next vertex is added).
    virtual CKnot* AddVertex();

    // Appends a triangle whose index is the old triangle count and whose corners are -1; sets the pending
    // flags. The caller sets the corners with TRI::SetCorner. Returns the new triangle.
    virtual TRI* AddTriangle();

    // Sizes the mesh: vertices, vertex normals and knots to vertexCount (positions within the new size
    // remain); exactly one colour set of vertexCount entries named "default" (its colours within the new
    // size remain); triangleCount triangles. Knot i gets index i and an empty triangle list (its patch labels
    // remain); triangle j gets index j and corners -1. Marks the mesh coloured, colour mode 0, pending flags
    // set. Returns whether the vertex, knot and triangle counts equal the requested sizes.
    virtual bool Allocate(int vertexCount, int triangleCount);

    // The mesh becomes what a file reader decoded: Clear (through the virtual slot), then the vertices
    // (moved in), one colour set named "default" (colors moved in, coloured; or black and not coloured when
    // colors is empty), the triangles (triangle j has index j) and knots listing their triangles in
    // ascending order (built when first read, see above); vertex normals zero. Pending flags set, colour
    // mode 0.
    // Returns false, changing nothing, when colors is neither empty nor one per vertex, a corner lies
    // outside 0 .. vertex count - 1, the vertex count exceeds the int range or the triangle count a third
    // of it (the corners of all triangles are counted in an int). The triangles are only read: a caller may
    // hand a view of records it holds.
    bool AssignGeometry(std::vector<Toolbox::CPoint<float>>&& vertices, ColorSet&& colors,
                        std::span<const std::array<int, 3>> triangles);

    // Reserves room for vertices, knots, every colour set and triangles; pending flags set, colour mode 0.
    // Returns true.
    virtual bool Reserve(int vertexCount, int triangleCount);

    // Runs the pending update and draws the mesh through the installed render function; nothing at all when
    // the mesh has no triangles. The OpenGL side may override it.
    // In:  selection - triangle indices to highlight; transparent - draw the depth-sorted batch;
    //      useColors - draw the colour sets; curvatureColoring - colour by curvature sign;
    //      patchSet - 0 none, k label set k - 1; unused - has no effect.
    virtual void Render(const std::set<int>& selection, bool transparent, bool useColors,
                        bool curvatureColoring, int patchSet, int unused);

    // Returns to the empty state keeping the enabled flags and alpha: not coloured, pending flags set, colour
    // mode 0, every array emptied (the patch sets and boundary measure as well), bounds 0, render buffers
    // freed, current colour set 0, current patch set -1.
    virtual void Clear();

    // Fills the render buffers from the geometry in plain memory: the interleaved buffer (kRenderRecordFloats
    // per vertex; the colour from the current colour set, or grey when the mesh is not coloured) and the
    // index buffer. The position, normal and colour arrays and the triangle centroids are copies of these
    // buffers, made when they are first read after the update (most meshes never draw from them).
    // Triangles that are not set are left out of the index buffer and the centroids, so triangle k of the
    // index buffer has centroid k. Buffers are reallocated only when the mesh has outgrown them.
    // Returns the vertex count.
    virtual int UpdateRenderBuffers();

    // ---- Update ----

    // Runs the pending computations in this order: bounds, vertex normals, (smooth normals: text only),
    // patch curvature, curvature, render buffers (also when there is no render buffer yet). Reports steps
    // 1 to 6 of 6 and a text before each computation; only the answer to the last step is used, the update
    // always runs to its end. Clears the pending flags. With kCurvatureOnDemand enabled, a pending curvature
    // is not computed and stays pending for EnsureCurvature.
    // Returns the progress callback's answer to step 6 (true without a callback).
    bool Update(CProgressManager progress);

    // Pending flags = bits & enabled flags.
    void SetUpdateFlags(int bits) { m_pendingFlags = bits & m_enabledFlags; }
    // Removes bits from the pending flags.
    void ClearUpdateFlags(int bits) { m_pendingFlags &= ~bits; }
    int GetUpdateFlags() const { return m_pendingFlags; }
    int GetEnabledUpdateFlags() const { return m_enabledFlags; }

    // Bounds of the vertices whose coordinates are all numbers; unchanged when there are no vertices.
    void ComputeBounds();

    // One unit normal per vertex (area-weighted sum of its set triangles' normals); (0, 0, 0) for a vertex
    // used by no set triangle. Sizes the normal array to the vertex count. Adds each face normal into its
    // corners, slice by slice of the triangles, without the knots' triangle lists. The sums do not depend
    // on the number of cores. Cost: linear in the corners.
    void ComputeVertexNormals();

    // Out: normal - the normalised area-weighted normal of vertex index ((0, 0, 0) when index is out of
    //      range or no set triangle uses it).
    void ComputeVertexNormal(int index, Toolbox::CVector<float>& normal) const;

    // One signed curvature value per vertex: the normal's dot product with the sum of the offsets of a
    // region of rings around the vertex (grown until its box is wider on average than a hundredth of the
    // mesh's smallest extent) and the cotangent-weighted edge offsets. Also sets the curvature extremes
    // (which always include 0). Needs current bounds and normals. Vertices at one position count as one
    // vertex of the surface (an STL mesh's facets are joined; its normal is the joined one) and get one
    // value. Cost: vertex count times region size.
    // progress: vertices done of the vertex count, about a hundred reports; an answer of false stops the
    // computation and empties the curvature. Returns false when stopped.
    bool ComputeCurvature(const CProgressManager& progress = CProgressManager());

    // The randomised segmentation into near-planar patches: 15 label sets (angle tolerances 15, 18, 20
    // degrees, five passes each), one label per vertex and set in its knot, the patch records, and the
    // patch boundary measure (three values in [0, 1] per vertex). Vertices at one position count as one
    // vertex and get one label per set. Nothing but sizing the patch sets for fewer than 10 vertices.
    // Reproducible: uses a private generator with a fixed seed.
    // progress: passes done of 15, reported after each pass; an answer of false stops after that pass,
    // before the boundary measure (a later run continues with the passes that are missing, from a fresh
    // generator). Returns false when stopped.
    bool ComputePatchCurvature(const CProgressManager& progress = CProgressManager());

    // This mesh becomes the vertex-wise blend (1 - t) a + t b: knots and triangles copied from a, positions
    // and normals blended (not renormalised), colour sets blended byte by byte when a is coloured (else
    // copied from a), names from a. Pending flags: bounds and render buffers. a or b may be this mesh.
    // Returns false, changing nothing, when the vertex or triangle counts differ or a is coloured and b has
    // fewer colour sets than a (InterpolationRefusal says which).
    bool Interpolate(float t, const CMesh& a, const CMesh& b);
    // Why Interpolate refuses a and b, as a phrase for a message ("" when it does not).
    static std::string InterpolationRefusal(const CMesh& a, const CMesh& b);

    // ---- Connectivity ----

    // The vertices that share a set triangle with vertex index.
    // In/out: neighbours - emptied first unless accumulate; then every other corner of every set triangle
    //         of the vertex is inserted.
    // Returns false when neighbours is null, index is out of range or the vertex has no triangles;
    // otherwise whether the set is non-empty.
    bool GetOneRing(int index, std::set<int>* neighbours, bool accumulate = false) const;

    // The same into a reused vector: neighbours is emptied, then receives the neighbours in ascending order
    // without repeats. Returns whether any was found (false for an index out of range).
    bool GetOneRing(int index, std::vector<int>& neighbours) const;

    // The angles at vertex i in the first two set triangles on the edge (i, j), each the angle between the
    // edges from i to the triangle's two other corners.
    // Out: angle0, angle1 - in radians; both 0 unless the edge has at least two such triangles.
    void GetEdgeAngles(int i, int j, float& angle0, float& angle1) const;

    // Adds to offsetSum the offsets (position of n - position of index) of the vertices n of a region grown
    // ring by ring around vertex index: the first pass adds the first two rings, every later pass one ring,
    // while the region's box is on average no wider than radius.
    // In/out: offsetSum - added to. Cost: the region's size times its valence.
    void SumRegionOffsets(int index, float radius, Toolbox::CVector<float>& offsetSum) const;

    // ---- Regions, components, merging ----

    // The region grown from seed: vertices reached ring by ring whose normal is within angleDeg of the
    // seed's vertex normal (the seed's whole one-ring is expanded untested). A vertex's normal is its smooth
    // normal when smooth normals exist. Vertices at one position count as one vertex with the joined
    // normal, so the region crosses the facets of an STL mesh and holds every vertex at a reached position.
    // Out: region - the seed and the accepted vertices; empty when seed is out of range.
    void GrowSelectionByAngle(int seed, std::set<int>& region, float angleDeg) const;

    // The connected components of the set triangles (triangles sharing a vertex, or vertices at one
    // position, are connected), in
    // ascending order of their smallest triangle index; inside a component the triangles are in merge order.
    // Out: components - replaced. Cost: near-linear in the corners.
    void FindConnectedComponents(std::vector<std::vector<int>>& components) const;

    // Out: target - cleared, then a copy of the component with the most triangles (the earliest of equal
    //      ones) as CopyTriangles makes it; empty when there is no set triangle. target may be this mesh.
    void ExtractLargestComponent(CMesh& target) const;

    // Inserts every corner other than vertex of every triangle incident to vertex (from its knot).
    // Out: neighbours - emptied first unless keep is set.
    // Returns false with nothing inserted for a vertex outside 0..count-1; otherwise whether the set is
    // not empty.
    bool GetNeighbourSet(int vertex, std::set<int>& neighbours, bool keep) const;

    // Copies the listed triangles and the vertices they use, renumbered in order of first use, with their
    // positions and the colours of the current colour set, into target (cleared and allocated through its
    // virtual slots). Triangles that are not set are skipped. Nothing when target is this mesh.
    void CopyTriangles(const std::vector<int>& triangles, CMesh& target) const;

    // This mesh becomes the concatenation of the non-null meshes (vertices, normals, current colours,
    // triangles with shifted indices); coincident vertices of different parts stay separate. A mesh may be
    // listed more than once, and this mesh may be listed. Marks the mesh coloured and runs Update.
    // Returns the answer of the update.
    bool Merge(const std::vector<CMesh*>& meshes);

    // ---- Clipboard ----

    // The clipboard mesh becomes the selected part of this mesh: the corner vertices of the selected
    // triangles (renumbered in ascending order of their index here) with their positions and colours in
    // every colour set, and the selected triangles in ascending order. Selected triangles that are out of
    // range or not set are left out.
    // In:  selection - triangle indices.
    // Out: clipboard - cleared and allocated through its virtual slots; its colour sets are named "default"
    //      and "unknown"; its coloured flag is this mesh's. Nothing when clipboard is this mesh.
    void CopySelection(const std::set<int>& selection, CMesh& clipboard) const;

    // As CopySelection (the clipboard's colour sets also get this mesh's names); then the selected
    // triangles are cleared here (corners -1, no longer listed by their knots). When more than a third of
    // the triangles are then unset the mesh is compacted: the vertices that no set triangle uses and the
    // unset triangles are dropped and the rest renumbered in order; the coloured flag is kept. Otherwise the
    // cleared slots stay for a later paste to fill. Marks every enabled update pending.
    void CutSelection(const std::set<int>& selection, CMesh& clipboard);

    // Merges the clipboard mesh into this mesh. A clipboard vertex at the position of a vertex of this mesh
    // maps to that vertex (the first of coincident ones); otherwise it takes a vertex that no triangle uses,
    // or a new one, and brings its position and colours (orange (255, 128, 64) when the clipboard is not
    // coloured). A clipboard triangle whose mapped vertices form a triangle of this mesh (in any corner
    // order) maps to that triangle; otherwise it takes an unset triangle slot, or a new one. This mesh
    // becomes coloured when the clipboard is. Marks every enabled update pending.
    // Out: pasted - replaced by the indices of the triangles the clipboard's triangles map to.
    // Cost: linear in the sizes of both meshes.
    void PasteSelection(const CMesh& clipboard, std::set<int>& pasted);

    // ---- Decimation ----

    // This mesh becomes source reduced towards targetTriangleCount triangles by quadric-error edge
    // collapses (see CMeshDecimationWrapper). Reads source only, so it may run on a worker thread while
    // source is not changed; the result is deterministic. source may be this mesh.
    // In:  targetTriangleCount - clamped to [0, set triangles of source]; progress - steps 1..20 of 20; a
    //      false answer stops at the next step and the partial result is still written.
    // Returns the answer of the last progress call (true without a callback).
    bool DecimateFrom(const CMesh& source, int targetTriangleCount, CProgressManager progress);

    // ---- Values kept from a mesh file ----

    // Keeps the normals and texture coordinates a file gave for the mesh's current positions, for the
    // writers (drawing uses the computed normals). Copies share them. Clear and every reader's assignment
    // drop them. Returns false, keeping nothing, when an array present does not hold one entry per vertex
    // or holds a value that is not finite (no file may carry one).
    bool SetFileAttributes(CVertexFileAttributes attributes);

    // The values kept by SetFileAttributes while they still describe this mesh: null when none are kept,
    // and null when the vertices have since changed in number or position (moved, mirrored, warped,
    // pasted into), since the values no longer fit them.
    // Out: stale - when not null, whether values are kept that no longer fit. Cost: one pass over the
    //      positions.
    const CVertexFileAttributes* GetFileAttributes(bool* stale = nullptr) const;

    // Keeps the colour of each triangle a file gave (PLY face colours), in triangle order, for the writers.
    // Copies share them; Clear and every reader's assignment drop them. Returns false, keeping nothing,
    // unless there is one colour per triangle (an empty list keeps none).
    bool SetFileFaceColors(ColorSet colors);

    // The colours kept by SetFileFaceColors while the triangles are those they were kept for (same count,
    // same corners): null when none are kept or the triangles have since changed (decimated, cut, pasted
    // into). Positions may move: a face keeps its colour.
    // Out: stale - when not null, whether colours are kept that no longer fit. Cost: one pass over the
    //      triangles.
    const ColorSet* GetFileFaceColors(bool* stale = nullptr) const;

    // ---- Self-check ----

    // Checks the invariants: knot and colour array sizes, knot i has index i, triangle j has index j, corners
    // unset or in range, knots and triangles agree both ways, current colour set in range, finite vertex
    // coordinates.
    // Out: why - one sentence naming the first violation; untouched when valid or null.
    // Cost: corners times valence.
    bool IsValid(std::string* why = nullptr) const;

    // ---- Accessors (no range checks: indices must be valid) ----

    int GetVertexCount() const { return static_cast<int>(m_vertices.size()); }
    int GetTriangleCount() const { return static_cast<int>(m_triangles.size()); }

    Toolbox::CPoint<float>& GetVertex(int i) { return m_vertices[i]; }
    const Toolbox::CPoint<float>& GetVertex(int i) const { return m_vertices[i]; }
    const std::vector<Toolbox::CPoint<float>>& GetVertices() const { return m_vertices; }

    // The normal array may be shorter than the vertex count until normals are computed or allocated.
    Toolbox::CVector<float>& GetVertexNormal(int i) { return m_vertexNormals[i]; }
    const Toolbox::CVector<float>& GetVertexNormal(int i) const { return m_vertexNormals[i]; }
    int GetVertexNormalCount() const { return static_cast<int>(m_vertexNormals.size()); }

    // The knot of vertex i, its triangle list built first when it is not (see the class comment).
    CKnot& GetKnot(int i)
    {
        EnsureKnotLists();
        return m_knots[i];
    }
    const CKnot& GetKnot(int i) const
    {
        EnsureKnotLists();
        return m_knots[i];
    }

    // True once the knots and their triangle lists are built (a mesh read from a file or a plug-in's record
    // has none until they are first needed).
    bool HasKnotLists() const { return m_knotLists.IsBuilt(); }

    TRI& GetTriangle(int i) { return m_triangles[i]; }
    const TRI& GetTriangle(int i) const { return m_triangles[i]; }

    // True when every corner of triangle i is set and below the vertex count. i must be in range.
    bool IsTriangleSet(int i) const;

    const Toolbox::CBoundingBox& GetBounds() const { return m_bounds; }

    // ((max x - min x) + (max y - min y) + (max z - min z)) / 400 of the bounds.
    float GetSizeScale() const { return m_bounds.GetBoxSizeScale(); }

    void SetAlpha(float alpha) { m_alpha = alpha; }
    float GetAlpha() const { return m_alpha; }

    // The accessor for readers of the curvature: runs a pending curvature computation (after the other
    // pending updates, which it needs) and clears its flag. progress as ComputeCurvature; a stop leaves the
    // curvature empty and pending.
    // Returns whether the curvature holds one value per vertex (false for an empty mesh).
    bool EnsureCurvature(const CProgressManager& progress = CProgressManager());

    // Curvature per vertex (empty until computed; readers go through EnsureCurvature) and its extremes.
    const std::vector<float>& GetCurvature() const { return m_curvature; }
    float GetCurvatureMin() const { return m_curvatureMin; }
    float GetCurvatureMax() const { return m_curvatureMax; }

    // Smooth normals (no operation fills them; when present they replace the vertex normals in the
    // curvature and the region growing).
    const std::vector<Toolbox::CVector<float>>& GetSmoothNormals() const { return m_smoothNormals; }

    // Patch segmentation results: kPatchSetCount label sets of patch records, and per vertex three boundary
    // values (one per angle tolerance).
    const std::vector<std::vector<PatchRecord>>& GetPatchSets() const { return m_patchSets; }
    const std::vector<Toolbox::CVector<float>>& GetPatchBoundaryMeasure() const { return m_patchBoundary; }
    // The label set last shown by the patch colour mode; -1 when none.
    int GetCurrentPatchSet() const { return m_currentPatchSet; }

    // ---- Colour sets ----

    // True when the colour sets hold real colours.
    bool IsColored() const { return m_colored; }
    void SetColored(bool colored) { m_colored = colored; }

    int GetColorSetCount() const { return static_cast<int>(m_colorSets.size()); }
    int GetCurrentColorSet() const { return m_currentColorSet; }

    // The three bytes of vertex i in the current colour set, or in colour set k.
    std::uint8_t* GetVertexColor(int i) { return m_colorSets[m_currentColorSet][i].data(); }
    const std::uint8_t* GetVertexColor(int i) const { return m_colorSets[m_currentColorSet][i].data(); }
    std::uint8_t* GetVertexColorInSet(int i, int k) { return m_colorSets[k][i].data(); }
    const std::uint8_t* GetVertexColorInSet(int i, int k) const { return m_colorSets[k][i].data(); }

    // Makes count colour sets of one entry per vertex (entries already present remain), named "default"
    // (the first) and "unknown" (the others); coloured when count > 0. The current set is kept in range.
    void SetColorSetCount(int count);

    // Replaces the colour sets and their names and marks the mesh coloured; the current set is kept in
    // range. Returns false, changing nothing, when the counts of sets and names differ or a set does not
    // hold one entry per vertex.
    bool SetColorSets(const std::vector<ColorSet>& sets, const std::vector<std::string>& names);

    // Out: set, name - copies of colour set k and its name; unchanged on failure.
    // Returns false when k is out of range.
    bool GetColorSet(int k, ColorSet& set, std::string& name) const;

    // Selects colour set k (a negative k selects 0, one beyond the last selects the last) and refreshes
    // the colours of existing render buffers: the colour mode last applied when there is one, else the
    // colours that UpdateRenderBuffers writes.
    void SetCurrentColorSet(int k);

    // ---- Colour modes ----

    // Reads the diffuse colour of the current OpenGL front material; installed by the OpenGL side
    // (SetMaterialColorFunction), so that the model needs no GL. Returns false when it cannot.
    using MaterialColorFunction = bool (*)(float rgb[3]);

    // Installs the material reader of colour modes 1 and 2 (null: they use (0.8, 0.8, 0.8)).
    static void SetMaterialColorFunction(MaterialColorFunction function);

    // Writes the colour part (r, g, b, a) of every interleaved render record from one source, then records
    // the mode, copies the colours to the colour array and rebuilds the sorted batch. With A the mesh's
    // alpha: 1 front material diffuse, alpha 1; 2 the same, alpha A; 3 current colour set (orange
    // (255, 125, 64) / 255 when the mesh is not coloured), alpha 1; 4 the same, alpha A; 5 grey 0.3 where
    // the curvature is >= 0, else 0.8, alpha A; 6 the colour of the vertex's label in patch set patchSet
    // (label 0 black, the others from a generator seeded with 1071), alpha A, and the current patch set
    // becomes patchSet; 7 white where 1 - mean of the patch boundary measure is above 0.25, else blue,
    // alpha A. Any other mode writes no colour. Vertices without the value a mode reads keep their colour.
    // Nothing is written before the render buffers exist.
    void SetColorMode(unsigned mode, int patchSet);

    // SetColorMode(3, 0) and SetColorMode(4, 0).
    void SetColorModeColorSet() { SetColorMode(3, 0); }
    void SetColorModeColorSetAlpha() { SetColorMode(4, 0); }

    // ---- Render buffers (for the OpenGL side) ----

    // The colour mode last applied to the render buffer; 0 = none.
    int GetColorMode() const { return m_colorMode; }

    // Installs the function that Render draws with (null: Render only updates). Set once at start-up.
    static void SetRenderFunction(RenderFunction function);

    // True once UpdateRenderBuffers has allocated the interleaved buffer.
    bool HasRenderBuffers() const { return !m_renderBuffer.empty(); }

    // kRenderRecordFloats per vertex, GetVertexCount() records. Only the mesh writes them (updates and colour
    // modes), so that every change is counted in the version below.
    const float* GetRenderBuffer() const { return m_renderBuffer.data(); }

    // Names this mesh's render buffers to the OpenGL side, which keeps buffer objects under this number
    // (see CRenderSerial: a copy has its own, a move takes it along).
    std::uint64_t GetRenderSerial() const { return m_renderSerial.Get(); }

    // Versions of the render records and of the index buffer: each changes whenever its buffer is rewritten
    // or freed (an update of the render buffers, a colour mode or colour set that changes a colour), and
    // only then, so that a copy of the buffers made at one version is current while the version stays.
    std::uint64_t GetRenderRecordsVersion() const { return m_renderRecordsVersion; }
    std::uint64_t GetRenderIndicesVersion() const { return m_renderIndicesVersion; }

    // Three vertex indices per drawn (set) triangle; GetRenderTriangleCount() triples.
    const std::uint32_t* GetRenderIndices() const { return m_renderIndices.data(); }
    int GetRenderTriangleCount() const { return m_renderTriangleCount; }

    // One centroid per drawn triangle, in the order of the index buffer (of the positions of the last
    // render buffer update).
    const std::vector<Toolbox::CPoint<float>>& GetTriangleCentroids() const;

    // Separate copies of the interleaved buffer: three, three and four floats per vertex (null before the
    // first render buffer update).
    const float* GetPositionArray() const;
    const float* GetNormalArray() const;
    const float* GetColorArray() const;

    // Copies the colour part of every interleaved record into the colour array when that array has been
    // made; nothing when it has not (it is then made with the current colours when first read), or the
    // mesh has no vertices.
    void CopyRenderColors();

    // Makes the sorted batch read this mesh's render buffer and index buffer in place (no copy); nothing
    // when it already does and the buffers have not been rewritten since (new colours reach it as they are).
    void RebuildSortedBatch();

    // The sorted batch, first pointed at the render buffers when they were rewritten or a colour change
    // marked it (SetColorMode and SetCurrentColorSet only mark it: opaque drawing never uses it). The const
    // form answers the batch as last built.
    CSortedTriangleBatch& GetSortedBatch();
    const CSortedTriangleBatch& GetSortedBatch() const { return m_sortedBatch; }

private:
    // The surface as the user sees it: a copy in which vertices at one position (every facet corner of an
    // STL mesh is stored apart) are one vertex, so that rings, normals and regions run across facets.
    // Out: welded - the distinct positions (in order of first occurrence) and the set triangles on them;
    //      slot - per vertex of this mesh, its vertex in welded.
    // Returns false, building nothing, when no two vertices share a position. Cost: linear in the corners.
    bool BuildWeldedSurface(CMesh& welded, std::vector<int>& slot) const;

    // Gives welded the smooth normals of this mesh (one per welded vertex, from its first vertex here);
    // nothing when this mesh has none.
    void CarrySmoothNormals(CMesh& welded, const std::vector<int>& slot) const;

    // The welded forms of the computations of the same names: run on welded, results copied back to every
    // vertex at the position.
    bool ComputeCurvatureWelded(CMesh& welded, const std::vector<int>& slot,
                                const CProgressManager& progress);
    bool ComputePatchCurvatureWelded(CMesh& welded, const std::vector<int>& slot,
                                     const CProgressManager& progress);

    // Builds the knots and their triangle lists unless they are built; safe for concurrent readers. Every
    // reader of the knots goes through it (GetKnot, or a call at the start of an operation that reads
    // m_knots).
    void EnsureKnotLists() const
    {
        if (!m_knotLists.IsBuilt())
            BuildKnotLists();
    }
    // Makes one knot per vertex (index i, kept patch labels) when the knots are missing; each knot's list
    // becomes the triangles whose corners hold its vertex, in ascending triangle order, all in one block.
    void BuildKnotLists() const;
    // Copies other's knots with the state of their lists.
    void CopyKnots(const CMesh& other);

    // Pending flags = every enabled computation; called by every structural change.
    void MarkAllPending() { m_pendingFlags = m_enabledFlags & kUpdateAll; }

    // The normal used by curvature and region growing: the smooth normal when smooth normals exist,
    // otherwise the vertex normal; (0, 0, 0) when the array does not reach index.
    Toolbox::CVector<float> GetRegionNormal(int index) const;

    // The vertex normal, or (0, 0, 0) when the normal array does not reach index.
    Toolbox::CVector<float> GetVertexNormalOrZero(int index) const;

    // The colour of vertex i in the current colour set, or black when there is no colour set.
    Color GetCurrentColorOrBlack(int i) const;

    // Keeps the current colour set within the colour sets (0 when there is none).
    void ClampCurrentColorSet();

    // Writes the colour part of the interleaved records (current colour set, or grey when not coloured).
    void FillRenderColors();

    // Patch segmentation steps.
    void GrowPatches(int labelSet, float cosTolerance, int maxAbsorbed, int reserve,
                     std::vector<int>& permutation, Platform::CRandom15& random);
    void ComputePatchBoundaryMeasure();

    // Drops the unset triangles and the vertices no triangle uses, renumbering the rest in order; keeps
    // the colour sets (of the kept vertices), their names, the current set and the coloured flag.
    void CompactAfterCut();

    // Frees the render buffers, their capacities and the sorted batch.
    void FreeRenderBuffers();

    // Make the position, normal and colour arrays, or the centroids, from the render buffers when the last
    // update left them stale. They are caches of the buffers: reading them fills them, hence const.
    void MakeSeparateArrays() const;
    void MakeTriangleCentroids() const;

    std::vector<Toolbox::CPoint<float>> m_vertices;
    std::vector<Toolbox::CVector<float>> m_vertexNormals;
    std::vector<Toolbox::CVector<float>> m_smoothNormals;
    std::vector<float> m_curvature;
    std::vector<Toolbox::CVector<float>> m_patchBoundary;
    // Empty, or one per vertex once built. Mutable: a const reader builds them on first use
    // (EnsureKnotLists).
    mutable std::vector<CKnot> m_knots;
    // The triangle lists built in one go (each knot views its range); freed only when no knot refers to it
    // any more (Clear, Allocate, Interpolate, a new build).
    mutable std::unique_ptr<int[]> m_triangleBlock;
    // Whether the knots and their triangle lists are built; an empty mesh's are.
    CBuildLatch m_knotLists{true};
    std::vector<ColorSet> m_colorSets;
    std::vector<TRI> m_triangles;
    Toolbox::CBoundingBox m_bounds;
    float m_curvatureMin = 0.0f;
    float m_curvatureMax = 0.0f;
    float m_alpha = 0.8f;
    int m_currentColorSet = 0;
    std::vector<std::string> m_colorSetNames;
    int m_colorMode = 0;
    int m_currentPatchSet = -1;
    std::vector<std::vector<PatchRecord>> m_patchSets;
    bool m_colored = false;
    mutable std::vector<Toolbox::CPoint<float>> m_triangleCentroids;
    mutable bool m_centroidsStale = false;
    int m_pendingFlags = 0;
    // The render arrays are completely written after they are sized, so they are not zero-filled first.
    using RenderFloats = std::vector<float, Toolbox::DefaultInitAllocator<float>>;
    RenderFloats m_renderBuffer;
    std::vector<std::uint32_t, Toolbox::DefaultInitAllocator<std::uint32_t>> m_renderIndices;
    int m_renderVertexCapacity = 0;
    int m_renderTriangleCapacity = 0;
    int m_renderTriangleCount = 0;
    CSortedTriangleBatch m_sortedBatch;
    bool m_sortedBatchStale = false;
    bool m_sortedGeometryStale = false; // the render buffers changed since the batch took its geometry
    mutable RenderFloats m_positionArray;
    mutable RenderFloats m_normalArray;
    mutable RenderFloats m_colorArray;
    mutable bool m_separateArraysStale = false;
    // Kept by SetFileAttributes, with a checksum of the positions they were kept for.
    std::shared_ptr<const CVertexFileAttributes> m_fileAttributes;
    std::uint64_t m_fileAttributesPositions = 0;
    // Kept by SetFileFaceColors, with a checksum of the triangles they were kept for.
    std::shared_ptr<const ColorSet> m_fileFaceColors;
    std::uint64_t m_fileFaceColorsTriangles = 0;
    CRenderSerial m_renderSerial;
    std::uint64_t m_renderRecordsVersion = CRenderSerial::Next();
    std::uint64_t m_renderIndicesVersion = CRenderSerial::Next();
    int m_enabledFlags = 0;
};
