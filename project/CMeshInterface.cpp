/*
 * Supplies the default answers for back ends without a project item, missing-landmarks text or
 * weight of their own.
 */
#include "project/CMeshInterface.h"

namespace CMeshBlend
{

CMeshInterface::~CMeshInterface() = default;

bool CMeshInterface::RefersToItem(int) const
{
    return false;
}

std::string CMeshInterface::DescribeMissingLandmarks() const
{
    return {};
}

float CMeshInterface::GetWeight() const
{
    return 1.0f;
}

} // namespace CMeshBlend
