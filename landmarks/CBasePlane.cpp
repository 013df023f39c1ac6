/*
 * Saves and loads a base plane as header, then four point indices, stopping at the first failure.
 */
#include "landmarks/CBasePlane.h"

#include "toolbox/CGenericFile.h"

bool CBasePlane::Write(Toolbox::CGenericFile& file) const
{
    return WriteHeader(file) && file.WriteIntArray(m_points.data(), 4);
}

bool CBasePlane::Read(Toolbox::CGenericFile& file)
{
    return ReadHeader(file) && file.ReadIntArray(m_points.data(), 4);
}
