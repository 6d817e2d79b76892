// A limit on the time one step of a test may take: past it the test program ends with a message
// naming the step, so that a hang fails its test at once instead of holding the run until the
// test driver's own limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace octest
{
class Watchdog
{
public:
    Watchdog(std::chrono::milliseconds limit, std::string step) : m_Step(std::move(step))
    {
        m_Thread = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_Mutex);
            if (!m_Done.wait_for(lock, limit, [this] { return m_Finished; }))
            {
                std::fprintf(stderr, "%s took longer than %lld ms\n", m_Step.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Finished = true;
        }
        m_Done.notify_one();
        m_Thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string m_Step;
    std::mutex m_Mutex;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};
} // namespace octest
