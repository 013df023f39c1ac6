/*
 * Writes and reads the header before the point index; a failed header leaves the index untouched.
 */
#include "landmarks/CSingleLandmarkPoint.h"

#include "toolbox/CGenericFile.h"

bool CSingleLandmarkPoint::Write(Toolbox::CGenericFile& file) const
{
    return WriteHeader(file) && file.WriteInt(&m_point);
}

bool CSingleLandmarkPoint::Read(Toolbox::CGenericFile& file)
{
    return ReadHeader(file) && file.ReadInt(&m_point);
}
