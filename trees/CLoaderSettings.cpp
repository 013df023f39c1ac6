/*
 * Stores the reference frame and the switches; a switch left on reads false without a tree loader,
 * then true again once one is attached.
 */
#include "trees/CLoaderSettings.h"

void CLoaderSettings::SetReferenceFrame(const std::array<float, 6>& frame)
{
    m_referenceFrame = frame;
    m_hasReferenceFrame = true;
}

void CLoaderSettings::SetScaleAllModels(bool on)
{
    if (m_treeLoader != nullptr)
        m_scaleAllModels = on;
}

void CLoaderSettings::SetFrankfurtAlignment(bool on)
{
    if (m_treeLoader != nullptr)
        m_frankfurtAlignment = on;
}
