#pragma once

#include "project/CMeshName.h"

namespace CMeshBlend
{

// A mesh file on disk that carries a blending weight.
class CMeshNameWeight : public CMeshName
{
public:
    // A new back end for folder + fileName with weight, owned by the caller.
    static CMeshNameWeight* Create(const std::string& folder, const std::string& fileName, float weight);

    CMeshInterface* Clone() const override;
    float GetWeight() const override { return m_weight; }

private:
    CMeshNameWeight(const std::string& folder, const std::string& fileName, float weight);

    float m_weight;
};

} // namespace CMeshBlend
