/*
 * Keeps the render records and indices of meshes in OpenGL buffer objects, uploaded on demand and
 * found again by render serial. Bind drives the work: it deletes the buffers of released serials,
 * compares the versions noted in the mesh's entry with the mesh's own, and sends what differs
 * through Upload. A release may come from a thread without the context, so OnRelease only queues
 * the serial under the registry mutex and leaves the GL deletion to the next Bind.
 */
#include "toolbox/gl/CMeshBufferCache.h"

#include "toolbox/CMesh.h"
#include "toolbox/CRenderSerial.h"
#include "toolbox/gl/CMeshDetailLevels.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <mutex>

namespace
{

// Every cache alive, so that a released serial reaches each; the mutex also guards the caches' entry maps
// against changes while a release (from any thread) looks into them.
std::mutex g_registryMutex;
std::vector<CMeshBufferCache*> g_caches;

// Not guarded by the mutex: only the calls of the drawing thread touch it, and OnRelease does not.
CMeshBufferCache* g_active = nullptr;

} // namespace

CMeshBufferCache::CMeshBufferCache()
{
    InstallReleaseFunction();
    const std::lock_guard lock(g_registryMutex);
    g_caches.push_back(this);
}

CMeshBufferCache::~CMeshBufferCache()
{
    if (g_active == this)
        g_active = nullptr;
    const std::lock_guard lock(g_registryMutex);
    g_caches.erase(std::remove(g_caches.begin(), g_caches.end(), this), g_caches.end());
}

void CMeshBufferCache::Activate()
{
    m_glContext = glXGetCurrentContext();
    g_active = m_glContext != nullptr ? this : nullptr;
}

void CMeshBufferCache::Deactivate()
{
    g_active = nullptr;
}

CMeshBufferCache* CMeshBufferCache::Current()
{
    if (g_active == nullptr || g_active->m_glContext != glXGetCurrentContext())
        return nullptr;
    return g_active;
}

void CMeshBufferCache::InstallReleaseFunction()
{
    static std::once_flag installed;
    std::call_once(installed, [] { CRenderSerial::SetReleaseFunction(&CMeshBufferCache::OnRelease); });
}

void CMeshBufferCache::OnRelease(std::uint64_t serial)
{
    {
        const std::lock_guard lock(g_registryMutex);
        for (CMeshBufferCache* cache : g_caches)
        {
            // A serial without an entry is not queued, so m_released holds only work for this
            // cache.
            if (cache->m_entries.count(serial) != 0)
                cache->m_released.push_back(serial);
        }
    }
    // Called after the registry lock is given up: dropping a level destroys a mesh, whose own
    // release comes back into OnRelease and would lock the same mutex again.
    CMeshDetailLevels::Release(serial);
}

void CMeshBufferCache::DeleteReleased()
{
    // Taken on every bind: releases come from any thread.
    const std::lock_guard lock(g_registryMutex);
    for (const std::uint64_t serial : m_released)
    {
        // A serial queued twice finds no entry the second time and is skipped.
        const auto found = m_entries.find(serial);
        if (found == m_entries.end())
            continue;
        DeleteEntry(found->second);
        m_entries.erase(found);
    }
    m_released.clear();
}

void CMeshBufferCache::DeleteEntry(CEntry& entry)
{
    const GLuint names[2] = {entry.records, entry.indices};
    glDeleteBuffers(2, names); // zero names are ignored
    entry = CEntry();
}

void CMeshBufferCache::Free()
{
    const std::lock_guard lock(g_registryMutex);
    for (auto& [serial, entry] : m_entries)
        DeleteEntry(entry);
    m_entries.clear();
    m_released.clear();
    if (g_active == this)
        g_active = nullptr;
}

void CMeshBufferCache::Abandon()
{
    const std::lock_guard lock(g_registryMutex);
    m_entries.clear();
    m_released.clear();
    if (g_active == this)
        g_active = nullptr;
}

bool CMeshBufferCache::Upload(unsigned target, unsigned& name, std::size_t& size, const void* data,
                              std::size_t bytes)
{
    while (glGetError() != GL_NO_ERROR)
    {
        // errors of earlier calls are not this upload's
    }
    if (name == 0)
        glGenBuffers(1, &name);
    glBindBuffer(target, name);
    // A store of the same size is refilled in place, any other size gets a new store. A fresh name
    // has size 0, so a first upload of 1200 bytes goes through glBufferData and a later one of
    // 1200 through glBufferSubData.
    if (bytes == size)
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    else
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    ++m_uploads;
    if (glGetError() != GL_NO_ERROR)
    {
        // With size 0 the next non-empty upload allocates a store instead of writing into one that
        // may not exist.
        size = 0;
        return false;
    }
    size = bytes;
    return true;
}

bool CMeshBufferCache::Bind(const CMesh& mesh, bool indices)
{
    DeleteReleased();
    const int vertexCount = mesh.GetVertexCount();
    if (!mesh.HasRenderBuffers() || vertexCount <= 0)
        return false;
    // Needs no lock: only the drawing thread changes the map, and other threads merely search it.
    // The insertion below does lock, since it could rehash the map during such a search.
    auto found = m_entries.find(mesh.GetRenderSerial());
    if (found == m_entries.end())
    {
        const std::lock_guard lock(g_registryMutex);
        found = m_entries.emplace(mesh.GetRenderSerial(), CEntry()).first;
    }
    CEntry& entry = found->second;
    bool ok = true;
    if (entry.recordsVersion != mesh.GetRenderRecordsVersion())
    {
        const std::size_t bytes =
            static_cast<std::size_t>(vertexCount) * CMesh::kRenderRecordFloats * sizeof(float);
        ok = Upload(GL_ARRAY_BUFFER, entry.records, entry.recordBytes, mesh.GetRenderBuffer(), bytes);
        entry.recordsVersion = ok ? mesh.GetRenderRecordsVersion() : 0;
    }
    if (ok && indices && entry.indicesVersion != mesh.GetRenderIndicesVersion())
    {
        // Widened before multiplying: 800 million triangles have 2.4 billion indices, more than an
        // int holds.
        const std::size_t bytes =
            static_cast<std::size_t>(mesh.GetRenderTriangleCount()) * 3 * sizeof(std::uint32_t);
        ok = Upload(GL_ELEMENT_ARRAY_BUFFER, entry.indices, entry.indexBytes, mesh.GetRenderIndices(), bytes);
        entry.indicesVersion = ok ? mesh.GetRenderIndicesVersion() : 0;
    }
    if (!ok)
    {
        // The card cannot hold this mesh: free what it has of it, and draw it from client memory.
        Unbind();
        const std::lock_guard lock(g_registryMutex);
        DeleteEntry(entry);
        m_entries.erase(found);
        return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, entry.records);
    // With a buffer left bound here, glDrawElements would take a client memory pointer for an
    // offset into it, hence the 0 when indices is false.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices ? entry.indices : 0);
    return true;
}

void CMeshBufferCache::Unbind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
