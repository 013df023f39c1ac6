// CMesh: curvature from ring-grown regions and cotangent-weighted edges.
#include "toolbox/CMesh.h"

void CMesh::SumRegionOffsets(int, float, Toolbox::CVector<float>&) const
{
}

void CMesh::ComputeCurvature()
{
}
