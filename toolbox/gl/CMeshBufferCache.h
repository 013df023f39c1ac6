#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CMesh;

// The buffer objects of the meshes drawn with one OpenGL context: per mesh (by its render serial) one buffer
// of its interleaved render records and one of its index buffer, each uploaded again only when the mesh's
// version of it has changed since the last upload. A mesh that goes away (its serial released) has its
// buffers deleted the next time this cache is used with its context current.
//
// The owner of a context makes its cache active while the context is current (Activate); drawing code asks
// for Current(), which answers the active cache only while the context it was activated with is still the
// current one, so that buffers are never looked up in another context. Without a current cache, drawing
// takes the meshes from client memory. All calls but the release run on the thread that draws.
class CMeshBufferCache
{
public:
    CMeshBufferCache();
    // Deletes nothing in GL (call Free first, with the context current); stops being active.
    ~CMeshBufferCache();
    CMeshBufferCache(const CMeshBufferCache&) = delete;
    CMeshBufferCache& operator=(const CMeshBufferCache&) = delete;

    // Makes this the active cache, tied to the GL context current now (none current: nothing is active).
    void Activate();

    // No cache is active any more.
    static void Deactivate();

    // The active cache when the context it was activated with is current; null otherwise.
    static CMeshBufferCache* Current();

    // Deletes every buffer object of the cache and stops being active. Needs its context current.
    void Free();

    // Forgets every buffer object without deleting it (its context is gone, and the objects with it) and
    // stops being active.
    void Abandon();

    // Binds the buffer of mesh's render records to GL_ARRAY_BUFFER and, with indices, that of its index
    // buffer to GL_ELEMENT_ARRAY_BUFFER (else that target is unbound), uploading first what changed since
    // the last upload. Deletes the buffers of released meshes first. Returns false, with no buffer bound,
    // when the mesh has no render buffers or the graphics card cannot hold them; the caller then draws from
    // client memory. Needs this cache's context current.
    bool Bind(const CMesh& mesh, bool indices);

    // Unbinds both targets.
    static void Unbind();

    // While set, the context's view is being turned, zoomed or panned: large meshes are drawn from their
    // coarse level of detail when it is ready (see CMeshDetailLevels). Off at construction.
    void SetMoving(bool moving) { m_moving = moving; }
    bool IsMoving() const { return m_moving; }
    // Drawing notes each frame that drew a coarse level; the view asks once it rests whether one did since
    // it last asked (that frame then wants a full redraw).
    void NoteCoarseFrame() { m_coarseFrame = true; }
    bool TakeCoarseFrame() { return std::exchange(m_coarseFrame, false); }

    // Makes every released render serial reach the caches and the levels of detail. Called by the first
    // cache and by the levels of detail; later calls change nothing.
    static void InstallReleaseFunction();

    // Number of meshes that have buffers here, and uploads done so far (records and indices counted apart).
    std::size_t GetMeshCount() const { return m_entries.size(); }
    std::size_t GetUploadCount() const { return m_uploads; }

private:
    struct CEntry
    {
        unsigned records = 0;
        unsigned indices = 0;
        std::uint64_t recordsVersion = 0;
        std::uint64_t indicesVersion = 0;
        std::size_t recordBytes = 0;
        std::size_t indexBytes = 0;
    };

    static void OnRelease(std::uint64_t serial);
    void DeleteReleased();
    void DeleteEntry(CEntry& entry);
    bool Upload(unsigned target, unsigned& name, std::size_t& size, const void* data, std::size_t bytes);

    std::unordered_map<std::uint64_t, CEntry> m_entries;
    std::vector<std::uint64_t> m_released; // guarded by the registry's mutex
    const void* m_glContext = nullptr;     // the context of the last Activate
    std::size_t m_uploads = 0;
    bool m_moving = false;
    bool m_coarseFrame = false;
};
