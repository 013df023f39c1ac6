#pragma once

#include "project/CTracedSample.h"

class CModelDatabase;

// The samples of curves and patches that an export traces on the surface of the model item, as an export
// with the item as its atlas does (ExtractAtlasLandmarkPoints with every primitive, its own curves' and
// patches' counts, shared samples kept): its present rows named as samples (IsSampleRowName), with their
// names. Loads the mesh and releases it. Empty when the item has no curves or patches, or its landmarks or
// mesh cannot be read. Takes the database's lock for each read: call without holding it.
CTracedSamples TraceSpecimenSamples(CModelDatabase& database, int item);
