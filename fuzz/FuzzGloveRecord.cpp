// Fuzzes the glove record decoder: any byte string must either be refused (wrong size) or decode into
// a sample whose counts and masks stay in range, without reading outside the record.
#include "views/PinchGloveSample.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the given size, so that the sanitizer sees any read past its end.
    std::vector<std::uint8_t> record(data, data + size);
    PinchGloveSample sample;
    sample.pinchEventCount = -1;
    bool decoded = DecodePinchGloveRecord(record, sample);
    if (decoded != (size == PinchGloveSample::kRecordSize))
    {
        std::abort();
    }
    if (!decoded)
    {
        if (sample.pinchEventCount != -1)
        {
            std::abort();
        }
        return 0;
    }
    if (sample.pinchEventCount < 0 || sample.pinchEventCount > PinchGloveSample::kMaxPinchEvents)
    {
        std::abort();
    }
    for (const PinchGloveSample::Hand& hand : sample.hands)
    {
        if (hand.contactMask < 0 || hand.contactMask > 15)
        {
            std::abort();
        }
    }
    for (int i = 0; i < sample.pinchEventCount; ++i)
    {
        const PinchGloveSample::PinchEvent& event = sample.pinchEvents[static_cast<std::size_t>(i)];
        if (event.lowMask > 15 || event.highMask > 15)
        {
            std::abort();
        }
    }
    return 0;
}
