#include "trees/BlendLoaderShape.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "trees/CMeshLoadingInterface.h"

namespace
{
float LoaderBlend(const CMeshLoadingInterface& loader)
{
    float t = 0.0f;
    if (!loader.IsPreview() || !loader.GetBlend(&t))
        t = 0.0f;
    return t;
}
} // namespace

bool BlendLoaderMesh(CMeshLoadingInterface* loader, CMesh& target)
{
    if (loader == nullptr || !loader->IsReady())
        return false;
    const CMesh& source = *loader->GetMesh();
    const CMesh* shapeB = loader->GetTargetMesh();
    if (shapeB == nullptr)
        return target.Interpolate(0.0f, source, source);
    return target.Interpolate(LoaderBlend(*loader), source, *shapeB);
}

bool BlendLoaderPoints(CMeshLoadingInterface* loader, CSimplePointSet& target)
{
    if (loader == nullptr || !loader->IsReady())
        return false;
    const float t = LoaderBlend(*loader);
    const CSimplePointSet& source = loader->GetSourcePoints();
    const CSimplePointSet& shapeB = loader->GetTargetPoints();
    const int count = source.GetCount();
    if (shapeB.GetCount() != count)
        return false;
    CSimplePointSet blended;
    blended.Reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const Toolbox::CPoint<float>& a = *source.GetPoint(i);
        const Toolbox::CPoint<float>& b = *shapeB.GetPoint(i);
        const Toolbox::CPoint<float> p(t * b.x + (1 - t) * a.x, t * b.y + (1 - t) * a.y,
                                       t * b.z + (1 - t) * a.z);
        blended.AddPoint(p, source.IsMissing(i) || shapeB.IsMissing(i), source.GetFlag(i));
    }
    target = blended;
    return true;
}
