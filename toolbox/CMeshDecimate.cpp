// CMesh: decimation into this mesh.
#include "toolbox/CMesh.h"

#include "toolbox/CMeshDecimationWrapper.h"

#include <algorithm>
#include <memory>

bool CMesh::DecimateFrom(const CMesh& source, int targetTriangleCount, CProgressManager progress)
{
    // The wrapper copies what it needs of the source, so a source that is this mesh is read before Clear.
    auto wrapper = std::make_unique<CMeshDecimationWrapper>(source);
    Clear();
    const int target = std::clamp(targetTriangleCount, 0, wrapper->GetLiveTriangleCount());
    return wrapper->Decimate(*this, target, progress);
}
