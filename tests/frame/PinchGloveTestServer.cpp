/*
 * Builds glove records and plays the scripted server on a thread of its own. The constructor opens
 * the listening socket and starts the thread, which accepts one client, greets it and then records
 * commands until the connection ends or a stop is requested. Command 4 also triggers the scripted
 * chunks. The command list is guarded by a mutex and the flags are atomic, while the client socket
 * belongs to the thread until the destructor has joined it.
 */
#include "PinchGloveTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace
{

// Poll slice of the server thread, so that it notices the stop request.
const int kSliceMs = 20;

// Writes the floats in the machine's own byte order. The caller must leave room for them after
// offset.
void PutFloats(std::vector<std::uint8_t>& bytes, std::size_t offset, const float* values, std::size_t count)
{
    std::memcpy(bytes.data() + offset, values, sizeof(float) * count);
}

} // namespace

std::vector<std::uint8_t> MakePinchGloveRecord(const PinchGloveSample& state, std::uint8_t contacts,
                                               std::uint8_t pinchCount)
{
    // Hand positions fill bytes 0 to 23 and orientations 48 to 79; the gaps up to byte 208 keep
    // the filler.
    std::vector<std::uint8_t> bytes(PinchGloveSample::kRecordSize, 0xA5);
    for (std::size_t hand = 0; hand < 2; ++hand)
    {
        PutFloats(bytes, 12 * hand, state.hands[hand].position.data(), 3);
        PutFloats(bytes, 48 + 16 * hand, state.hands[hand].orientation.data(), 4);
    }
    bytes[208] = contacts;
    bytes[209] = pinchCount;
    // Writes all slots whatever pinchCount says, so a count can disagree with the contents on
    // purpose.
    for (std::size_t i = 0; i < state.pinchEvents.size(); ++i)
    {
        const PinchGloveSample::PinchEvent& event = state.pinchEvents[i];
        std::uint8_t* target = bytes.data() + 210 + 4 * i;
        target[0] = event.kind;
        target[1] = event.value;
        target[2] = event.index;
        // For the masks 0x0A and 0x05 this gives 0x5A. A low mask above 15 would spill into the
        // high one.
        target[3] = static_cast<std::uint8_t>(event.lowMask | (event.highMask << 4));
    }
    return bytes;
}

PinchGloveTestServer::PinchGloveTestServer(SScript script) : m_script(std::move(script))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // The port is left at zero, which lets the system choose; getsockname then reads the choice
    // back. Listening starts before the constructor returns, so a client may connect before the
    // thread reaches accept.
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(m_listener, 1) == 0 &&
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread(&PinchGloveTestServer::Serve, this);
}

PinchGloveTestServer::~PinchGloveTestServer()
{
    // The order matters: the thread uses both sockets until it is joined, so they are closed
    // afterwards.
    m_stop = true;
    m_thread.join();
    if (m_client >= 0)
    {
        close(m_client);
    }
    close(m_listener);
}

std::vector<std::pair<std::int32_t, std::int32_t>> PinchGloveTestServer::WaitForCommands(std::size_t count,
                                                                                         int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // On a timeout the list is answered as it stands, possibly shorter than count. The copy is
    // made under the lock.
    m_commandArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this, count]() { return m_commands.size() >= count; });
    return m_commands;
}

void PinchGloveTestServer::Serve()
{
    if (!AcceptClient())
    {
        return;
    }
    if (m_script.greeting == Greeting::Close)
    {
        close(m_client);
        // Keeps the destructor from closing the same descriptor again.
        m_client = -1;
        return;
    }
    if (m_script.greeting == Greeting::Send)
    {
        std::int32_t greeting[2] = {m_script.status, 0};
        SendAll(greeting, sizeof(greeting));
    }
    std::int32_t words[2];
    while (ReadCommand(words))
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_commands.emplace_back(words[0], words[1]);
        }
        m_commandArrived.notify_all();
        if (words[0] == 4)
        {
            // Commands sent meanwhile wait in the socket and are read after the last chunk.
            SendChunks();
            if (m_script.closeAfterChunks)
            {
                close(m_client);
                m_client = -1;
                return;
            }
        }
    }
}

bool PinchGloveTestServer::AcceptClient()
{
    while (!m_stop)
    {
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, kSliceMs) == 1)
        {
            m_client = accept(m_listener, nullptr, nullptr);
            int on = 1;
            setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            return m_client >= 0;
        }
    }
    return false;
}

// Gathers one full 8-byte command even if it arrives in pieces. Answers false when the client
// closes, on an error or on a stop request.
bool PinchGloveTestServer::ReadCommand(std::int32_t (&words)[2])
{
    char* next = reinterpret_cast<char*>(words);
    std::size_t left = sizeof(words);
    while (left > 0 && !m_stop)
    {
        pollfd waiting{m_client, POLLIN, 0};
        if (poll(&waiting, 1, kSliceMs) != 1)
        {
            continue;
        }
        ssize_t count = recv(m_client, next, left, 0);
        if (count <= 0)
        {
            return false;
        }
        next += count;
        left -= static_cast<std::size_t>(count);
    }
    return left == 0;
}

void PinchGloveTestServer::SendChunks()
{
    for (const std::vector<std::uint8_t>& chunk : m_script.chunks)
    {
        if (!SendAll(chunk.data(), chunk.size()))
        {
            return;
        }
        // A pause between chunks, so that they travel as separate segments.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Not reached after a failed send; an empty script sets it at once.
    m_sentChunks = true;
}

bool PinchGloveTestServer::SendAll(const void* bytes, std::size_t size)
{
    const char* next = static_cast<const char*>(bytes);
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; SIGPIPE would
        // end the whole test program.
        ssize_t sent = send(m_client, next, size, MSG_NOSIGNAL);
        if (sent <= 0)
        {
            return false;
        }
        next += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}
