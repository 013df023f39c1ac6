/*
 * Checks DecodePinchGloveRecord on records built by MakePinchGloveRecord from a known state: the
 * decoded hands, contact masks and pinch events must match that state, and a record of the wrong
 * size must be refused. No connection is involved, since the bytes go straight from the builder to
 * the decoder.
 */
#include "views/PinchGloveSample.h"

#include "PinchGloveTestServer.h"

#include <gtest/gtest.h>

namespace
{

// The floats are copied byte for byte in both directions, so the tests may compare them with exact
// equality, even 0.6, which has no exact binary form.
PinchGloveSample MakeState()
{
    PinchGloveSample state;
    state.hands[0].position = {1.5f, -97.0f, 40.25f};
    state.hands[1].position = {20.0f, -70.5f, 77.0f};
    state.hands[0].orientation = {0.0f, 0.6f, 0.0f, 0.8f};
    state.hands[1].orientation = {0.5f, 0.5f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < state.pinchEvents.size(); ++i)
    {
        // Gives the slots different contents, so that a wrong offset or stride shows. Slot 7 holds
        // kind 1, value 17, index 3 and the masks 7 and 12, which pack to 0xC7.
        state.pinchEvents[i] = {static_cast<std::uint8_t>(i % 2), static_cast<std::uint8_t>(10 + i),
                                static_cast<std::uint8_t>(i % 4), static_cast<std::uint8_t>(i), 0x0C};
    }
    return state;
}

TEST(PinchGloveSampleTest, DecodesHandsContactsAndAtMostTenPinchEvents)
{
    struct SCase
    {
        const char* name;
        std::uint8_t contacts;
        std::uint8_t pinchCount;
        int mask0;
        int mask1;
        int events;
    };
    // The contact byte splits into nibbles, low for hand 0: 0x84 gives 4 and 8. Counts of 11 and
    // 255 lie on and far beyond the first value that must be cut to ten.
    const SCase kCases[] = {{"BothHands", 0x21, 3, 1, 2, 3},
                            {"HighNibbleOnly", 0xF0, 0, 0, 15, 0},
                            {"TenEvents", 0x0F, 10, 15, 0, 10},
                            {"ElevenEvents", 0x00, 11, 0, 0, 10},
                            {"CountByteFull", 0x84, 255, 4, 8, 10}};
    const PinchGloveSample state = MakeState();
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> record = MakePinchGloveRecord(state, c.contacts, c.pinchCount);
        PinchGloveSample sample;
        ASSERT_TRUE(DecodePinchGloveRecord(record, sample));
        for (std::size_t hand = 0; hand < 2; ++hand)
        {
            EXPECT_EQ(state.hands[hand].position, sample.hands[hand].position) << "hand " << hand;
            EXPECT_EQ(state.hands[hand].orientation, sample.hands[hand].orientation) << "hand " << hand;
        }
        EXPECT_EQ(c.mask0, sample.hands[0].contactMask);
        EXPECT_EQ(c.mask1, sample.hands[1].contactMask);
        // Stops the test on a mismatch, because the loop below takes its number of events from the
        // case.
        ASSERT_EQ(c.events, sample.pinchEventCount);
        for (int i = 0; i < c.events; ++i)
        {
            const PinchGloveSample::PinchEvent& expected = state.pinchEvents[static_cast<std::size_t>(i)];
            const PinchGloveSample::PinchEvent& got = sample.pinchEvents[static_cast<std::size_t>(i)];
            EXPECT_EQ(expected.kind, got.kind) << "event " << i;
            EXPECT_EQ(expected.value, got.value) << "event " << i;
            EXPECT_EQ(expected.index, got.index) << "event " << i;
            EXPECT_EQ(expected.lowMask, got.lowMask) << "event " << i;
            EXPECT_EQ(expected.highMask, got.highMask) << "event " << i;
        }
    }
}

TEST(PinchGloveSampleTest, RefusesRecordsOfAnyOtherSize)
{
    std::vector<std::uint8_t> record = MakePinchGloveRecord(MakeState(), 0x21, 1);
    // A record has 252 bytes, so 251 is the nearest size below; 0 and 8 cover an empty record and
    // a very short one.
    for (std::size_t size : {std::size_t(0), std::size_t(8), std::size_t(251)})
    {
        SCOPED_TRACE(size);
        PinchGloveSample sample;
        // A marker the decoder would overwrite if it stored anything before checking the size.
        sample.hands[0].contactMask = 7;
        EXPECT_FALSE(DecodePinchGloveRecord(std::span<const std::uint8_t>(record.data(), size), sample));
        EXPECT_EQ(7, sample.hands[0].contactMask) << "the sample must stay as it was";
    }
    // One byte too many, 253, must be refused as well, not decoded from its first 252 bytes.
    record.push_back(0);
    PinchGloveSample sample;
    EXPECT_FALSE(DecodePinchGloveRecord(record, sample));
}

} // namespace
