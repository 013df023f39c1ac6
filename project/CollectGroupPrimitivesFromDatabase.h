#pragma once

#include <vector>

namespace CMeshBlend
{
class CMeshInterface;
}
class CPrimitiveSelection;

// The primitives of the chosen groups of a stored specimen (CollectGroupPrimitives on its landmark data,
// read through its storage back end into a temporary set).
// Out: selection - as CollectGroupPrimitives; emptied when the read fails.
// Returns false when the specimen's landmark data cannot be read.
bool CollectGroupPrimitivesFromDatabase(CMeshBlend::CMeshInterface& storage, const std::vector<int>& groupIds,
                                        CPrimitiveSelection& selection);
