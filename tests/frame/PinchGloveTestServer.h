#pragma once

#include "views/PinchGloveSample.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The bytes of one glove record for the given state and raw contact and pinch-count bytes. Unused
// fields are filled with a pattern so that a decoder reading them would show it.
std::vector<std::uint8_t> MakePinchGloveRecord(const PinchGloveSample& state, std::uint8_t contacts,
                                               std::uint8_t pinchCount);

// A glove server on 127.0.0.1 at a port the system chooses. It serves one client by a script: the
// greeting, then after the start command the given chunks of bytes one by one, then it closes the
// connection or stays connected and silent. Every command it receives is recorded.
class PinchGloveTestServer
{
public:
    enum class Greeting
    {
        Send,   // sends the 8-byte greeting with the status
        Silent, // accepts and sends nothing
        Close   // accepts and closes at once
    };

    struct SScript
    {
        Greeting greeting = Greeting::Send;
        std::int32_t status = 0;
        std::vector<std::vector<std::uint8_t>> chunks;
        bool closeAfterChunks = false;
    };

    explicit PinchGloveTestServer(SScript script);

    // Stops serving and closes every socket.
    ~PinchGloveTestServer();

    int GetPort() const { return m_port; }

    // Waits up to timeoutMs until count commands have arrived; answers the commands received so far.
    std::vector<std::pair<std::int32_t, std::int32_t>> WaitForCommands(std::size_t count, int timeoutMs);

    // True once every chunk of the script has been sent.
    bool HasSentChunks() const { return m_sentChunks.load(); }

private:
    void Serve();
    bool AcceptClient();
    bool ReadCommand(std::int32_t (&words)[2]);
    void SendChunks();
    bool SendAll(const void* bytes, std::size_t size);

    SScript m_script;
    int m_listener = -1;
    int m_client = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_sentChunks{false};
    std::mutex m_lock;
    std::condition_variable m_commandArrived;
    std::vector<std::pair<std::int32_t, std::int32_t>> m_commands;
    std::thread m_thread;
};
