#pragma once

#include <string>
#include <vector>

#include "toolbox/CMesh.h"

class CModelDatabase;
namespace Toolbox
{
class CGenericFile;
}

// The further colour sets of a model (all but the first, which its mesh file holds), kept as the model's
// document child "MeshColors" with the file name ".color". Payload: int32 set count, then per set its name
// (unsigned 32-bit length and characters), int32 colour count n and n RGB byte triples.
namespace MeshColorSets
{
struct CNamedColorSet
{
    std::string name;
    CMesh::ColorSet colors;
};

// Decodes a payload from the stream's position. Every count is bounded by the bytes left, so a damaged
// payload cannot make it allocate more than the stream holds. Out: sets - replaced, and only on success.
// Returns false when the payload is cut short or a count is negative or larger than the bytes left.
bool Decode(Toolbox::CGenericFile& stream, std::vector<CNamedColorSet>& sets);
// Encodes the mesh's colour sets from the second on, then the sets of more. Returns false when a write
// failed.
bool Encode(const CMesh& mesh, Toolbox::CGenericFile& stream);
bool Encode(const CMesh& mesh, const std::vector<CNamedColorSet>& more, Toolbox::CGenericFile& stream);

// Appends the stored colour sets of model modelId to mesh, keeping its current set. A mesh without colour
// sets first gets its default set, so that the stored ones stay the second and later. Sets whose colour
// count is not the mesh's vertex count are left out. Answers whether a payload was found and read whole;
// on false the mesh is unchanged.
bool ReadColorSets(int modelId, CModelDatabase& database, CMesh& mesh);
// Replaces the model's ".color" child with the mesh's colour sets from the second on, followed by the
// stored sets that do not fit the mesh (ReadColorSets left them out), which are thus never lost: the new
// child is stored completely before the old one is deleted, so a failed store keeps the old sets.
// Answers false (with the database's reason in GetLastError) when the new payload could not be stored.
bool WriteColorSets(int modelId, CModelDatabase& database, const CMesh& mesh);
} // namespace MeshColorSets
