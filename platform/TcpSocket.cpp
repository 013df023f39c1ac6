/*
 * Runs a TCP client connection over a non-blocking IPv4 socket, with poll supplying the waiting.
 * Connecting, sending and receiving go through WaitFor, which watches the socket together with the
 * read end of a pipe, so a byte written by Interrupt ends a wait early. Timeouts become absolute
 * deadlines once per operation, so retries and partial transfers share one time budget. An
 * interrupt stays pending until ClearInterrupt drains the pipe, and until then further waits
 * report Interrupted.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <cstring>

namespace Platform
{
namespace
{

const long long kNoDeadline = -1;

// The steady clock keeps deadlines unaffected when the system's date or time is changed.
long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The moment a wait of timeoutMs from now ends; kNoDeadline for a negative timeout.
long long DeadlineAfter(int timeoutMs)
{
    return timeoutMs < 0 ? kNoDeadline : NowMs() + timeoutMs;
}

// These errors mean "try again": poll may report a socket ready and the transfer still find
// nothing to do, so the transfer loops go back to waiting.
bool IsRetryable(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// The first IPv4 address of host, with the port filled in.
bool Resolve(const std::string& host, int port, sockaddr_in& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    {
        return false;
    }
    // The AF_INET hint guarantees that the result is a sockaddr_in, so the sizes match.
    std::memcpy(&address, found->ai_addr, sizeof(address));
    freeaddrinfo(found);
    // The cast wraps a port out of range (65537 would become 1), so Connect checks the range
    // before using the address.
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return true;
}

void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
    {
        close(descriptor);
        descriptor = -1;
    }
}

} // namespace

CTcpSocket::CTcpSocket()
{
    int wake[2];
    // Non-blocking ends matter on both sides: Interrupt must not hang on a full pipe, and
    // ClearInterrupt relies on read failing once the pipe is empty.
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        m_wakeRead = wake[0];
        m_wakeWrite = wake[1];
    }
}

CTcpSocket::~CTcpSocket()
{
    Close();
    CloseDescriptor(m_wakeRead);
    CloseDescriptor(m_wakeWrite);
}

ConnectResult CTcpSocket::Connect(const std::string& host, int port, int timeoutMs)
{
    Close();
    sockaddr_in address{};
    if (!Resolve(host, port, address))
    {
        return ConnectResult::ResolveFailed;
    }
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Without the wake pipe no wait could be interrupted, so that counts as a socket failure too.
    if (m_socket < 0 || m_wakeRead < 0)
    {
        Close();
        return ConnectResult::SocketFailed;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
    {
        Close();
        return ConnectResult::BindFailed;
    }
    // timeoutMs starts to count only here; the name lookup above is outside it.
    if (port < 1 || port > 65535 || !FinishConnect(address, timeoutMs))
    {
        Close();
        return ConnectResult::ConnectFailed;
    }
    return ConnectResult::Connected;
}

bool CTcpSocket::FinishConnect(const sockaddr_in& address, int timeoutMs)
{
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
    {
        return true;
    }
    if (errno != EINPROGRESS)
    {
        return false;
    }
    // The socket is non-blocking: wait for the outcome, then ask for it.
    int error = 0;
    // A refused connection also ends the wait for POLLOUT, so Done alone does not prove success;
    // SO_ERROR is 0 only when the connection was made.
    socklen_t length = sizeof(error);
    return WaitFor(POLLOUT, DeadlineAfter(timeoutMs)) == TransferResult::Done &&
           getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

TransferResult CTcpSocket::WaitReadable(int timeoutMs)
{
    return WaitFor(POLLIN, DeadlineAfter(timeoutMs));
}

TransferResult CTcpSocket::SendAll(const void* bytes, std::size_t size, int timeoutMs)
{
    // One deadline for the whole buffer: with 1000 ms, a first part that takes 700 ms leaves 300
    // ms for the rest.
    long long deadline = DeadlineAfter(timeoutMs);
    const char* next = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0)
    {
        TransferResult ready = WaitFor(POLLOUT, deadline);
        if (ready != TransferResult::Done)
        {
            return ready;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE, which
        // would by default end the process.
        ssize_t sent = send(m_socket, next, left, MSG_NOSIGNAL);
        if (sent < 0 && IsRetryable(errno))
        {
            continue;
        }
        if (sent <= 0)
        {
            return sent < 0 && (errno == EPIPE || errno == ECONNRESET) ? TransferResult::Closed
                                                                       : TransferResult::Failed;
        }
        next += sent;
        left -= static_cast<std::size_t>(sent);
    }
    return TransferResult::Done;
}

TransferResult CTcpSocket::ReceiveAll(void* bytes, std::size_t size, int timeoutMs, std::size_t* received)
{
    long long deadline = DeadlineAfter(timeoutMs);
    char* next = static_cast<char*>(bytes);
    std::size_t got = 0;
    TransferResult result = TransferResult::Done;
    // A size of 0 skips the loop and gives Done without touching the socket.
    while (got < size)
    {
        result = WaitFor(POLLIN, deadline);
        if (result != TransferResult::Done)
        {
            break;
        }
        ssize_t count = recv(m_socket, next + got, size - got, 0);
        if (count < 0 && IsRetryable(errno))
        {
            continue;
        }
        if (count <= 0)
        {
            // A count of 0 is the peer's orderly end of the stream; errno is meaningful only for a
            // negative count.
            result = count == 0 || errno == ECONNRESET ? TransferResult::Closed : TransferResult::Failed;
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    // Set on failure as well, so the caller knows how many bytes at the front of the buffer are
    // valid.
    if (received != nullptr)
    {
        *received = got;
    }
    return got == size ? TransferResult::Done : result;
}

void CTcpSocket::Interrupt()
{
    if (m_wakeWrite >= 0)
    {
        // A full pipe is already signalled, so a failed write changes nothing.
        char byte = 1;
        [[maybe_unused]] ssize_t ignored = write(m_wakeWrite, &byte, 1);
    }
}

void CTcpSocket::ClearInterrupt()
{
    char bytes[64];
    while (m_wakeRead >= 0 && read(m_wakeRead, bytes, sizeof(bytes)) > 0)
    {
    }
}

void CTcpSocket::Close()
{
    if (m_socket >= 0)
    {
        // Ends the connection itself in both directions, whereas close only gives up this
        // descriptor.
        shutdown(m_socket, SHUT_RDWR);
    }
    CloseDescriptor(m_socket);
}

TransferResult CTcpSocket::WaitFor(short events, long long deadlineMs)
{
    if (m_socket < 0)
    {
        return TransferResult::Failed;
    }
    for (;;)
    {
        int timeout = -1;
        if (deadlineMs != kNoDeadline)
        {
            long long left = deadlineMs - NowMs();
            // A deadline of 5000 seen at 4800 gives 200 ms; seen at 5100 it gives 0, which still
            // polls once, so data already there is found after the deadline.
            timeout = left > 0 ? static_cast<int>(left) : 0;
        }
        pollfd watched[2] = {{m_socket, events, 0}, {m_wakeRead, POLLIN, 0}};
        int ready = poll(watched, m_wakeRead >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno == EINTR)
        {
            continue;
        }
        if (ready < 0)
        {
            return TransferResult::Failed;
        }
        // Checked before the socket, so an interrupt wins over ready data. When only the socket is
        // polled, this entry keeps its initial 0.
        if (watched[1].revents != 0)
        {
            return TransferResult::Interrupted;
        }
        if (watched[0].revents != 0)
        {
            // Errors and hang-ups are ready too: the transfer that follows reports them.
            return TransferResult::Done;
        }
        if (ready == 0 && timeout >= 0)
        {
            return TransferResult::TimedOut;
        }
    }
}

} // namespace Platform
