/*
 * Gives each loader its lock and destroys it where CCrossMutex is complete, as unique_ptr
 * requires.
 */
#include "trees/CMeshLoadingInterface.h"

#include "toolbox/CCrossMutex.h"

#include <new>

CMeshLoadingInterface::CMeshLoadingInterface() : m_lock(CCrossMutexStd::Create())
{
    if (!m_lock)
        throw std::bad_alloc();
}

CMeshLoadingInterface::~CMeshLoadingInterface() = default;
