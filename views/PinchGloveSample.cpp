/*
 * Unpacks a fixed-layout byte record by reading each value at its constant offset. The size is
 * checked once at the start, and the capped event count keeps the later reads inside the record.
 * The result is built in a local and copied out at the end.
 */
#include "views/PinchGloveSample.h"

#include <algorithm>
#include <cstring>

namespace
{

const std::size_t kPositionOffset[2] = {0, 12};
const std::size_t kOrientationOffset[2] = {48, 64};
const std::size_t kContactsOffset = 208;
const std::size_t kEventCountOffset = 209;
const std::size_t kEventsOffset = 210;
const std::size_t kEventSize = 4;

// Copied bytewise because the record's bytes need not be aligned for float.
template <std::size_t N> void ReadFloats(const std::uint8_t* bytes, std::array<float, N>& values)
{
    std::memcpy(values.data(), bytes, sizeof(float) * N);
}

} // namespace

bool DecodePinchGloveRecord(std::span<const std::uint8_t> record, PinchGloveSample& sample)
{
    // 210 + 4 x 10 + 2 = 252: two bytes follow the last event and are not decoded.
    static_assert(kEventsOffset + kEventSize * PinchGloveSample::kMaxPinchEvents + 2 ==
                  PinchGloveSample::kRecordSize);
    if (record.size() != PinchGloveSample::kRecordSize)
    {
        return false;
    }
    const std::uint8_t* bytes = record.data();
    PinchGloveSample decoded;
    for (std::size_t hand = 0; hand < 2; ++hand)
    {
        ReadFloats(bytes + kPositionOffset[hand], decoded.hands[hand].position);
        ReadFloats(bytes + kOrientationOffset[hand], decoded.hands[hand].orientation);
    }
    // A byte of 0x52 gives hand 0 mask 2 and hand 1 mask 5.
    decoded.hands[0].contactMask = bytes[kContactsOffset] & 0x0F;
    decoded.hands[1].contactMask = bytes[kContactsOffset] >> 4;

    // A count byte of 200 becomes 10, the size of the array; entries past the count keep their
    // zero defaults.
    decoded.pinchEventCount = std::min<int>(bytes[kEventCountOffset], PinchGloveSample::kMaxPinchEvents);
    for (int i = 0; i < decoded.pinchEventCount; ++i)
    {
        const std::uint8_t* event = bytes + kEventsOffset + kEventSize * static_cast<std::size_t>(i);
        PinchGloveSample::PinchEvent& target = decoded.pinchEvents[static_cast<std::size_t>(i)];
        target.kind = event[0];
        target.value = event[1];
        target.index = event[2];
        target.lowMask = event[3] & 0x0F;
        target.highMask = event[3] >> 4;
    }
    sample = decoded;
    return true;
}
