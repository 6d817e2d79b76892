// Small HTTP and FTP servers on 127.0.0.1 for the support-upload tests. Each serves a bounded
// number of connections on its own thread; every wait ends after a few seconds, so a client that
// never comes cannot hang a test.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace octest
{
// A listening socket on 127.0.0.1 with a free port, and a pipe that wakes its waits at shutdown.
class Listener
{
public:
    Listener();
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return m_port; }
    // The next connection, or -1 after the time-out or the shutdown.
    int Accept();
    // Waits until `fd` can be read; false after the time-out or the shutdown.
    bool WaitReadable(int fd);
    void Shutdown();

private:
    int m_fd = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
};

class LocalHttpServer
{
public:
    struct Request
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
    };
    struct Response
    {
        int status;
        std::string body;
    };

    // Answers one connection with each response, in order, then stops.
    explicit LocalHttpServer(std::vector<Response> responses);
    ~LocalHttpServer();

    int Port() const { return m_listener.Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
    std::vector<Request> Requests();

private:
    void Serve();
    bool ReadRequest(int fd, Request* request);

    Listener m_listener;
    std::vector<Response> m_responses;
    std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::thread m_thread;
};

class LocalFtpServer
{
public:
    // One session; with `refuseUploads` every STOR is answered with 553.
    explicit LocalFtpServer(bool refuseUploads = false);
    ~LocalFtpServer();

    int Port() const { return m_control.Port(); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }

    // What the session did: call once the client is done; a server that nobody reached stops.
    struct Session
    {
        std::vector<std::string> commands;
        std::string folder;                         // the last CWD
        std::map<std::string, std::string> stored;  // remote name -> bytes
        std::vector<std::string> deleted;
    };
    Session Finish();

private:
    void Serve();
    std::string Handle(int control, const std::string& command);

    Listener m_control;
    Listener m_data;
    bool m_refuse;
    Session m_session;
    std::thread m_thread;
};

// An HTTP server whose replies never end on their own, for clients that must bound what they read:
// each connection gets a header and then a line every tenth of a second until the client leaves
// (Trickle), or a body that claims a gigabyte and comes as fast as the client reads (Flood).
class EndlessHttpServer
{
public:
    enum Pace
    {
        Trickle,
        Flood
    };

    explicit EndlessHttpServer(Pace pace);
    ~EndlessHttpServer();

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_listener.Port()); }
    // The connections answered so far, and the bytes sent to them.
    int Connections();
    size_t BytesSent();

private:
    void Serve();
    void Answer(int fd);

    Listener m_listener;
    Pace m_pace;
    std::mutex m_mutex;
    bool m_stopping = false;
    int m_connections = 0;
    size_t m_sent = 0;
    std::thread m_thread;
};

// An HTTP server slow to answer: each connection, one after another, gets `body` whole once
// `delay` has passed.
class SlowHttpServer
{
public:
    SlowHttpServer(std::chrono::milliseconds delay, std::string body);
    ~SlowHttpServer();

    std::string Host() const { return "127.0.0.1:" + std::to_string(m_listener.Port()); }
    // The replies sent so far.
    int Answered();

private:
    void Serve();

    Listener m_listener;
    const std::chrono::milliseconds m_delay;
    const std::string m_body;
    std::mutex m_mutex;
    bool m_stopping = false;
    int m_answered = 0;
    std::thread m_thread;
};

// A port on 127.0.0.1 on which nothing listens.
int ClosedPort();
}  // namespace octest
