/*
 * Fetches the body of one HTTP reply over a non-blocking socket, with every wait measured against
 * a single deadline. ocRequestUpdate fixes that deadline, splits the address, gets a connected
 * descriptor from Connect, sends the request and gathers bytes until the server closes; TakeBody
 * then checks the status and cuts off the header. Waiting happens only in WaitFor and in Resolve's
 * condition variable. The one thing shared between threads is a Lookup, guarded by its mutex and
 * owned jointly by the caller and the resolver thread.
 */
#include "startup/ocUpdateRequest.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

struct Address
{
    std::string host;
    std::string port = "80";
    std::string target = "/"; // path and query
};

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// "http://host[:port]/path?query", the host perhaps a bracketed IPv6 address.
bool ParseAddress(const std::string& address, Address* parts)
{
    const char* scheme = "http://";
    if (!StartsWithNoCase(address, scheme))
        return false;
    const size_t start = std::strlen(scheme);
    const size_t end = address.find_first_of("/?#", start);
    const std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (end != std::string::npos && address[end] != '#')
        parts->target = (address[end] == '?' ? "/" : "") + address.substr(end, address.find('#', end) - end);
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    // A colon is the port's only when it stands after the closing bracket: "[::1]:8080" has a
    // port, "[::1]" has none although it holds colons.
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    parts->host = authority.substr(0, hasPort ? colon : std::string::npos);
    if (hasPort)
        parts->port = authority.substr(colon + 1);
    // The resolver wants an IPv6 address without its brackets; ocRequestUpdate puts them back for
    // the Host line.
    if (parts->host.size() > 2 && parts->host.front() == '[' && parts->host.back() == ']')
        parts->host = parts->host.substr(1, parts->host.size() - 2);
    return !parts->host.empty() && !parts->port.empty() &&
           parts->target.find_first_of(" \r\n") == std::string::npos &&
           parts->host.find_first_of(" \r\n/") == std::string::npos;
}

// Owns a descriptor and closes it on every way out of ocRequestUpdate. It may hold -1 for no
// connection, and it cannot be copied, so a descriptor is closed once.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Milliseconds left until `deadline`, 0 once it has passed.
int Remaining(Clock::time_point deadline)
{
    // The count is cut to whole milliseconds, so 0.4 ms left already counts as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline)
{
    // A signal ends poll early with EINTR; the next round works out the time left afresh, so
    // interruptions never extend the deadline.
    for (;;)
    {
        pollfd p{fd, events, 0};
        const int left = Remaining(deadline);
        if (left == 0)
            return false;
        const int n = poll(&p, 1, left);
        // Also true when poll reports an error or a hang-up: the caller's next socket call finds
        // out which.
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A name lookup on a thread of its own: the system's resolver takes no deadline, and a name
// service that never answers would hold the request past its own.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    addrinfo* found = nullptr;

    ~Lookup()
    {
        if (found)
            freeaddrinfo(found);
    }
};

// The host's addresses, or null when it has none or the deadline came first (*late then).
std::shared_ptr<const addrinfo> Resolve(const Address& address, Clock::time_point deadline, bool* late)
{
    // Shared with the thread, because a caller that gives up at the deadline returns while
    // getaddrinfo may still run. Whichever side lets go last frees the address list.
    const std::shared_ptr<Lookup> lookup = std::make_shared<Lookup>();
    // Host and port are captured as copies: the caller's Address may be gone before the lookup
    // ends.
    std::thread([lookup, host = address.host, port = address.port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        // After a failure the pointer's value is not to be relied on, and the Lookup must not free
        // it.
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
            found = nullptr;
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->found = found;
        lookup->done = true;
        lookup->finished.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // The predicate covers a lookup that finished before the wait began as well as wake-ups
    // without cause.
    if (!lookup->finished.wait_until(lock, deadline, [&] { return lookup->done; }))
    {
        *late = true;
        return nullptr;
    }
    // The list lives as long as the lookup that holds it.
    return lookup->found ? std::shared_ptr<const addrinfo>(lookup, lookup->found) : nullptr;
}

// A connection to one of the host's addresses, or -1; *late when the deadline ended the trying.
int Connect(const Address& address, Clock::time_point deadline, bool* late)
{
    const std::shared_ptr<const addrinfo> found = Resolve(address, deadline, late);
    // A null list skips the loop and gives -1, with *late as Resolve left it.
    for (const addrinfo* a = found.get(); a; a = a->ai_next)
    {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        // A socket also turns writable when its connection fails, so SO_ERROR has to tell success
        // from failure.
        int error = 0;
        socklen_t length = sizeof error;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline) &&
             getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0))
            return fd;
        close(fd);
        if (Remaining(deadline) == 0)
        {
            *late = true;
            return -1;
        }
    }
    return -1;
}

bool SendAll(int fd, const std::string& bytes, Clock::time_point deadline)
{
    for (size_t sent = 0; sent < bytes.size();)
    {
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return; otherwise
        // SIGPIPE could end the program. A partial send advances `sent`, and the loop goes on from
        // there.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!WaitFor(fd, POLLOUT, deadline))
            return false;
    }
    return true;
}

// The body of a whole reply with a success or redirection status; false for a server error or a
// reply that is no HTTP.
bool TakeBody(std::string& reply, std::string* body)
{
    if (!StartsWithNoCase(reply, "HTTP/"))
        return false;
    // Only the status's first digit counts: "HTTP/1.1 200 OK" passes with '2', while 404 and 500
    // are turned away.
    const size_t space = reply.find(' ');
    if (space == std::string::npos || space + 1 >= reply.size() || reply[space + 1] < '1' || reply[space + 1] > '3')
        return false;
    // The header ends at the first blank line, 4 bytes with CRLF line ends; bare line feeds, 2
    // bytes, are tried only when no CRLF pair is found.
    size_t header = reply.find("\r\n\r\n");
    size_t skip = 4;
    if (header == std::string::npos)
        header = reply.find("\n\n"), skip = 2;
    if (header == std::string::npos)
        return false;
    body->assign(reply, header + skip, std::string::npos);
    return true;
}
}  // namespace

ocUpdateReply ocRequestUpdate(const std::string& address, size_t mostBytes, std::chrono::milliseconds longest)
{
    const Clock::time_point deadline = Clock::now() + longest;
    ocUpdateReply result;
    Address parts;
    if (!ParseAddress(address, &parts))
        return result;
    bool late = false;
    // `late` is set during this call, so it is read only afterwards.
    const Socket connection(Connect(parts, deadline, &late));
    const int fd = connection.Fd();
    if (fd < 0 || late)
    {
        result.outcome = late ? ocUpdateReply::TooSlow : ocUpdateReply::NoConnection;
        return result;
    }
    const std::string host = parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host;
    // HTTP/1.0 with "Connection: close" makes the end of the connection the end of the reply, and
    // keeps chunked encoding out of the body.
    const std::string request = "GET " + parts.target + " HTTP/1.0\r\nHost: " + host +
                                (parts.port == "80" ? "" : ":" + parts.port) +
                                "\r\nAccept: text/plain, text/html\r\nConnection: close\r\n\r\n";
    if (!SendAll(fd, request, deadline))
    {
        result.outcome = Remaining(deadline) == 0 ? ocUpdateReply::TooSlow : ocUpdateReply::NoConnection;
        return result;
    }
    // The header counts toward the size: a reply is a few lines of text, whatever the server says.
    std::string reply;
    char buffer[16384];
    for (;;)
    {
        if (!WaitFor(fd, POLLIN, deadline))
        {
            result.outcome = ocUpdateReply::TooSlow;
            return result;
        }
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            break;
        if (n < 0)
        {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return result;
        }
        // Checked before appending, so `reply` never outgrows the limit: with 100 allowed and 90
        // held, 10 more bytes are taken and 11 are refused.
        if (reply.size() + static_cast<size_t>(n) > mostBytes)
        {
            result.outcome = ocUpdateReply::TooLarge;
            return result;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    // A reply that TakeBody refuses keeps the initial outcome, NoConnection.
    if (TakeBody(reply, &result.body))
        result.outcome = ocUpdateReply::Received;
    return result;
}
