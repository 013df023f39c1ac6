/*
 * Draws a mesh part of the way towards a second mesh, on the graphics card through a vertex
 * program or by computing the vertices on the CPU. UpdateRenderBuffers flattens the target mesh
 * into float arrays that run parallel to this mesh's own vertices, and both drawing paths read
 * those arrays. Render checks through CanRender that the two shapes match before it picks a path.
 * The blend factor is read at drawing time, so changing it needs no new buffers, while a changed
 * shape does.
 */
#include "toolbox/gl/CCgMesh.h"

#include "toolbox/gl/CMeshBufferCache.h"
#include "toolbox/gl/CMorphVertexProgram.h"
#include "toolbox/gl/EvaluateMorphVertex.h"

#include "toolbox/CWorkerPool.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>

namespace
{
// Below this many vertices per core the CPU path evaluates on the calling thread alone.
constexpr int kVerticesPerSlice = 16384;

// A byte offset into the bound buffer object, in the pointer argument that GL takes it in.
const void* BufferOffset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}
// The normalised blend (1 - factor) x from + factor x to of two normals.
void BlendNormal(const float* from, const float* to, float factor, float* normal)
{
    // Holds the squared length; the root is taken at the division.
    float length = 0;
    for (int k = 0; k < 3; ++k)
    {
        normal[k] = from[k] * (1.0f - factor) + to[k] * factor;
        length += normal[k] * normal[k];
    }
    // Opposite normals blended at 0.5 cancel to zero; they stay zero rather than being divided by
    // zero.
    if (length > 0)
        for (int k = 0; k < 3; ++k)
            normal[k] /= std::sqrt(length);
}

} // namespace

CCgMesh::CCgMesh() : CMesh(kUpdateVertexNormals), m_targetMesh(kUpdateVertexNormals)
{
}

CCgMesh::~CCgMesh() = default;

// With the target arrays empty, CanRender answers false until UpdateRenderBuffers fills them
// again. The blend factor and the program are kept.
void CCgMesh::Clear()
{
    CMesh::Clear();
    m_targetPositions = {};
    m_targetNormals = {};
    m_targetMesh.Clear();
    m_cpuPositions = {};
    m_cpuColors = {};
}

// Only the mesh is copied here; the flat arrays that are drawn still hold the previous target
// until UpdateRenderBuffers runs.
void CCgMesh::SetTargetMesh(const CMesh& mesh)
{
    m_targetMesh = mesh;
}

// The value is stored as given, without clamping to 0..1, and is used from the next Render on.
void CCgMesh::SetBlend(float blend)
{
    m_blend = blend;
}

int CCgMesh::UpdateRenderBuffers()
{
    // Runs before the copying below, which reads the vertex normals this update produces.
    if (m_targetMesh.GetUpdateFlags() != 0)
        m_targetMesh.Update(CProgressManager());
    const auto ownCount = static_cast<std::size_t>(GetVertexCount());
    // The arrays grow but are not shrunk here, so after a change to a smaller mesh they can be
    // longer than needed.
    if (m_targetPositions.size() < ownCount * 3)
    {
        m_targetPositions.assign(ownCount * 3, 0.0f);
        m_targetNormals.assign(ownCount * 3, 0.0f);
    }
    // The smaller count keeps both the reads from the target and the writes into the arrays in
    // range when the meshes differ.
    const int copied = std::min(GetVertexCount(), m_targetMesh.GetVertexCount());
    for (int v = 0; v < copied; ++v)
    {
        const Toolbox::CPoint<float>& p = m_targetMesh.GetVertex(v);
        const Toolbox::CVector<float> n = v < m_targetMesh.GetVertexNormalCount()
                                              ? m_targetMesh.GetVertexNormal(v)
                                              : Toolbox::CVector<float>();
        float* position = &m_targetPositions[static_cast<std::size_t>(v) * 3];
        float* normal = &m_targetNormals[static_cast<std::size_t>(v) * 3];
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
        normal[0] = n.x;
        normal[1] = n.y;
        normal[2] = n.z;
    }
    return CMesh::UpdateRenderBuffers();
}

// Equal vertex and triangle counts let this mesh's indices serve both shapes. The size test guards
// the drawing paths, which read three floats per own vertex from the target arrays; it is >=
// because those may be longer.
bool CCgMesh::CanRender() const
{
    return !m_targetPositions.empty() && HasRenderBuffers() &&
           m_targetMesh.GetTriangleCount() == GetTriangleCount() &&
           m_targetMesh.GetVertexCount() == GetVertexCount() &&
           m_targetPositions.size() >= static_cast<std::size_t>(GetVertexCount()) * 3;
}

void CCgMesh::Render(const std::set<int>& /*selection*/, bool transparent, bool useColors,
                     bool /*curvatureColoring*/, int /*patchSet*/, int /*unused*/)
{
    if (!CanRender())
        return;
    // The program draws the opaque morph shading; anything else is blended on the CPU.
    if (useColors && !transparent && m_program != nullptr && m_program->IsValid())
        RenderWithProgram();
    else
        RenderOnCpu(transparent, useColors);
}

void CCgMesh::RenderWithProgram()
{
    m_program->Bind(m_blend);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Selected before colour material is enabled, since GL starts copying the current colour into
    // the tracked material at once.
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // This shape's records and indices come from the context's buffer objects when it has some (uploaded
    // again only after a change), else from client memory; the target shape always from client memory.
    CMeshBufferCache* cache = CMeshBufferCache::Current();
    const bool bound = cache != nullptr && cache->Bind(*this, true);
    if (bound)
    {
        // One record holds colour (4 floats), normal (3) and position (3), so with 4-byte floats
        // they start at bytes 0, 16 and 28.
        constexpr GLsizei stride = kRenderRecordFloats * sizeof(float);
        glColorPointer(4, GL_FLOAT, stride, BufferOffset(0));
        glNormalPointer(GL_FLOAT, stride, BufferOffset(4 * sizeof(float)));
        glVertexPointer(3, GL_FLOAT, stride, BufferOffset(7 * sizeof(float)));
        // GL remembers the bound buffer at each pointer call, so the three pointers above stay
        // valid. It has to be unbound before the target arrays are set, or their addresses would
        // be taken as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    else
    {
        glVertexPointer(3, GL_FLOAT, 0, GetPositionArray());
        glNormalPointer(GL_FLOAT, 0, GetNormalArray());
        glColorPointer(4, GL_FLOAT, 0, GetColorArray());
    }
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Three floats per vertex: the target position travels on unit 0 and the target normal on unit
    // 1.
    glTexCoordPointer(3, GL_FLOAT, 0, m_targetPositions.data());
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, 0, m_targetNormals.data());
    // With the index buffer bound, the null pointer means offset 0 in it; otherwise the indices
    // are read from client memory.
    glDrawElements(GL_TRIANGLES, GetRenderTriangleCount() * 3, GL_UNSIGNED_INT,
                   bound ? nullptr : GetRenderIndices());
    if (bound)
        CMeshBufferCache::Unbind();
    // Unit 1 is still the active client unit here, so its array is switched off first, then unit
    // 0's, which also leaves unit 0 active for later drawing.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_COLOR_MATERIAL);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    m_program->Unbind();
}

void CCgMesh::RenderOnCpu(bool transparent, bool useColors)
{
    // Supplies the uniforms when no program was set, so that the CPU path works without one.
    CMorphVertexProgram defaults;
    const CMorphUniforms uniforms =
        (m_program != nullptr ? *m_program : defaults).GetCurrentUniforms(m_blend);
    const int vertexCount = GetVertexCount();
    // Kept between frames: every entry is overwritten below.
    std::vector<float>& positions = m_cpuPositions;
    std::vector<float>& colors = m_cpuColors;
    positions.resize(static_cast<std::size_t>(vertexCount) * 3);
    colors.resize(static_cast<std::size_t>(vertexCount) * 4);
    if (!useColors)
        m_cpuNormals.resize(static_cast<std::size_t>(vertexCount) * 3);
    const float* ownPositions = GetPositionArray();
    const float* ownNormals = GetNormalArray();
    const float* ownColors = GetColorArray();
    // Evaluates the vertices first to last - 1. It writes only to those vertices' own entries, so
    // slices can run at the same time without locking.
    const auto evaluate = [&](int first, int last)
    {
        for (int v = first; v < last; ++v)
        {
            const std::size_t k = static_cast<std::size_t>(v) * 3;
            std::array<float, 3> position;
            std::array<float, 4> color;
            EvaluateMorphVertex(ownPositions + k, &m_targetPositions[k], ownNormals + k, &m_targetNormals[k],
                                ownColors[static_cast<std::size_t>(v) * 4 + 3], uniforms, position, color);
            std::copy(position.begin(), position.end(), positions.begin() + static_cast<std::ptrdiff_t>(k));
            // Scales the computed alpha, so a vertex that is already partly transparent becomes
            // more so.
            if (transparent)
                color[3] *= kTransparentAlpha;
            std::copy(color.begin(), color.end(), colors.begin() + static_cast<std::ptrdiff_t>(v) * 4);
            // The lit path takes its normals from here; the coloured path has its shading in the
            // colours already.
            if (!useColors)
                BlendNormal(ownNormals + k, &m_targetNormals[k], uniforms.factor,
                            &m_cpuNormals[k]);
        }
    };
    // Each vertex is independent: large meshes are evaluated in one slice per core.
    const int slices = vertexCount < kVerticesPerSlice
                           ? 1
                           : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                        vertexCount / kVerticesPerSlice);
    // The shared pool runs the slices on this thread and its workers, and passes an exception on to here.
    Toolbox::CWorkerPool::Shared().Run(static_cast<std::size_t>(slices),
                                       [&](std::size_t slice)
                                       {
                                           // The 64-bit product cannot overflow for large meshes.
                                           // Neighbouring slices share a bound, so no vertex is
                                           // skipped or done twice: 50000 vertices on 8 cores make
                                           // 3 slices, split at 16666 and 33333.
                                           const auto s = static_cast<std::int64_t>(slice);
                                           evaluate(static_cast<int>(vertexCount * s / slices),
                                                    static_cast<int>(vertexCount * (s + 1) / slices));
                                       });
    // Saves what is changed below, including the material's diffuse colour under the lighting bit;
    // glPopAttrib puts it all back. Client arrays are not covered and are switched off by hand.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT);
    glDisable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    if (useColors)
    {
        // The morph shading's own colours, unlit.
        glDisable(GL_LIGHTING);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colors.data());
    }
    else
    {
        // The current material, lit; a transparent drawing takes the material's alpha down as well.
        glEnable(GL_LIGHTING);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, m_cpuNormals.data());
        if (transparent)
        {
            float diffuse[4] = {};
            glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
            // The smaller value wins, so a material that is already fainter than kTransparentAlpha
            // is not made more opaque.
            diffuse[3] = std::min(diffuse[3], kTransparentAlpha);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        }
    }
    if (transparent)
    {
        // What lies behind shows through; the surface leaves the depth buffer alone.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    }
    glDrawElements(GL_TRIANGLES, GetRenderTriangleCount() * 3, GL_UNSIGNED_INT, GetRenderIndices());
    // Only one of the colour and normal arrays was enabled; disabling the other has no effect.
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
}
