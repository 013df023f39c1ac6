#pragma once

#include <cstddef>
#include <string>

struct sockaddr_in;

// A TCP client connection over POSIX sockets. Every wait is bounded by a timeout (or ended by
// Interrupt), so a vanished or silent peer never blocks a caller for good.
namespace Platform
{

// How a connection attempt ended; each failure names the step that failed.
enum class ConnectResult
{
    Connected,
    ResolveFailed, // the host name has no IPv4 address
    SocketFailed,  // no socket could be opened
    BindFailed,    // the socket could not be bound to a local address
    ConnectFailed  // the peer refused, could not be reached in time, or the port is not 1..65535
};

// How a transfer or wait ended.
enum class TransferResult
{
    Done,       // every byte was transferred, or the socket became ready
    Closed,     // the peer closed the connection (a receive got end of stream)
    Failed,     // the system reported an error, or the socket is not open
    TimedOut,   // the time limit passed first
    Interrupted // Interrupt was called
};

// One TCP client socket. SendAll on one thread and ReceiveAll or WaitReadable on another may run at the
// same time; Interrupt may be called from any thread. Connect and Close must not overlap other calls.
// Not copyable.
class CTcpSocket
{
public:
    CTcpSocket();

    // Closes the socket.
    ~CTcpSocket();

    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    // Resolves host to its first IPv4 address, opens a stream socket, binds it to any local address and
    // port and connects to port there. A socket already open is closed first.
    // In:  host - name or dotted address; port - 1..65535; timeoutMs - limit of the connection step.
    // Returns Connected, or the step that failed (the socket is then closed).
    ConnectResult Connect(const std::string& host, int port, int timeoutMs);

    // True between a successful Connect and Close.
    bool IsOpen() const { return m_socket >= 0; }

    // Waits until data or the peer's close can be received.
    // In:  timeoutMs - limit in milliseconds; negative waits without limit (until Interrupt).
    // Returns Done when readable, else TimedOut, Interrupted or Failed.
    TransferResult WaitReadable(int timeoutMs);

    // Sends all size bytes, continuing after partial sends.
    // In:  timeoutMs - limit for the whole transfer; negative: no limit.
    // Returns Done when all were sent; otherwise how it stopped (some bytes may have gone out).
    TransferResult SendAll(const void* bytes, std::size_t size, int timeoutMs);

    // Receives exactly size bytes, continuing after partial receives.
    // In:  timeoutMs - limit for the whole transfer; negative: no limit.
    // Out: bytes - the data; received (optional) - how many bytes arrived, also when it stopped early.
    // Returns Done when all arrived, Closed when the peer ended the stream first, else how it stopped.
    TransferResult ReceiveAll(void* bytes, std::size_t size, int timeoutMs, std::size_t* received = nullptr);

    // Ends every wait in progress and every later one with Interrupted until ClearInterrupt.
    void Interrupt();

    // Makes waits possible again after Interrupt. Call when no other thread waits on the socket.
    void ClearInterrupt();

    // Shuts the connection down and closes the socket. Call when no other thread uses it.
    void Close();

private:
    bool FinishConnect(const sockaddr_in& address, int timeoutMs);
    TransferResult WaitFor(short events, long long deadlineMs);

    int m_socket = -1;
    // A pipe whose readable end every wait also watches: Interrupt writes a byte into it.
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

} // namespace Platform
