/*
 * Keeps the front list and the back references stored on the vertices in step. A front's index
 * equals its place in the list, which lets PushFront use it as a subscript.
 */
#include "transfer/BlobFront.h"

BlobFront::BlobFront()
{
    m_fronts.reserve(256);
    add_property(m_frontIndex, "<vprop>");
    add_property(m_frontPosition, "<vprop>");
}

BlobFront::~BlobFront()
{
    remove_property(m_frontPosition);
    remove_property(m_frontIndex);
}

int BlobFront::NewFront()
{
    // An empty front is handed out again until something is pushed into it, so two calls in a row
    // return the same index.
    for (const Front& front : m_fronts)
    {
        if (front.vertices.empty())
            return front.index;
    }
    Front front;
    front.index = static_cast<int>(m_fronts.size());
    m_fronts.push_back(front);
    return front.index;
}

void BlobFront::PushFront(OpenMesh::VertexHandle v, int front)
{
    Front& record = m_fronts[front];
    record.vertices.push_back(v.idx());
    property(m_frontIndex, v) = record.index;
    property(m_frontPosition, v) = static_cast<int>(record.vertices.size()) - 1;
}

void BlobFront::ClearFrontOf(OpenMesh::VertexHandle v)
{
    property(m_frontIndex, v) = -1;
    property(m_frontPosition, v) = -1;
}
