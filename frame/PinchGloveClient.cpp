/*
 * Talks to a glove server over TCP: commands go out from the calling thread, while a reader thread
 * receives records, stores the newest under m_lock and posts each one to the UI thread. The
 * constructor connects and checks the greeting, StartStreaming launches the reader, and
 * StopStreaming and the destructor end it through StopReader. Both threads share m_connected,
 * which turns false when a command cannot be sent or the stream breaks off.
 */
#include "frame/PinchGloveClient.h"

#include "platform/UiThread.h"
#include "platform/WorkerFailure.h"

#include <cstdio>
#include <cstring>

namespace
{

// Commands to the server: two 32-bit integers in this machine's byte order.
const std::int32_t kCommandDisconnect = 2;
const std::int32_t kCommandStartStreaming = 4;
const std::int32_t kCommandStopStreaming = 5;

const char kConnectionLost[] = "PinchGloveClient: Connection to server lost!\n";

} // namespace

// The callback sits behind a shared pointer so that a sample already posted keeps it alive even
// after the client is gone.
PinchGloveClient::PinchGloveClient(const std::string& host, int port, SampleCallback onSample)
    : m_onSample(std::make_shared<const SampleCallback>(std::move(onSample)))
{
    m_connected = Connect(host, port);
    if (!m_connected)
    {
        m_socket.Close();
    }
}

PinchGloveClient::~PinchGloveClient()
{
    // The reader ends first, so the server closing in answer to the disconnect is not taken for a loss.
    m_streaming = false;
    StopReader();
    if (m_connected)
    {
        Write(kCommandDisconnect, 0);
    }
    m_socket.Close();
}

bool PinchGloveClient::StartStreaming(std::int32_t mode)
{
    if (m_streaming)
    {
        return true;
    }
    if (!m_connected)
    {
        return false;
    }
    StopReader(); // a thread object still holding a reader must not be assigned to
    // Each run gets a fresh flag. Samples queued in an earlier run hold the old one, which stays
    // false, so a restart cannot revive them.
    m_deliver = std::make_shared<std::atomic<bool>>(true);
    m_stopRequested = false;
    m_reader = std::thread(&PinchGloveClient::ReaderThread, this, m_deliver);
    // The reader is already running when the command goes out, so a failed send has to end it
    // again.
    if (!Write(kCommandStartStreaming, mode))
    {
        StopReader();
        return false;
    }
    m_streaming = true;
    return true;
}

void PinchGloveClient::StopStreaming()
{
    if (!m_streaming)
    {
        return;
    }
    // After a lost connection no command is sent, but the reader thread still has to be joined
    // below.
    if (m_connected)
    {
        Write(kCommandStopStreaming, 0);
    }
    m_streaming = false;
    StopReader();
}

std::array<float, 3> PinchGloveClient::GetHandPosition(int hand) const
{
    if (hand != 0 && hand != 1)
    {
        return {};
    }
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.hands[static_cast<std::size_t>(hand)].position;
}

std::array<float, 4> PinchGloveClient::GetHandOrientation(int hand) const
{
    if (hand != 0 && hand != 1)
    {
        return {};
    }
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.hands[static_cast<std::size_t>(hand)].orientation;
}

int PinchGloveClient::GetContactMask(int hand) const
{
    if (hand != 0 && hand != 1)
    {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state.hands[static_cast<std::size_t>(hand)].contactMask;
}

bool PinchGloveClient::Connect(const std::string& host, int port)
{
    switch (m_socket.Connect(host, port, kResponseTimeoutMs))
    {
    case Platform::ConnectResult::Connected:
        break;
    case Platform::ConnectResult::ResolveFailed:
        Report("PinchGloveClient: Could not resolve server name " + host + "!\n");
        return false;
    case Platform::ConnectResult::SocketFailed:
        Report("PinchGloveClient: Could not open server socket!\n");
        return false;
    case Platform::ConnectResult::BindFailed:
        Report("PinchGloveClient: Could not bind server socket!\n");
        return false;
    case Platform::ConnectResult::ConnectFailed:
        Report("PinchGloveClient: Connection refused by network layer!\n");
        return false;
    }
    if (m_socket.WaitReadable(kResponseTimeoutMs) != Platform::TransferResult::Done)
    {
        Report("PinchGloveClient: Pinch glove daemon not responding!\n");
        return false;
    }
    std::uint8_t greeting[8];
    if (!Read(greeting))
    {
        return false;
    }
    // Only the first four of the greeting's eight bytes are examined, in this machine's byte
    // order; any value but 0 is a refusal.
    std::int32_t status = 0;
    std::memcpy(&status, greeting, sizeof(status));
    if (status != 0)
    {
        Report("PinchGloveClient: Server refused connection!\n");
        return false;
    }
    return true;
}

bool PinchGloveClient::Write(std::int32_t command, std::int32_t argument)
{
    std::int32_t words[2] = {command, argument};
    if (m_socket.SendAll(words, sizeof(words), kResponseTimeoutMs) != Platform::TransferResult::Done)
    {
        Report(kConnectionLost);
        // From here on StartStreaming returns false, and StopStreaming and the destructor leave
        // out their commands.
        m_connected = false;
        return false;
    }
    return true;
}

bool PinchGloveClient::Read(std::uint8_t (&buffer)[8])
{
    switch (m_socket.ReceiveAll(buffer, sizeof(buffer), kResponseTimeoutMs))
    {
    case Platform::TransferResult::Done:
        return true;
    case Platform::TransferResult::TimedOut:
        Report("PinchGloveClient: Pinch glove daemon not responding!\n");
        break;
    default:
        Report(kConnectionLost);
        break;
    }
    return false;
}

void PinchGloveClient::ReaderThread(std::shared_ptr<std::atomic<bool>> deliver)
{
    // An exception that left the thread function would end the whole program through
    // std::terminate.
    try
    {
        ReadRecords(deliver);
    }
    catch (...)
    {
        // The stream ends as if the connection were lost, and the user learns why.
        m_connected = false;
        Platform::ReportWorkerFailure("The glove reader", std::current_exception());
    }
}

void PinchGloveClient::ReadRecords(const std::shared_ptr<std::atomic<bool>>& deliver)
{
    std::uint8_t record[PinchGloveSample::kRecordSize];
    while (!m_stopRequested)
    {
        // Records come at the server's pace, so the wait has no limit: StopReader interrupts it.
        Platform::TransferResult result = m_socket.ReceiveAll(record, sizeof(record), -1);
        if (result == Platform::TransferResult::Interrupted)
        {
            return;
        }
        if (result != Platform::TransferResult::Done)
        {
            Report(kConnectionLost);
            m_connected = false;
            return;
        }
        PinchGloveSample sample;
        DecodePinchGloveRecord(record, sample);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_state = sample;
        }
        // The lambda captures the flag, callback and sample by value and not the client itself, so
        // it can run after the client is destroyed. The flag is tested on the UI thread, where it
        // is also cleared, so a stop cannot fall between the test and the call.
        Platform::PostToUiThread(
            [deliver, callback = m_onSample, sample]()
            {
                if (deliver->load() && *callback)
                {
                    (*callback)(sample);
                }
            });
    }
}

void PinchGloveClient::StopReader()
{
    // The flag is cleared even when no thread is left to join, so samples queued by a reader that
    // ended on its own are dropped too.
    if (m_deliver)
    {
        m_deliver->store(false);
    }
    if (m_reader.joinable())
    {
        // The request stops a reader that is between records, the interrupt one that is waiting in
        // ReceiveAll. The interrupt is cleared only after the join, since a reader that missed it
        // could wait without limit; clearing it readies the socket for another run.
        m_stopRequested = true;
        m_socket.Interrupt();
        m_reader.join();
        m_socket.ClearInterrupt();
    }
}

void PinchGloveClient::Report(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}
