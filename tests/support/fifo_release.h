// Lets a test reach a reader that would block on opening a FIFO: after a while the other end is
// opened, so that a program that waits on the FIFO fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace octest
{
// Opens the other end of `fifo` three seconds on, unless destroyed first.
class FifoRelease
{
public:
    explicit FifoRelease(const std::string& fifo)
        : m_thread([this, fifo] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (m_changed.wait_for(lock, std::chrono::seconds(3), [this] { return m_done; }))
                  return;
              const int fd = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
              if (fd >= 0)
                  close(fd);
          })
    {
    }
    ~FifoRelease()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};
} // namespace octest
