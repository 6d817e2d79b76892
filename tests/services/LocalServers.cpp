/*
 * Plays the server side for tests of HTTP and FTP clients, each server on one background thread.
 * All of them wait through a Listener, whose poll watches a socket together with a wake pipe, so
 * one byte written at shutdown ends the wait the thread is in. The port is bound before the thread
 * starts, so a client may connect once the constructor returns. Stopping runs in a fixed order:
 * wake the listener, join the thread, then let the members go. The HTTP servers share records and
 * counts with the test under a mutex, while the FTP session is handed over by the join.
 */
#include "LocalServers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace octest
{
namespace
{
// Milliseconds for one poll, not for a whole exchange: each arrival of data starts the time
// afresh.
const int kWaitMs = 15000;
// Tested before each read, so a buffer can pass this by up to one read of 65536 bytes.
const size_t kMaxRequest = 64u * 1024u * 1024u;

// Answers the connections one after another, however long none comes, until `stopping` is set.
void ServeUntilStopped(Listener& listener, std::mutex& mutex, const bool& stopping,
                       const std::function<void(int)>& answer)
{
    for (;;)
    {
        const int fd = listener.Accept();
        {
            // Accept gives -1 for a time-out and for a shutdown alike; the flag tells them apart.
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
            {
                // A client that had already arrived is accepted even after the wake, so its
                // descriptor has to be closed here.
                if (fd >= 0)
                    close(fd);
                return;
            }
        }
        if (fd < 0)
            continue;
        // Runs without the lock, because the answers take the same mutex and it is not recursive.
        answer(fd);
        close(fd);
    }
}

// Ends what ServeUntilStopped serves on `thread`.
void StopServing(Listener& listener, std::mutex& mutex, bool& stopping, std::thread& thread)
{
    {
        // The flag goes up before the wake. The other way round, the loop could find it still
        // false and spin, since the wake byte stays in the pipe.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    listener.Shutdown();
    // An answer already under way is waited for, so the answers themselves decide how long a stop
    // takes.
    thread.join();
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a client that has left
// into an error return; otherwise SIGPIPE would end the test program.
bool SendAll(int fd, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();)
    {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Port 0 asks the system to pick a free port.
sockaddr_in Loopback(int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

std::string Lower(std::string text)
{
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

Listener::Listener()
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    // The order matters: getsockname after bind replaces the 0 in `address` with the port really
    // given.
    if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_fd, 4) != 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(m_wake, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
}

Listener::~Listener()
{
    // No thread may still be waiting on these descriptors, which is why the servers join before
    // their members are destroyed.
    close(m_fd);
    close(m_wake[0]);
    close(m_wake[1]);
}

bool Listener::WaitReadable(int fd)
{
    // What has already arrived is still read after the shutdown; only the waiting ends.
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    // Readiness of `fd` wins when the wake byte is there too. POLLHUP counts as readable so that
    // the following recv sees the end of the stream; a poll error counts as a time-out.
    return poll(fds, 2, kWaitMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP));
}

int Listener::Accept()
{
    return WaitReadable(m_fd) ? accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
}

void Listener::Shutdown()
{
    // The byte is never read back, so the pipe stays readable and every later wait on this
    // listener returns at once.
    if (write(m_wake[1], "x", 1) < 0)
        std::abort();
}

// The thread uses the other members at once, so m_thread must stay the last one declared: members
// are initialized in the order of declaration.
LocalHttpServer::LocalHttpServer(std::vector<Response> responses)
    : m_responses(std::move(responses)), m_thread([this] { Serve(); })
{
}

LocalHttpServer::~LocalHttpServer()
{
    m_listener.Shutdown();
    m_thread.join();
}

std::vector<LocalHttpServer::Request> LocalHttpServer::Requests()
{
    // Returns a copy, since the server thread may still be adding requests.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// False when the client closes, a wait ends or the header grows too large; `request` may then be
// partly filled.
bool LocalHttpServer::ReadRequest(int fd, Request* request)
{
    std::string data;
    size_t headerEnd;
    char buffer[65536];
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
    {
        ssize_t n;
        if (data.size() > kMaxRequest || !m_listener.WaitReadable(fd) || (n = recv(fd, buffer, sizeof buffer, 0)) <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    request->method = requestLine.substr(0, requestLine.find(' '));
    // The path lies between the first and the last space: in "POST /up HTTP/1.0" the method has 4
    // characters and the last space is at 8, so 3 characters from 5 give "/up".
    request->path = requestLine.substr(request->method.size() + 1, requestLine.rfind(' ') - request->method.size() - 1);
    // `lineEnd` stands on the line break before the next header. `head` has no break at its end,
    // so the last line is the one for which `next` is npos.
    while (lineEnd != std::string::npos && lineEnd < head.size())
    {
        const size_t next = head.find("\r\n", lineEnd + 2);
        const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            request->headers[Lower(line.substr(0, colon))] = line.substr(line.find_first_not_of(' ', colon + 1));
        lineEnd = next;
    }
    // Without this header the lookup adds an empty entry, which strtoul reads as 0, so no body is
    // waited for.
    const size_t length = std::strtoul(request->headers["content-length"].c_str(), nullptr, 10);
    // The reads above may have taken in some of the body already; the 4 skips the blank line's
    // "\r\n\r\n".
    request->body = data.substr(headerEnd + 4);
    while (request->body.size() < length && request->body.size() <= kMaxRequest)
    {
        ssize_t n;
        if (!m_listener.WaitReadable(fd) || (n = recv(fd, buffer, sizeof buffer, 0)) <= 0)
            return false;
        request->body.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void LocalHttpServer::Serve()
{
    // A connection whose request cannot be read still uses up its response and is closed
    // unanswered. A wait that ends without a client ends the serving.
    for (const Response& response : m_responses)
    {
        const int fd = m_listener.Accept();
        if (fd < 0)
            return;
        Request request;
        if (ReadRequest(fd, &request))
        {
            {
                // Recorded before the reply goes out, so a client that has its reply finds its
                // request in Requests().
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            SendAll(fd, "HTTP/1.0 " + std::to_string(response.status) + " Status\r\n"
                        "Content-Type: text/plain; charset=utf-8\r\n"
                        "Content-Length: " + std::to_string(response.body.size()) + "\r\n"
                        "Connection: close\r\n\r\n" + response.body);
        }
        close(fd);
    }
}

LocalFtpServer::LocalFtpServer(bool refuseUploads) : m_refuse(refuseUploads), m_thread([this] { Serve(); })
{
}

LocalFtpServer::~LocalFtpServer()
{
    // Finish may have been called by the test already, and a thread can be joined only once.
    if (m_thread.joinable())
        Finish();
}

LocalFtpServer::Session LocalFtpServer::Finish()
{
    // The thread may be waiting on either listener, for a command or for an upload, so both are
    // woken. m_session has no lock and is read only after the join.
    m_control.Shutdown();
    m_data.Shutdown();
    m_thread.join();
    return m_session;
}

// Returns the final reply without its line break, which Serve adds. Verbs are matched in upper
// case only, and the argument is all that follows the first space, so names may contain spaces.
std::string LocalFtpServer::Handle(int control, const std::string& line)
{
    const std::string verb = line.substr(0, line.find(' '));
    const std::string argument = line.size() > verb.size() ? line.substr(verb.size() + 1) : "";
    if (verb == "USER")
        return "331 Password please";
    if (verb == "PASS")
        return "230 Logged in";
    if (verb == "TYPE")
        return "200 Type set";
    if (verb == "CWD")
    {
        m_session.folder = argument;
        return "250 Folder changed";
    }
    if (verb == "PWD")
        return "257 \"/\"";
    if (verb == "PASV")
    {
        // The port is sent as two bytes: 50000 becomes 195,80, as 195 * 256 + 80 = 50000. The data
        // listener has been open since construction, so the client can connect before it sends
        // STOR.
        const int port = m_data.Port();
        return "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
               std::to_string(port % 256) + ")";
    }
    if (verb == "DELE")
    {
        m_session.deleted.push_back(argument);
        return "250 Deleted";
    }
    if (verb == "STOR" && m_refuse)
        return "553 Uploads are not allowed here";
    if (verb == "STOR")
    {
        const int data = m_data.Accept();
        if (data < 0)
            return "425 No data connection";
        // STOR needs two replies, so this first one is sent here and the closing one is returned.
        SendAll(control, "150 Ready\r\n");
        // The lookup makes the entry before any byte arrives, so an empty upload is recorded too.
        std::string& stored = m_session.stored[argument];
        char buffer[65536];
        ssize_t n;
        // The client marks the end of the file by closing the data connection, which makes recv
        // return 0.
        while (stored.size() <= kMaxRequest && m_data.WaitReadable(data) && (n = recv(data, buffer, sizeof buffer, 0)) > 0)
            stored.append(buffer, static_cast<size_t>(n));
        close(data);
        return "226 Transfer complete";
    }
    if (verb == "QUIT")
        return "221 Bye";
    return "502 Not implemented";
}

void LocalFtpServer::Serve()
{
    const int control = m_control.Accept();
    if (control < 0)
        return;
    SendAll(control, "220 Test server ready\r\n");
    std::string pending;
    char buffer[4096];
    // Only whole lines count towards the 100; a turn that merely reads more does not.
    for (int commands = 0; commands < 100;)
    {
        // One read may bring part of a command or several at once, so the rest stays in `pending`
        // for later turns.
        const size_t end = pending.find("\r\n");
        if (end == std::string::npos)
        {
            ssize_t n;
            if (!m_control.WaitReadable(control) || (n = recv(control, buffer, sizeof buffer, 0)) <= 0)
                break;
            pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 2);
        ++commands;
        m_session.commands.push_back(line);
        const std::string reply = Handle(control, line);
        if (!SendAll(control, reply + "\r\n") || line == "QUIT")
            break;
    }
    close(control);
}

EndlessHttpServer::EndlessHttpServer(Pace pace) : m_pace(pace), m_thread([this] { Serve(); })
{
}

EndlessHttpServer::~EndlessHttpServer()
{
    StopServing(m_listener, m_mutex, m_stopping, m_thread);
}

int EndlessHttpServer::Connections()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

size_t EndlessHttpServer::BytesSent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void EndlessHttpServer::Serve()
{
    ServeUntilStopped(m_listener, m_mutex, m_stopping, [this](int fd) { Answer(fd); });
}

void EndlessHttpServer::Answer(int fd)
{
    // The request is read as far as it came; its words do not matter.
    char request[4096];
    // A client that sends nothing is dropped here and is not counted as a connection.
    if (!m_listener.WaitReadable(fd) || recv(fd, request, sizeof request, 0) <= 0)
        return;
    const size_t gigabyte = size_t(1) << 30;
    std::string header = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n";
    // Trickle names no length, so its client can learn of the end only from the connection
    // closing.
    if (m_pace == Flood)
        header += "Content-Length: " + std::to_string(gigabyte) + "\r\n";
    // A send blocked by a client that stops reading gives up after a second to look at the stop.
    const timeval second{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &second, sizeof second);
    const std::string piece = m_pace == Flood ? std::string(65536, 'x') : std::string("[waiting]\n");
    // The first send carries the header and its blank line; the loop then switches to `piece`.
    std::string next = header + "\r\n";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_connections;
    }
    // `body` grows by what was offered, not by what went out: Flood makes at most 1073741824 /
    // 65536 = 16384 turns.
    for (size_t body = 0; body < gigabyte; body += piece.size(), next = piece)
    {
        const ssize_t n = send(fd, next.data(), next.size(), MSG_NOSIGNAL);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // EAGAIN and EWOULDBLOCK are the send time-out, after which the loop tries again;
            // other errors mean the connection is done for.
            if (m_stopping || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return;
            // Adds what send really took, header included.
            m_sent += n > 0 ? static_cast<size_t>(n) : 0;
        }
        // Sleeps outside the lock, so the counters stay readable and a stop is noticed at the next
        // turn.
        if (m_pace == Trickle)
            usleep(100000);
    }
}

SlowHttpServer::SlowHttpServer(std::chrono::milliseconds delay, std::string body)
    : m_delay(delay), m_body(std::move(body)), m_thread([this] { Serve(); })
{
}

SlowHttpServer::~SlowHttpServer()
{
    StopServing(m_listener, m_mutex, m_stopping, m_thread);
}

int SlowHttpServer::Answered()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_answered;
}

void SlowHttpServer::Serve()
{
    ServeUntilStopped(m_listener, m_mutex, m_stopping, [this](int fd) {
        char request[4096];
        if (!m_listener.WaitReadable(fd) || recv(fd, request, sizeof request, 0) <= 0)
            return;
        // The wake pipe does not cut this sleep short, so destroying the server may take the whole
        // delay. Further clients queue at the listener meanwhile.
        std::this_thread::sleep_for(m_delay);
        SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                        std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        // Counted after the sending, so a client that already has its reply may for a moment still
        // see the old count.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_answered;
    });
}

int ClosedPort()
{
    // Binding first yields a port that was free just now, so a connection to it is refused unless
    // another program takes it meanwhile.
    Listener listener;
    return listener.Port();  // closed again when the listener goes
}
}  // namespace octest
