/*
 * Turns a blob's step record and its counts into bytes and back. Writer and reader must go through
 * the fields in the same order, as nothing in the data names them. Reading fills local variables,
 * and the caller's outputs are assigned only after the last field was read.
 */
#include "project/BlobStepRecord.h"

#include "toolbox/CGenericFile.h"
#include "toolbox/CSimplePointSet.h"

#include <climits>
#include <cstring>

namespace
{
bool ReadPoints(Toolbox::CGenericFile& file, int version, CSimplePointSet& points)
{
    unsigned n = 0;
    if (!file.ReadUInt(&n))
        return false;
    const unsigned flags = version >= 258 ? 2 : version >= 257 ? 1 : 0;
    const long left = file.GetRemaining();
    // A point takes 12 bytes of coordinates plus its flags: 14 in version 258, 13 in 257, 12 in
    // the oldest. So 100 points of version 258 need 1400 bytes left. The 64-bit product cannot
    // wrap, and testing before Reserve keeps a damaged count from asking for a huge allocation.
    if (left < 0 || std::uint64_t(n) * (12 + flags) > std::uint64_t(left) || n > INT_MAX)
        return false;
    points.Reserve(int(n));
    for (unsigned i = 0; i < n; ++i)
    {
        unsigned char missing = 0;
        unsigned char second = 0;
        float xyz[3];
        // A flag the version does not have is not read and stays 0.
        if ((flags >= 1 && !file.ReadUChar(&missing)) || (flags >= 2 && !file.ReadUChar(&second)) ||
            !file.ReadFloatArray(xyz, 3))
            return false;
        points.AddPoint(Toolbox::CPoint<float>(xyz[0], xyz[1], xyz[2]), missing != 0, second);
    }
    return true;
}
} // namespace

bool WriteBlobStepRecord(Toolbox::CGenericFile& file, const CSimplePointSet& points,
                         const std::array<float, 3>& vector, float value, const std::array<int, 4>& integers)
{
    const int version = 258;
    const unsigned n = unsigned(points.GetCount());
    bool ok = file.WriteInt(&version) && file.WriteFloat(&value) && file.WriteIntArray(integers.data(), 4) &&
              file.WriteFloatArray(vector.data(), 3) && file.WriteUInt(&n);
    // The first failed write ends the loop through ok.
    for (int i = 0; ok && i < int(n); ++i)
    {
        const unsigned char missing = points.IsMissing(i) ? 1 : 0;
        const unsigned char second = points.GetFlag(i);
        const Toolbox::CPoint<float>& p = *points.GetPoint(i);
        const float xyz[3] = {p.x, p.y, p.z};
        ok = file.WriteUChar(&missing) && file.WriteUChar(&second) && file.WriteFloatArray(xyz, 3);
    }
    return ok;
}

bool ReadBlobStepRecord(Toolbox::CGenericFile& file, CSimplePointSet& points, std::array<float, 3>& vector,
                        float& value, std::array<int, 4>& integers)
{
    int version = 0;
    float readValue = 0;
    if (!file.ReadInt(&version))
        return false;
    // In the oldest records these four bytes are the value's float bits. The bits 257 and 258
    // would be floats near 3.6e-43, so an ordinary value is not taken for a version.
    if (version == 257 || version == 258)
    {
        if (!file.ReadFloat(&readValue))
            return false;
    }
    else
    {
        // The oldest records start with the value itself.
        std::memcpy(&readValue, &version, sizeof readValue);
        // Makes ReadPoints expect no flag bytes.
        version = 256;
    }
    std::array<int, 4> readIntegers{};
    std::array<float, 3> readVector{};
    CSimplePointSet readPoints;
    if (!file.ReadIntArray(readIntegers.data(), 4) || !file.ReadFloatArray(readVector.data(), 3) ||
        !ReadPoints(file, version, readPoints))
        return false;
    points = readPoints;
    vector = readVector;
    value = readValue;
    integers = readIntegers;
    return true;
}

bool WriteBlobCounts(Toolbox::CGenericFile& file, int steps, int items)
{
    return file.WriteInt(&steps) && file.WriteInt(&items);
}

bool ReadBlobCounts(Toolbox::CGenericFile& file, int& steps, int& items)
{
    int s = 0;
    int i = 0;
    if (!file.ReadInt(&s) || !file.ReadInt(&i) || s < 0 || i < 0)
        return false;
    steps = s;
    items = i;
    return true;
}
