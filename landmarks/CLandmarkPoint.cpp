/*
 * Saves and restores one landmark point as a binary record and tests its numbers. Saving and the
 * finiteness test flatten the four vectors into one array of twelve floats, and loading spreads
 * such an array back. Writing has a single layout with all three flags, while reading follows the
 * file's version, because the flags joined the record one after the other.
 */
#include "landmarks/CLandmarkPoint.h"

#include "toolbox/CGenericFile.h"

#include <cmath>

namespace
{
constexpr unsigned kVersionSelected = 518;
constexpr unsigned kVersionMissing = 531;
constexpr unsigned kVersionMissingSymmetry = 532;

// The twelve floats in stream order.
void PackFloats(const CLandmarkPoint& point, float values[12])
{
    // The order here is the file layout and must match UnpackFloats index for index, or saved
    // points come back with their vectors mixed up.
    const float packed[12] = {point.position.x,     point.position.y,     point.position.z,
                              point.rayOrigin.x,    point.rayOrigin.y,    point.rayOrigin.z,
                              point.rayDirection.x, point.rayDirection.y, point.rayDirection.z,
                              point.normal.x,       point.normal.y,       point.normal.z};
    for (int i = 0; i < 12; ++i)
        values[i] = packed[i];
}

void UnpackFloats(const float v[12], CLandmarkPoint& point)
{
    point.position = Toolbox::CPoint<float>(v[0], v[1], v[2]);
    point.rayOrigin = Toolbox::CPoint<float>(v[3], v[4], v[5]);
    point.rayDirection = Toolbox::CVector<float>(v[6], v[7], v[8]);
    point.normal = Toolbox::CVector<float>(v[9], v[10], v[11]);
}
} // namespace

void CLandmarkPoint::Clear()
{
    *this = CLandmarkPoint();
}

bool CLandmarkPoint::IsFinite() const
{
    float values[12];
    PackFloats(*this, values);
    for (float value : values)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

bool CLandmarkPoint::Write(Toolbox::CGenericFile& file) const
{
    float values[12];
    PackFloats(*this, values);
    return file.WriteFloatArray(values, 12) && file.WriteBool(&selected) && file.WriteBool(&missing) &&
           file.WriteBool(&missingSymmetry);
}

bool CLandmarkPoint::Read(Toolbox::CGenericFile& file)
{
    float values[12];
    // The floats land in a local array first, so a failure here leaves the point untouched.
    if (!file.ReadFloatArray(values, 12))
        return false;
    UnpackFloats(values, *this);
    const unsigned version = file.GetVersion();
    if (version >= kVersionSelected && !file.ReadBool(&selected))
        return false;
    if (version >= kVersionMissing && !file.ReadBool(&missing))
        return false;
    if (version < kVersionMissingSymmetry)
        missingSymmetry = false;
    else if (!file.ReadBool(&missingSymmetry))
        return false;
    return true;
}

unsigned CLandmarkPoint::MinimumRecordSize(unsigned version)
{
    // Twelve 4-byte floats make 48 bytes; version 518 gives 49, version 531 gives 50 and version
    // 532 gives 51. These tests must stay in step with Read.
    unsigned size = 12 * 4;
    size += version >= kVersionSelected ? 1 : 0;
    size += version >= kVersionMissing ? 1 : 0;
    size += version >= kVersionMissingSymmetry ? 1 : 0;
    return size;
}
