#pragma once

// The landmark store the lock tests make from two processes: one point, so that the stored value tells
// which copy wrote.
#include "landmarks/CLandmarkData.h"
#include "project/CMeshDatabase.h"
#include "project/CModelDatabase.h"

#include <memory>
#include <string>

// Stores for the model of that name (top group) a landmark set of one point at (x, 0, 0); false when the
// store fails (database.GetLastError says why).
inline bool StoreOnePoint(CModelDatabase& database, const std::string& model, float x)
{
    CLandmarkData data;
    CLandmarkPoint point;
    point.position = Toolbox::CPoint<float>(x, 0, 0);
    data.AddSinglePoint(data.FindOrAddPoint(point, -1));
    std::unique_ptr<CMeshBlend::CMeshDatabase> storage(
        CMeshBlend::CMeshDatabase::Create(database.FindItem(model, 0, false), &database));
    return storage->WriteLandmarks(data);
}
