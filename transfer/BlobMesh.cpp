/*
 * Switches on the kernel's optional normals and status flags and manages the solve-index
 * property's lifetime.
 */
#include "transfer/BlobMesh.h"

BlobMesh::BlobMesh()
{
    request_face_normals();
    request_vertex_normals();
    request_vertex_status();
    request_edge_status();
    request_face_status();
    add_property(m_solveIndex, "<vprop>");
}

BlobMesh::~BlobMesh()
{
    remove_property(m_solveIndex);
}
