/*
 * Drives a TCP client socket against a real listener on the loopback interface and checks the
 * result code and byte count its calls report. The helper peer listens from its constructor on,
 * and the client connects before the peer accepts: the kernel completes the handshake from the
 * listen backlog, so one thread can do both in turn. A second thread appears only where one call
 * has to block while something else happens, as with data sent in pieces or an interrupt. Tests
 * share no socket; each one builds its own peer and client.
 */
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace
{

using Platform::ConnectResult;
using Platform::CTcpSocket;
using Platform::TransferResult;

// Upper limit in milliseconds for steps that should end by themselves. A passing run does not wait
// it out; only a hang costs the full ten seconds.
const int kGenerousMs = 10000;

// A listening socket on 127.0.0.1 at a port the system chooses, and the one connection it accepts.
class CLoopbackPeer
{
public:
    CLoopbackPeer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // sin_port is still zero, so bind picks a free port and getsockname writes it back into
        // address; the calls must run in this order. If one fails, m_port stays 0 and the client's
        // Connect fails in the test.
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(m_listener, 1) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        {
            m_port = ntohs(address.sin_port);
        }
    }

    ~CLoopbackPeer()
    {
        CloseConnection();
        close(m_listener);
    }

    int GetPort() const { return m_port; }

    bool Accept()
    {
        // accept on this blocking listener would wait without limit if no client came, so poll
        // bounds the wait first.
        pollfd waiting{m_listener, POLLIN, 0};
        if (poll(&waiting, 1, kGenerousMs) != 1)
        {
            return false;
        }
        m_connection = accept(m_listener, nullptr, nullptr);
        return m_connection >= 0;
    }

    // ASSERT_EQ needs a function that returns void; when it fails it leaves Send only, not the
    // calling test.
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(ssize_t(bytes.size()), send(m_connection, bytes.data(), bytes.size(), 0));
    }

    // recv may hand over fewer bytes than asked for, so the loop goes on until size is reached.
    // End of stream or an error stops it early, and the result is then shorter than size.
    std::string Receive(std::size_t size)
    {
        std::string bytes(size, '\0');
        std::size_t got = 0;
        while (got < size)
        {
            ssize_t count = recv(m_connection, bytes.data() + got, size - got, 0);
            if (count <= 0)
            {
                break;
            }
            got += static_cast<std::size_t>(count);
        }
        bytes.resize(got);
        return bytes;
    }

    void CloseConnection()
    {
        if (m_connection >= 0)
        {
            close(m_connection);
            // The destructor calls this method again after a test has closed the connection
            // itself; -1 keeps the descriptor from being closed twice.
            m_connection = -1;
        }
    }

private:
    int m_listener = -1;
    int m_connection = -1;
    int m_port = 0;
};

TEST(TcpSocketTest, TransfersAreAssembledFromPieces)
{
    CLoopbackPeer peer;
    CTcpSocket client;
    ASSERT_EQ(ConnectResult::Connected, client.Connect("127.0.0.1", peer.GetPort(), kGenerousMs));
    ASSERT_TRUE(client.IsOpen());
    ASSERT_TRUE(peer.Accept());

    // Ten bytes leave as 2, 4 and 4 with pauses of 20 ms, so the first read will usually see only
    // "ab" and ReceiveAll has to keep reading until the buffer is full.
    std::thread sender(
        [&peer]()
        {
            for (const char* piece : {"ab", "cdef", "ghij"})
            {
                peer.Send(piece);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    char bytes[10];
    std::size_t received = 0;
    EXPECT_EQ(TransferResult::Done, client.ReceiveAll(bytes, sizeof(bytes), kGenerousMs, &received));
    sender.join();
    EXPECT_EQ(10u, received);
    EXPECT_EQ("abcdefghij", std::string(bytes, sizeof(bytes)));

    EXPECT_EQ(TransferResult::Done, client.SendAll("command!", 8, kGenerousMs));
    EXPECT_EQ("command!", peer.Receive(8));
}

TEST(TcpSocketTest, ReceiveTellsHowTheStreamStopped)
{
    CLoopbackPeer peer;
    CTcpSocket client;
    ASSERT_EQ(ConnectResult::Connected, client.Connect("localhost", peer.GetPort(), kGenerousMs));
    ASSERT_TRUE(peer.Accept());
    char bytes[8];
    // No call can report 99 for a buffer of 8 bytes, so the 0 checked after the timeout must have
    // been written by ReceiveAll.
    std::size_t received = 99;

    // Silent peer: the limit ends the wait.
    EXPECT_EQ(TransferResult::TimedOut, client.WaitReadable(50));
    EXPECT_EQ(TransferResult::TimedOut, client.ReceiveAll(bytes, sizeof(bytes), 50, &received));
    EXPECT_EQ(0u, received);

    // A wait without limit ends when another thread interrupts it, and later waits too until cleared.
    std::thread interrupter(
        [&client]()
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            client.Interrupt();
        });
    EXPECT_EQ(TransferResult::Interrupted, client.ReceiveAll(bytes, sizeof(bytes), -1, &received));
    interrupter.join();
    EXPECT_EQ(TransferResult::Interrupted, client.WaitReadable(-1));
    client.ClearInterrupt();
    EXPECT_EQ(TransferResult::TimedOut, client.WaitReadable(20));

    // The peer closes after part of the data: end of stream, with what did arrive.
    peer.Send("abc");
    peer.CloseConnection();
    EXPECT_EQ(TransferResult::Closed, client.ReceiveAll(bytes, sizeof(bytes), kGenerousMs, &received));
    EXPECT_EQ(3u, received);
    // The count belongs to one call: nothing is left in the stream, so the 3 from before must
    // become 0.
    EXPECT_EQ(TransferResult::Closed, client.ReceiveAll(bytes, sizeof(bytes), kGenerousMs, &received));
    EXPECT_EQ(0u, received);

    client.Close();
    EXPECT_FALSE(client.IsOpen());
    // A closed socket answers Failed, which sets it apart from a peer that ended the stream
    // (Closed) and a limit that ran out (TimedOut).
    EXPECT_EQ(TransferResult::Failed, client.SendAll("x", 1, kGenerousMs));
    EXPECT_EQ(TransferResult::Failed, client.WaitReadable(0));
}

TEST(TcpSocketTest, ConnectNamesTheStepThatFailed)
{
    // The inner block destroys its peer and so closes the listener, which leaves a port number
    // that was just in use and now refuses connections.
    int closedPort = 0;
    {
        CLoopbackPeer gone;
        closedPort = gone.GetPort();
    }
    // A port above 65535 must not wrap around onto a listening one.
    CLoopbackPeer listening;
    struct SCase
    {
        const char* name;
        std::string host;
        int port;
        ConnectResult expected;
    };
    // Names under .invalid are reserved and never resolve. For the last case, a listening port of
    // 40000 gives 105536, which cut to 16 bits is 40000 again: without a range check the client
    // would connect.
    const SCase kCases[] = {{"UnknownHost", "no-such-host.invalid", 26000, ConnectResult::ResolveFailed},
                            {"NothingListening", "127.0.0.1", closedPort, ConnectResult::ConnectFailed},
                            {"PortZero", "127.0.0.1", 0, ConnectResult::ConnectFailed},
                            {"PortTooLarge", "127.0.0.1", 65536 + listening.GetPort(), ConnectResult::ConnectFailed}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CTcpSocket client;
        EXPECT_EQ(c.expected, client.Connect(c.host, c.port, kGenerousMs));
        EXPECT_FALSE(client.IsOpen());
    }
}

} // namespace
