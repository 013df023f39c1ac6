#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The state of both gloves as one record from the glove server reports it: per hand the tracker
// position, the orientation quaternion and the contact mask, plus the record's pinch events.
struct PinchGloveSample
{
    // Size of one sample record on the wire.
    static constexpr std::size_t kRecordSize = 252;
    // Most pinch events one record carries.
    static constexpr int kMaxPinchEvents = 10;

    struct Hand
    {
        // x, y, z in the glove server's coordinates.
        std::array<float, 3> position{};
        // x, y, z, w; w is the cosine of half the rotation angle.
        std::array<float, 4> orientation{};
        // Bits 1, 2, 4 and 8: the hand's four contacts.
        int contactMask = 0;
    };

    struct PinchEvent
    {
        std::uint8_t kind = 0;
        std::uint8_t value = 0;
        std::uint8_t index = 0;
        // The low and high nibble of the event's last byte.
        std::uint8_t lowMask = 0;
        std::uint8_t highMask = 0;
    };

    std::array<Hand, 2> hands{};
    // Number of valid entries of pinchEvents, 0 to kMaxPinchEvents.
    int pinchEventCount = 0;
    std::array<PinchEvent, kMaxPinchEvents> pinchEvents{};
};

// Decodes one sample record (all values in this machine's byte order): hand 0 and 1 positions at bytes
// 0 and 12, quaternions at 48 and 64, contact nibbles at byte 208 (hand 0 low, hand 1 high), the pinch
// event count at 209 and ten 4-byte pinch events from 210. A count above ten is taken as ten.
// In:  record - the bytes of one record.
// Out: sample - the decoded state; unchanged on failure.
// Returns false when record is not exactly PinchGloveSample::kRecordSize bytes.
bool DecodePinchGloveRecord(std::span<const std::uint8_t> record, PinchGloveSample& sample);
