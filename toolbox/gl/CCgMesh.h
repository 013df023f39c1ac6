#pragma once

#include "toolbox/CMesh.h"

#include <vector>

class CMorphVertexProgram;

// A mesh drawn as a blend between its own shape and a second mesh of the same vertex and triangle counts,
// the target shape: vertex v moves from its own position towards target vertex v by the blend factor. With
// a valid morph vertex program the blend and the lighting run on the graphics card: the target positions
// and normals travel as the texture coordinates of units 0 and 1. Without one (no program given, or one that
// did not compile) the same arithmetic runs on the CPU and the result is drawn unlit with its colours. With
// the program, this shape's render records and indices come from the current CMeshBufferCache when there
// is one.
// Render does not run Update: the owner keeps the render buffers current (Update or UpdateRenderBuffers
// after every change of either shape) and sets the blend before drawing.
class CCgMesh : public CMesh
{
public:
    // An empty mesh (update mask 1) with an empty target (update mask 1), blend 0 and no program.
    CCgMesh();
    ~CCgMesh() override;

    CCgMesh(const CCgMesh&) = delete;
    CCgMesh& operator=(const CCgMesh&) = delete;

    // Draws the blended shape; nothing when the target arrays are not filled yet or the target's vertex or
    // triangle count differs from this mesh's. useColors: the morph shading (by the program when there is
    // one); off, the blended shape is lit with the current material instead. transparent: drawn with
    // kTransparentAlpha blended over what is behind it (on the CPU). The other arguments have no effect.
    // Restores the client arrays, colour material, blending and the client's active texture unit (0).
    // Needs a current GL context.
    void Render(const std::set<int>& selection, bool transparent, bool useColors, bool curvatureColoring,
                int patchSet, int unused) override;

    // CMesh::Clear, then frees the target arrays and clears the target mesh.
    void Clear() override;

    // Fills the target arrays from the target mesh (its pending update runs first, so that its normals
    // exist), copying min(own, target) vertices into arrays sized for this mesh (the rest zero), then
    // CMesh::UpdateRenderBuffers. Returns the vertex count.
    int UpdateRenderBuffers() override;

    // The target mesh becomes a copy of mesh.
    virtual void SetTargetMesh(const CMesh& mesh);

    // The blend factor: 0 draws this shape, 1 the target shape.
    virtual void SetBlend(float blend);

    virtual CMesh& GetTargetMesh() { return m_targetMesh; }
    virtual const CMesh& GetTargetMesh() const { return m_targetMesh; }
    virtual float GetBlend() const { return m_blend; }

    // The program to draw with (borrowed; null draws on the CPU). Its context must be current at Render.
    void SetVertexProgram(const CMorphVertexProgram* program) { m_program = program; }

    // True when Render would draw: target arrays filled and counts equal.
    bool CanRender() const;

    // The opacity of a transparent drawing.
    static constexpr float kTransparentAlpha = 0.7f;

private:
    void RenderWithProgram();
    void RenderOnCpu(bool transparent, bool useColors);

    std::vector<float> m_targetPositions;
    std::vector<float> m_targetNormals;
    // The CPU path's blended positions and colours of the last frame.
    std::vector<float> m_cpuPositions;
    std::vector<float> m_cpuColors;
    std::vector<float> m_cpuNormals; // the blended normals of the material path
    CMesh m_targetMesh;
    float m_blend = 0.0f;
    const CMorphVertexProgram* m_program = nullptr;
};
