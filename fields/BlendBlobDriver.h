#pragma once

#include "fields/MeasureAgainstScans.h"
#include "toolbox/PiecePlace.h"
#include "toolbox/CMesh.h"
#include "toolbox/CProgressManager.h"

#include <ostream>
#include <string>
#include <vector>

// The species-average passes over blob files, each restartable: entries already in an output blob are not
// computed again.
//  - A mesh blob (kind 2) of weighted meshes, one blend per step: the blended fields of each step go to the
//    spanning extremal blob "e.<name>" beside it.
//  - An extremal blob (kind 3, or spanning with extremal parts): each step's surface, coloured from its
//    colour field and reduced to its largest connected component, goes to the mesh blob "b.<name>".
// resolution: lattice nodes along x (2..2048); bandScale: the band around each mesh, as a fraction of a
// quarter of the padded box's extent sum. Progress: pass 1 counts meshes (then, once every mesh is added, the
// share of the count beyond their bands in kFarScanParts), pass 2 a thousand steps per to-do
// entry over its phases (fields read, surface cut, coloured, openings trimmed, enclosing parts kept, measured
// against the meshes), each phase taking its usual share of them and the measures moving across theirs as
// they go; a false answer stops the pass. Texts go to log when given. Returns 0 on success; -1 when the input
// cannot be opened, an output cannot be opened, created or written, a surface comes out empty, the resolution
// is out of range or progress asked to stop. clampNotice, when given, receives the first field's clamp notice
// (SparseDistanceField::GetClampNotice) when a lattice was clamped, and is left alone otherwise. failure,
// when given and empty, receives the reason of a -1 that progress did not ask for, in one sentence that
// names the file, the mesh or the lattice limit concerned. leftOut, when given, receives what each surface
// pass left out of its surface (DescribeLeftOutParts; a small part inside is kept when a mesh of the step
// holds one at its place, read from the mesh blob beside the fields file) and where it was left open across
// an opening every mesh shares, and what pass 1 left out of a lattice's box (loose triangles apart from a
// mesh's surface), one line each, and is left alone when nothing.
// threadCount: the threads the passes work on (0, the default: one per core the process may use). Pass 1
// computes the meshes' fields on them and adds each to the sums in the order of the meshes, so that the
// result does not depend on the thread count; two fields are computed at a time, each on half the threads,
// and one computed ahead of its turn holds its memory until then (at most three at once, and no more than
// the memory left holds, FieldsAtOnce). Pass 2 reads the blended fields, forms and cuts the surface on them
// and measures it against the meshes on them (CScanDistances::ForEach), with the same surface and the same
// words on any count.
// Pass 2 measures each surface against the meshes of its step both ways: pieces apart from its largest that
// the meshes hold are kept, pieces no mesh holds are left out (and said in leftOut), and the parts of the
// meshes that the surface lacks though every mesh holds them (FindLackingParts) are appended to lacking,
// when given, and said in the log.
// place (empty: none) moves the places the words in leftOut give into the frame the user knows (the atlas's);
// sizes there are given in voxels of the step's lattice, whose spacing pass 2 puts in voxel when given.
// Pass 1 counts every mesh with its own signed distance wherever any mesh's band reaches (AddFarScans).
int ProcessBlobFile(int resolution, float bandScale, const std::string& path, std::ostream* log = nullptr,
                    const CProgressManager* progress = nullptr, std::string* clampNotice = nullptr,
                    std::string* failure = nullptr, std::string* leftOut = nullptr, int threadCount = 0,
                    std::vector<CLackingPart>* lacking = nullptr, const CPlaceInFrame& place = {},
                    float* voxel = nullptr);

// The lattice spacing ProcessBlobFile's fields pass uses at resolution and bandScale for meshes whose box
// spans extentAlongX along x (the box padded at each end by a part of its extent: see BlendStep).
float LatticeSpacing(float extentAlongX, int resolution, float bandScale);

// Reads the meshes of step of the mesh blob at path into meshes (resized to the step's item count).
// Returns 0, or -1 with a message to log (and its reason to failure, when given and empty) when the blob
// cannot be opened, holds no meshes, has no such step or an item cannot be read.
int ExtractBlobMeshes(int step, const std::string& path, std::vector<CMesh>& meshes,
                      std::ostream* log = nullptr, std::string* failure = nullptr);

// The path of an output of the passes: prefix put before the file name of path, in its folder.
std::string BlendOutputPath(const std::string& path, const std::string& prefix);
