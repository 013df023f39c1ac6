#include "morphometrics/TraceSpecimenSamples.h"

#include "morphometrics/ExtractAtlasLandmarkPoints.h"

#include "project/CMeshDatabase.h"
#include "project/CMeshList.h"
#include "project/IsSampleRowName.h"

#include "toolbox/CProgressManager.h"

#include <memory>

CTracedSamples TraceSpecimenSamples(CModelDatabase& database, int item)
{
    std::unique_ptr<CMeshBlend::CMeshDatabase> specimen(CMeshBlend::CMeshDatabase::Create(item, &database));
    if (!specimen)
        return {};
    // The specimen is exported as its own atlas, as an export whose atlas is among its items: it pairs
    // every primitive with itself.
    CMeshBlend::CMeshList items;
    items.Add(specimen->Clone());
    std::vector<CSpecimenPoints> rows;
    const CProgressManager progress;
    // What cannot be traced is not told here: the merge then keeps the rows as it would without samples.
    if (!ExtractAtlasLandmarkPoints(*specimen, items, nullptr, nullptr, rows, progress, nullptr, true, {}) ||
        rows.empty())
        return {};
    const CSpecimenPoints& own = rows.front();
    CTracedSamples samples;
    for (int i = 0; i < own.Points.GetCount(); ++i)
        if (static_cast<std::size_t>(i) < own.Names.size() && IsSampleRowName(own.Names[i]) &&
            !own.Points.IsMissing(i))
            samples.push_back({own.Names[i], *own.Points.GetPoint(i)});
    return samples;
}
