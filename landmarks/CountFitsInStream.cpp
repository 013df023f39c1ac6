/*
 * Checks a stored record count against the bytes the stream has left: 10 records of 12 bytes need
 * 120.
 */
#include "landmarks/CountFitsInStream.h"

#include "toolbox/CGenericFile.h"

namespace
{
constexpr long long kCeilingWithoutSize = 1LL << 24;
} // namespace

bool CountFitsInStream(Toolbox::CGenericFile& file, long long count, unsigned recordSize)
{
    if (count < 0)
        return false;
    const long remaining = file.GetRemaining();
    // A negative remainder means the size is unknown, leaving only the fixed ceiling as a limit.
    if (remaining < 0)
        return count <= kCeilingWithoutSize;
    return count * static_cast<long long>(recordSize) <= static_cast<long long>(remaining);
}
