/*
 * Runs PinchGloveClient against a scripted loopback server and checks three results: the samples
 * handed to the callback, the command pairs the server recorded, and the lines on standard error.
 * Samples reach the fixture through the UI event loop, so a test has to pump events until its
 * condition holds or the time runs out. Where the commands sent at destruction matter, the client
 * lives in an inner scope, and the server's list is compared after that scope has ended.
 */
#include "frame/PinchGloveClient.h"

#include "PinchGloveTestServer.h"
#include "common/GuiTest.h"
#include "platform/UiThread.h"

#include <gtest/gtest.h>

#include <sstream>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Command = std::pair<std::int32_t, std::int32_t>;

// An upper limit for waits that normally end early because their condition is met; a passing test
// does not spend this time.
const int kGenerousMs = 10000;

// The seed shifts some of the numbers, so that a sample mixed up with its neighbour fails the
// comparison: seed 2 gives hand 0 the position (2, -95, 40) and hand 1 (20, -70, 75). The
// orientations are plain test numbers and need not be unit quaternions.
PinchGloveSample MakeState(float seed)
{
    PinchGloveSample state;
    state.hands[0].position = {seed, -97.0f + seed, 40.0f};
    state.hands[1].position = {20.0f, -70.0f, 77.0f - seed};
    state.hands[0].orientation = {0.0f, 0.6f, 0.0f, 0.8f};
    state.hands[1].orientation = {0.5f, -0.5f, 0.5f, seed / 10.0f};
    for (std::size_t i = 0; i < state.pinchEvents.size(); ++i)
    {
        // The two masks share one byte of the record, so both must stay below 16; here they pack
        // to 0x5A.
        state.pinchEvents[i] = {1, static_cast<std::uint8_t>(i), 3, 0x0A, 0x05};
    }
    return state;
}

// Copies the half-open range from begin to end, so adjoining parts such as 0 to 100 and 100 to 200
// neither overlap nor leave a gap. The caller keeps begin <= end <= bytes.size().
std::vector<std::uint8_t> Part(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
{
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// Runs body with standard error captured and answers the client's lines written to it; lines of other
// origin (toolkit warnings from the same process under load) are left out.
std::string CaptureStandardError(const std::function<void()>& body)
{
    // Google Test allows one capture of standard error at a time, so body must not start another.
    // The capture ends where the text is fetched, after body has returned.
    testing::internal::CaptureStderr();
    body();
    std::istringstream captured(testing::internal::GetCapturedStderr());
    std::string line, clientLines;
    while (std::getline(captured, line))
        if (line.rfind("PinchGloveClient: ", 0) == 0)
            clientLines += line + "\n";
    return clientLines;
}

// Gathers what the client delivers. The callback refers to the fixture, so a client must be gone
// before the fixture is; the tests ensure this by making the client a local variable.
class PinchGloveClientTest : public testing::Test
{
protected:
    PinchGloveClient::SampleCallback Collect()
    {
        return [this](const PinchGloveSample& sample)
        {
            // Accumulates over the calls: a single delivery on another thread leaves the flag
            // false for the rest of the test. The vector has no lock and relies on this same rule.
            m_onUiThread = m_onUiThread && Platform::IsUiThread();
            m_samples.push_back(sample);
        };
    }

    std::vector<PinchGloveSample> m_samples;
    bool m_onUiThread = true;
};

TEST_F(PinchGloveClientTest, StreamsDecodedRecordsToTheCallbackOnTheUiThread)
{
    const PinchGloveSample states[3] = {MakeState(1.0f), MakeState(2.0f), MakeState(3.0f)};
    // The low four bits of the contact byte belong to hand 0 and the high four to hand 1, so 0x21
    // gives the masks 1 and 2. The last byte is the pinch count; the 200 in the third record must
    // come out as 10.
    const std::vector<std::uint8_t> first = MakePinchGloveRecord(states[0], 0x21, 2);
    const std::vector<std::uint8_t> second = MakePinchGloveRecord(states[1], 0x80, 0);
    const std::vector<std::uint8_t> third = MakePinchGloveRecord(states[2], 0x03, 200);
    PinchGloveTestServer::SScript script;
    // The second record travels in three pieces.
    script.chunks = {first, Part(second, 0, 100), Part(second, 100, 200), Part(second, 200, 252), third};
    PinchGloveTestServer server(script);
    {
        PinchGloveClient client("127.0.0.1", server.GetPort(), Collect());
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(client.StartStreaming(1));
        EXPECT_TRUE(client.IsStreaming());
        // The wait ends at the third sample. Without pumping, the callbacks due on this thread
        // would not run.
        PumpUiEvents([this]() { return m_samples.size() >= 3; }, kGenerousMs);
        ASSERT_EQ(3u, m_samples.size());
        EXPECT_TRUE(m_onUiThread);

        const int masks[3][2] = {{1, 2}, {0, 8}, {3, 0}};
        const int events[3] = {2, 0, 10};
        for (std::size_t i = 0; i < 3; ++i)
        {
            SCOPED_TRACE("sample " + std::to_string(i));
            for (std::size_t hand = 0; hand < 2; ++hand)
            {
                EXPECT_EQ(states[i].hands[hand].position, m_samples[i].hands[hand].position);
                EXPECT_EQ(states[i].hands[hand].orientation, m_samples[i].hands[hand].orientation);
                EXPECT_EQ(masks[i][hand], m_samples[i].hands[hand].contactMask);
            }
            EXPECT_EQ(events[i], m_samples[i].pinchEventCount);
        }
        EXPECT_EQ(states[2].hands[0].position, client.GetHandPosition(0));
        EXPECT_EQ(states[2].hands[1].orientation, client.GetHandOrientation(1));
        EXPECT_EQ(3, client.GetContactMask(0));
        // A hand index outside 0 and 1, negative ones included, must answer zeros instead of
        // reading past the two hands.
        EXPECT_EQ((std::array<float, 3>{}), client.GetHandPosition(2));
        EXPECT_EQ((std::array<float, 4>{}), client.GetHandOrientation(-1));
        EXPECT_EQ(0, client.GetContactMask(5));

        client.StopStreaming();
        EXPECT_FALSE(client.IsStreaming());
        EXPECT_TRUE(client.IsConnected());
    }
    // The pair (4, 1) comes from StartStreaming(1), (5, 0) from StopStreaming and (2, 0) from the
    // destructor. The wait is needed because the server thread records the last one in its own
    // time.
    EXPECT_EQ((std::vector<Command>{{4, 1}, {5, 0}, {2, 0}}), server.WaitForCommands(3, kGenerousMs));
}

TEST_F(PinchGloveClientTest, ServerClosingMidStreamEndsTheReaderWithAReport)
{
    const std::vector<std::uint8_t> record = MakePinchGloveRecord(MakeState(1.0f), 0x11, 1);
    struct SCase
    {
        const char* name;
        std::vector<std::vector<std::uint8_t>> chunks;
        std::size_t samples;
    };
    // An unfinished record must not become a sample: 252 + 200 bytes give one sample, and 100
    // bytes give none.
    const SCase kCases[] = {{"AfterOneRecord", {record}, 1},
                            {"InsideARecord", {Part(record, 0, 100)}, 0},
                            {"AfterOneAndAHalfRecords", {record, Part(record, 0, 200)}, 1}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture object, so samples of the previous case would otherwise
        // count here.
        m_samples.clear();
        PinchGloveTestServer::SScript script;
        script.chunks = c.chunks;
        script.closeAfterChunks = true;
        PinchGloveTestServer server(script);
        std::string errors = CaptureStandardError(
            [&]()
            {
                PinchGloveClient client("127.0.0.1", server.GetPort(), Collect());
                EXPECT_TRUE(client.StartStreaming(1));
                // Waits for both conditions, since the loss of the connection may show before the
                // last sample has passed through the event loop.
                PumpUiEvents([&]() { return !client.IsConnected() && m_samples.size() >= c.samples; },
                             kGenerousMs);
                EXPECT_FALSE(client.IsConnected());
                // Stopping after the loss must be harmless: the exact comparison below allows one
                // error line and no second.
                client.StopStreaming();
            });
        EXPECT_EQ("PinchGloveClient: Connection to server lost!\n", errors);
        EXPECT_EQ(c.samples, m_samples.size());
        EXPECT_EQ((std::vector<Command>{{4, 1}}), server.WaitForCommands(1, kGenerousMs));
    }
}

TEST_F(PinchGloveClientTest, StopReturnsWhileTheServerIsSilentInsideARecord)
{
    const std::vector<std::uint8_t> record = MakePinchGloveRecord(MakeState(1.0f), 0x11, 1);
    PinchGloveTestServer::SScript script;
    script.chunks = {Part(record, 0, 100)};
    PinchGloveTestServer server(script);
    {
        PinchGloveClient client("127.0.0.1", server.GetPort(), Collect());
        ASSERT_TRUE(client.StartStreaming(1));
        // Ensures that the first 100 bytes are on their way before the stop; the other 152 never
        // come, so StopStreaming must not wait for a whole record.
        PumpUiEvents([&]() { return server.HasSentChunks(); }, kGenerousMs);
        client.StopStreaming();
        EXPECT_TRUE(client.IsConnected());
        // The condition is never true, so this pumps for the full 50 ms and gives a stray sample
        // the chance to appear.
        PumpUiEvents([]() { return false; }, 50);
        EXPECT_TRUE(m_samples.empty());
    }
    EXPECT_EQ((std::vector<Command>{{4, 1}, {5, 0}, {2, 0}}), server.WaitForCommands(3, kGenerousMs));
}

TEST_F(PinchGloveClientTest, DestroyingWhileStreamingStopsTheReaderAndDisconnects)
{
    PinchGloveTestServer server(PinchGloveTestServer::SScript{});
    {
        PinchGloveClient client("127.0.0.1", server.GetPort(), Collect());
        ASSERT_TRUE(client.StartStreaming(1));
        // Holds the client until the server has seen the start command, so that the destructor
        // runs with streaming under way.
        server.WaitForCommands(1, kGenerousMs);
    }
    // Unlike an explicit stop, destruction sends no (5, 0) before the (2, 0).
    EXPECT_EQ((std::vector<Command>{{4, 1}, {2, 0}}), server.WaitForCommands(2, kGenerousMs));
}

TEST_F(PinchGloveClientTest, ConnectionFailuresAreWrittenToStandardError)
{
    // Taking the port of a server that has already been destroyed gives a number on which nothing
    // listens. It has to be known before the case table is built.
    int closedPort = 0;
    {
        PinchGloveTestServer gone(PinchGloveTestServer::SScript{});
        closedPort = gone.GetPort();
    }
    using Greeting = PinchGloveTestServer::Greeting;
    struct SCase
    {
        const char* name;
        Greeting greeting;
        std::int32_t status;
        const char* host; // null: the test server
        int port;         // with a host
        const char* error;
    };
    // A nonzero status in the greeting means refusal. The two cases with a host of their own do
    // not contact the test server, which still runs so that the same check for commands applies.
    const SCase kCases[] = {
        {"RefusingServer", Greeting::Send, 1, nullptr, 0, "PinchGloveClient: Server refused connection!\n"},
        {"ClosingServer", Greeting::Close, 0, nullptr, 0, "PinchGloveClient: Connection to server lost!\n"},
        {"SilentServer", Greeting::Silent, 0, nullptr, 0,
         "PinchGloveClient: Pinch glove daemon not responding!\n"},
        {"UnknownHost", Greeting::Send, 0, "no-such-host.invalid", 26000,
         "PinchGloveClient: Could not resolve server name no-such-host.invalid!\n"},
        {"NothingListening", Greeting::Send, 0, "127.0.0.1", closedPort,
         "PinchGloveClient: Connection refused by network layer!\n"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        PinchGloveTestServer::SScript script;
        script.greeting = c.greeting;
        script.status = c.status;
        PinchGloveTestServer server(script);
        std::string errors = CaptureStandardError(
            [&]()
            {
                PinchGloveClient client(c.host != nullptr ? c.host : "127.0.0.1",
                                        c.host != nullptr ? c.port : server.GetPort(), Collect());
                EXPECT_FALSE(client.IsConnected());
                // Starting without a connection must fail quietly; a second message would break
                // the comparison of the error text.
                EXPECT_FALSE(client.StartStreaming(1));
            });
        EXPECT_EQ(c.error, errors);
        EXPECT_TRUE(server.WaitForCommands(1, 0).empty()) << "an unconnected client sends nothing";
    }
}

} // namespace
