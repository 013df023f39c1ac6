#pragma once

#include <string>

class CMesh;
class CMeshLoadingInterface;
class CSimplePointSet;

// Copies of a mesh loader's current shape at its blend factor, for pane C to hand out. The caller holds
// the loader's lock. The blend t is the loader's GetBlend for a preview loader, else 0.

// target becomes (1 - t) GetMesh + t GetTargetMesh (CMesh::Interpolate; target keeps its update mask). A
// loader without a target mesh (the accurate one) gives a copy of its current mesh.
// Returns false, leaving target unchanged, when loader is null or not ready, or the two shapes do not
// blend (CMesh::InterpolationRefusal). Out: why - when given, why it refused as a phrase for a message.
bool BlendLoaderMesh(CMeshLoadingInterface* loader, CMesh& target, std::string* why = nullptr);

// target becomes t GetTargetPoints + (1 - t) GetSourcePoints, point by point; a point missing in either
// is missing, the second flag comes from the source.
// Returns false, leaving target unchanged, when loader is null or not ready or the counts differ.
// Out: why - when given, why it refused as a phrase for a message.
bool BlendLoaderPoints(CMeshLoadingInterface* loader, CSimplePointSet& target, std::string* why = nullptr);
