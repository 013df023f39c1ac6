// CMesh: randomised segmentation into near-planar patches.
#include "toolbox/CMesh.h"

void CMesh::ComputePatchCurvature()
{
}
