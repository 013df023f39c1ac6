#pragma once

#include "views/PinchGloveSample.h"
#include "platform/TcpSocket.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// The client of the glove server. It connects over TCP, asks the server to stream, receives one
// 252-byte record per sample on a reader thread of its own, keeps the newest hand state under a lock
// and hands every sample to a callback on the user-interface thread. Connection failures are written to
// standard error, each beginning "PinchGloveClient: ". Created, commanded and destroyed on the UI thread.
class PinchGloveClient
{
public:
    // Receives each decoded sample, on the UI thread (through Platform::PostToUiThread). Samples queued
    // when streaming stops or the client is destroyed are dropped, so the callback is never called after
    // StopStreaming or the destructor returned.
    using SampleCallback = std::function<void(const PinchGloveSample&)>;

    // Time the server has to answer the connection and each command, in milliseconds.
    static constexpr int kResponseTimeoutMs = 5000;

    // Connects to the glove server and reads its greeting; the caller tests IsConnected() afterwards and
    // deletes a client that did not connect.
    // In:  host - server name or address; port - TCP port; onSample - called for every sample while
    //      streaming.
    PinchGloveClient(const std::string& host, int port, SampleCallback onSample);

    // When connected, sends the disconnect command; stops the reader thread and closes the connection.
    ~PinchGloveClient();

    PinchGloveClient(const PinchGloveClient&) = delete;
    PinchGloveClient& operator=(const PinchGloveClient&) = delete;

    // True once the server accepted the client, until the connection is lost.
    bool IsConnected() const { return m_connected.load(); }

    // True between StartStreaming and StopStreaming.
    bool IsStreaming() const { return m_streaming; }

    // Starts the reader thread and asks the server to stream records (command 4 with mode; the program
    // uses mode 1). Returns true when streaming (also when it already was); false when not connected or
    // the command could not be sent.
    bool StartStreaming(std::int32_t mode);

    // Asks the server to stop streaming (command 5) and ends the reader thread; returns promptly even
    // when the server has gone silent. Nothing happens when not streaming.
    void StopStreaming();

    // The newest position (x, y, z) of hand 0 or 1; zeros for any other hand or before the first sample.
    std::array<float, 3> GetHandPosition(int hand) const;

    // The newest orientation quaternion (x, y, z, w) of hand 0 or 1; zeros for any other hand.
    std::array<float, 4> GetHandOrientation(int hand) const;

    // The newest contact mask (bits 1, 2, 4, 8) of hand 0 or 1; 0 for any other hand.
    int GetContactMask(int hand) const;

private:
    bool Connect(const std::string& host, int port);
    bool Write(std::int32_t command, std::int32_t argument);
    bool Read(std::uint8_t (&buffer)[8]);
    void ReaderThread(std::shared_ptr<std::atomic<bool>> deliver);
    // The reader's loop: one sample per record until a stop or a lost connection.
    void ReadRecords(const std::shared_ptr<std::atomic<bool>>& deliver);
    void StopReader();
    static void Report(const std::string& text);

    Platform::CTcpSocket m_socket;
    std::atomic<bool> m_connected{false};
    bool m_streaming = false;

    // Guards m_state; the reader holds it while it stores one record, the getters while they copy.
    mutable std::mutex m_lock;
    PinchGloveSample m_state;

    std::shared_ptr<const SampleCallback> m_onSample;
    // Cleared when streaming stops, so samples still queued for the UI thread are dropped.
    std::shared_ptr<std::atomic<bool>> m_deliver;
    std::atomic<bool> m_stopRequested{false};
    std::thread m_reader;
};
