/*
 * Gives the blob base class default open, create and close steps that touch only the opened mark.
 */
#include "project/CBlobInterface.h"

namespace CMeshBlend
{

CBlobInterface::~CBlobInterface() = default;

bool CBlobInterface::Open()
{
    m_opened = 1;
    return true;
}

bool CBlobInterface::Create(int, int, MissingList&, bool)
{
    m_opened = 0;
    return true;
}

bool CBlobInterface::Close()
{
    return true;
}

} // namespace CMeshBlend
