/*
 * Carries vertex positions between a blob and a float triangle mesh and leaves the fitting to the
 * mesh. Vertex i of the mesh stands for the blob vertex with handle i, so both copies go by index
 * alone. BuildFromBlob comes first, then Fit, then as many deform calls as wanted, each of which
 * writes the mesh back into the blob. PullFromBlob renews the positions but leaves the faces and a
 * prepared fit as they are.
 */
#include "transfer/TexturedFitter.h"

#include "transfer/BlobMesh.h"

TexturedFitter::TexturedFitter(const TransferParameters* parameters)
{
    m_mesh.SetParameters(parameters);
}

void TexturedFitter::BuildFromBlob(BlobMesh& blob, float scale)
{
    m_blob = &blob;
    // Clear also drops the adjacency, which UpdateNormals would otherwise keep for a new mesh with
    // the same vertex count but other faces.
    m_mesh.Clear();
    m_mesh.fitScale = scale;
    m_mesh.vertices.reserve(blob.n_vertices());
    for (const OpenMesh::VertexHandle v : blob.vertices())
    {
        const BlobMesh::Point& p = blob.point(v);
        m_mesh.vertices.emplace_back(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                     static_cast<float>(p[2]));
    }
    m_mesh.faces.reserve(blob.n_faces());
    for (const OpenMesh::FaceHandle f : blob.faces())
    {
        // The heads of three successive halfedges give the corners in the face's own winding.
        // Exactly three are read, so the blob has to be triangulated.
        const OpenMesh::HalfedgeHandle h0 = blob.halfedge_handle(f);
        const OpenMesh::HalfedgeHandle h1 = blob.next_halfedge_handle(h0);
        const OpenMesh::HalfedgeHandle h2 = blob.next_halfedge_handle(h1);
        Tripplet t;
        t.v[0] = blob.to_vertex_handle(h0).idx();
        t.v[1] = blob.to_vertex_handle(h1).idx();
        t.v[2] = blob.to_vertex_handle(h2).idx();
        m_mesh.faces.push_back(t);
    }
    m_mesh.UpdateNormals();
}

void TexturedFitter::PullFromBlob()
{
    if (m_blob == nullptr)
        return;
    const std::size_t n = std::min<std::size_t>(m_blob->n_vertices(), m_mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const BlobMesh::Point& p = m_blob->point(m_blob->vertex_handle(static_cast<unsigned>(i)));
        m_mesh.vertices[i] =
            TexturedMesh::Point(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    m_mesh.UpdateNormals();
}

bool TexturedFitter::Fit(const std::vector<TargetPoint>& targets,
                         const std::vector<float>& orientationWeights,
                         const std::vector<float>& positionWeights)
{
    return m_mesh.PrepareTargets(targets, orientationWeights, positionWeights);
}

void TexturedFitter::DeformToTargets(const std::vector<TargetPoint>& targets,
                                     const std::vector<TargetOrientation>& orientations)
{
    // The whole mesh is written back afterwards, so positions changed in the blob since the last
    // copy are lost unless PullFromBlob ran first.
    m_mesh.DeformToTargets(targets, orientations);
    PushToBlob();
}

void TexturedFitter::DeformByOrientations(const std::vector<TargetOrientation>& orientations)
{
    m_mesh.DeformByOrientations(orientations);
    PushToBlob();
}

void TexturedFitter::PushToBlob()
{
    if (m_blob == nullptr)
        return;
    const std::size_t n = std::min<std::size_t>(m_blob->n_vertices(), m_mesh.vertices.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const TexturedMesh::Point& p = m_mesh.vertices[i];
        m_blob->set_point(m_blob->vertex_handle(static_cast<unsigned>(i)), BlobMesh::Point(p.x, p.y, p.z));
    }
}
