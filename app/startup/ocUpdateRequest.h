// The request to the update service and the reading of its reply, within a size and a time: no
// server, slow or endless, can hold the program or fill its memory. Plain sockets, so that it
// may run on any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

struct ocUpdateReply
{
    enum Outcome
    {
        NoConnection, // no connection, a bad address or a server error
        Received,
        TooLarge,
        TooSlow
    };

    Outcome outcome = NoConnection;
    // What follows the reply's header, when received.
    std::string body;
};

// Sends a GET request for `address` ("http://host[:port]/path?query") and reads the reply,
// taking at most `mostBytes` of it and no longer than `longest` in all, name lookup and connection
// included.
ocUpdateReply ocRequestUpdate(const std::string& address, size_t mostBytes, std::chrono::milliseconds longest);
