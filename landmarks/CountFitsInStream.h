#pragma once

namespace Toolbox
{
class CGenericFile;
}

// Whether a stored count of records can be real: count >= 0 and count x recordSize no more than the bytes
// left in the stream. Where the stream cannot tell its size, counts up to 2^24 pass.
// In:  count - the stored count; recordSize - the smallest size of one record in bytes.
bool CountFitsInStream(Toolbox::CGenericFile& file, long long count, unsigned recordSize);
