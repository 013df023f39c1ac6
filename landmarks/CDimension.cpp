/*
 * Stores a dimension as two point indices and, in newer streams, a length with its units. Read and
 * Write test the same version limit, which keeps their field order aligned.
 */
#include "landmarks/CDimension.h"

#include "toolbox/CGenericFile.h"

namespace
{
constexpr unsigned kVersionMeasurement = 529;
} // namespace

unsigned CDimension::MinimumRecordSize(unsigned version)
{
    // Two indices take 8 bytes; from version 529 the measurement adds 8 more.
    return MinimumHeaderSize(version) + 8 + (version >= kVersionMeasurement ? 8 : 0);
}

bool CDimension::Write(Toolbox::CGenericFile& file) const
{
    if (!WriteHeader(file) || !file.WriteIntArray(m_points, 2))
        return false;
    if (file.GetVersion() < kVersionMeasurement)
        return true;
    return file.WriteFloat(&m_length) && file.WriteInt(&m_units);
}

bool CDimension::Read(Toolbox::CGenericFile& file)
{
    if (!ReadHeader(file) || !file.ReadIntArray(m_points, 2))
        return false;
    if (file.GetVersion() < kVersionMeasurement)
        return true;
    return file.ReadFloat(&m_length) && file.ReadInt(&m_units);
}
