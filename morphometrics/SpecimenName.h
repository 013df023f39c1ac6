#pragma once

#include "project/CMeshData.h"

#include <string>

// The name by which messages name a specimen: its back end's, else its landmark data's model name.
inline std::string SpecimenName(const CMeshBlend::CMeshData& specimen)
{
    const std::string name = specimen.GetName();
    return name.empty() ? specimen.GetLandmarks().GetModelName() : name;
}
