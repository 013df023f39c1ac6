#pragma once

#include "toolbox/CSlidingSpec.h"
#include "blobs/CLandmarkRecordSet.h"

#include <vector>

class CMesh;
class CSimplePointSet;

// The record set of one sliding diagnostic file: in array 7 the mesh with the given vertex positions (its
// own triangles, vertex colours from its current colour set divided by 255, else black); in array 1 one
// point record per landmark; in array 4, per landmark i, two half-transparent segments from landmark i to
// landmark i plus and minus its direction scaled to length 0.01 (a zero direction stays zero).
// In: vertices - one position per mesh vertex (the aligned vertex set); landmarks, directions - the
//     diagnostic lists of one stage (a direction missing for a landmark counts as zero).
CLandmarkRecordSet MakeSlidingRecordSet(const CMesh& mesh, const CSimplePointSet& vertices,
                                        const std::vector<CSlidingPointRecord>& landmarks,
                                        const std::vector<CSlidingPointRecord>& directions);

// Writes the record sets of an accepted slide into the diagnostics folder (TESSOREL_DIAGNOSTICS; nothing
// without one): "<k>_<step>_<pass>_begin.comp" (landmarks and directions before sliding),
// "..._unprojected.comp" (after sliding, before projection) and "..._end.comp" (after sliding, with the
// updated normals). Write failures are ignored: the files are inspection output only.
void WriteSlidingDiagnostics(const CMesh& mesh, const CSimplePointSet& vertices, const CSlidingSpec& spec,
                             const std::vector<CSlidingPointRecord>& updatedNormals, int k, int step,
                             int pass);
