/*
 * Makes heap-allocated mesh-file back ends that pair a path with an unchecked blending weight.
 */
#include "project/CMeshNameWeight.h"

namespace CMeshBlend
{

CMeshNameWeight* CMeshNameWeight::Create(const std::string& folder, const std::string& fileName, float weight)
{
    return new CMeshNameWeight(folder, fileName, weight);
}

CMeshNameWeight::CMeshNameWeight(const std::string& folder, const std::string& fileName, float weight)
    : CMeshName(folder, fileName), m_weight(weight)
{
}

CMeshInterface* CMeshNameWeight::Clone() const
{
    // The implicit copy constructor carries the weight along with folder and file name.
    return new CMeshNameWeight(*this);
}

} // namespace CMeshBlend
