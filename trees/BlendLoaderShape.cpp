/*
 * Builds copies of a loader's current mesh and landmarks, blended between its two shapes. Both
 * functions first check that the loader is ready, then take the blend factor from the same helper,
 * so mesh and landmarks agree on it while the caller keeps the lock.
 */
#include "trees/BlendLoaderShape.h"

#include "toolbox/CMesh.h"
#include "toolbox/CSimplePointSet.h"
#include "trees/CMeshLoadingInterface.h"

#include <utility>

namespace
{
float LoaderBlend(const CMeshLoadingInterface& loader)
{
    float t = 0.0f;
    // GetBlend is asked only of a preview loader, and t is set again because a failed call may
    // have written to it.
    if (!loader.IsPreview() || !loader.GetBlend(&t))
        t = 0.0f;
    return t;
}

// The constant false lets a caller store the reason and return in one statement.
bool Refuse(std::string* why, std::string reason)
{
    if (why != nullptr)
        *why = std::move(reason);
    return false;
}

constexpr const char* kNotReady = "no tree shape is loaded";
} // namespace

bool BlendLoaderMesh(CMeshLoadingInterface* loader, CMesh& target, std::string* why)
{
    if (loader == nullptr || !loader->IsReady())
        return Refuse(why, kNotReady);
    const CMesh& source = *loader->GetMesh();
    const CMesh* shapeB = loader->GetTargetMesh();
    // Without a second shape the source is blended with itself at factor 0, so Interpolate also
    // makes the plain copy.
    if (shapeB == nullptr)
        shapeB = &source;
    if (!target.Interpolate(shapeB == &source ? 0.0f : LoaderBlend(*loader), source, *shapeB))
        return Refuse(why, CMesh::InterpolationRefusal(source, *shapeB));
    return true;
}

bool BlendLoaderPoints(CMeshLoadingInterface* loader, CSimplePointSet& target, std::string* why)
{
    if (loader == nullptr || !loader->IsReady())
        return Refuse(why, kNotReady);
    const float t = LoaderBlend(*loader);
    const CSimplePointSet& source = loader->GetSourcePoints();
    const CSimplePointSet& shapeB = loader->GetTargetPoints();
    const int count = source.GetCount();
    if (shapeB.GetCount() != count)
        return Refuse(why, "the two shapes differ in their numbers of landmark points (" +
                               std::to_string(count) + " against " + std::to_string(shapeB.GetCount()) + ")");
    CSimplePointSet blended;
    blended.Reserve(count);
    for (int i = 0; i < count; ++i)
    {
        const Toolbox::CPoint<float>& a = *source.GetPoint(i);
        const Toolbox::CPoint<float>& b = *shapeB.GetPoint(i);
        // With t = 0.25, a.x = 2 and b.x = 6 this gives 1.5 + 1.5 = 3.
        const Toolbox::CPoint<float> p(t * b.x + (1 - t) * a.x, t * b.y + (1 - t) * a.y,
                                       t * b.z + (1 - t) * a.z);
        // A missing point is still added, so the point indices stay those of the source.
        blended.AddPoint(p, source.IsMissing(i) || shapeB.IsMissing(i), source.GetFlag(i));
    }
    target = blended;
    return true;
}
