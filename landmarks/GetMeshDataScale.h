#pragma once

class CMesh;
class CLandmarkData;

// The size measure of a specimen, which scales landmark glyphs and picking tolerances:
// (x extent + y extent + z extent) / 400 of the mesh's bounds when the mesh has vertices, otherwise of the
// landmark set's bounds (CLandmarkData::GetBounds).
// In:  mesh - the specimen's mesh, its bounds current (CMesh::Update); landmarks - its landmark set.
float GetMeshDataScale(const CMesh& mesh, const CLandmarkData& landmarks);
