// The worker threads: started on the first loop that wants them, asleep between loops, joined when
// the process ends. One loop runs at a time; the calling thread takes bands like a worker and
// polls between its own bands and, once none are left, while it waits for the workers' last ones.
#include "services/ocWorkerPool.h"

#include "services/Cor_Memory.h"
#include "services/Cor_Resources.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Set on every thread while it runs a band or polls: a loop started there runs alone.
thread_local bool tInsideLoop = false;
// Set while the thread runs a band, whichever thread it is.
thread_local bool tInBand = false;
// Set on the pool's own threads.
thread_local bool tWorker = false;
// Set once a worker's memory has run out.
std::atomic<bool> gWorkerOutOfMemory{false};

struct LoopScope
{
    LoopScope() { tInsideLoop = true; }
    ~LoopScope() { tInsideLoop = false; }
};

// Far above any machine's cores, and within what the pool's state word counts.
const int kMostThreads = 1024;

int DefaultThreads()
{
    // More threads than the CPUs the process may use only take turns on them.
    int threads = std::clamp(Cor_UsableCpus(), 1, kMostThreads);
    if (const char* cap = std::getenv("OC_THREADS"))
    {
        char* end = nullptr;
        const long value = std::strtol(cap, &end, 10);
        if (end != cap && *end == '\0' && value >= 1)
            threads = static_cast<int>(std::min<long>(threads, value));
    }
    return threads;
}

std::atomic<int> gThreadsSet{0};

// One loop as the threads share it.
struct Loop
{
    const ocWorkerPool::Band* band = nullptr;
    int begin = 0, end = 0, grain = 1, bands = 0;
    int participants = 1;
    std::atomic<int> nextBand{0};
    std::atomic<long long> done{0};
    std::atomic<bool> stop{false};

    // Runs the next band; false when none is left or the loop stopped.
    bool RunBand(int slot)
    {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const int b = nextBand.fetch_add(1, std::memory_order_relaxed);
        if (b >= bands)
            return false;
        const int first = begin + b * grain;
        const int last = static_cast<int>(std::min<long long>(static_cast<long long>(first) + grain, end));
        const bool outer = tInBand;
        tInBand = true;
        (*band)(first, last, slot);
        tInBand = outer;
        done.fetch_add(last - first, std::memory_order_release);
        return true;
    }
};

// A loop never waits for a worker that has not joined it: on a busy machine a worker may not run
// for a whole time slice, and a loop of a millisecond must not wait for it. Workers join a loop
// while it is open; the caller, once every band has been handed out, closes it as soon as no
// joined worker is left, and a worker that comes later finds it closed and leaves it alone.
// Waking a sleeping thread costs about as much as a small band, so threads spin a little before
// they sleep, and a loop wakes sleepers through the kernel only when there are any.
class Pool
{
public:
    ~Pool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& t : m_Workers)
            t.join();
    }

    static Pool& Shared()
    {
        static Pool pool;
        return pool;
    }

    // Runs the loop on its participants, the calling thread one of them.
    bool Run(Loop& loop, const ocWorkerPool::Poll& poll)
    {
        std::lock_guard<std::mutex> running(m_Running);
        Grow(loop.participants - 1);
        m_Loop.store(&loop);
        m_Generation = m_Generation + 1;
        m_State.store(Open(loop.participants));
        // One sleeper is woken here and wakes the next itself: each wake-up costs the waker a
        // call into the kernel, and the calling thread has bands to run meanwhile.
        if (m_Sleepers.load() > 0)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Wake.notify_one();
        }
        bool polling = true;
        auto check = [&] {
            if (polling && poll && !poll(loop.done.load(std::memory_order_acquire)))
            {
                loop.stop = true;
                polling = false;
            }
        };
        {
            LoopScope inside;
            while (loop.RunBand(0))
                check();
        }
        Close(check);
        if (gWorkerOutOfMemory.load())
            OutOfMemory();
        if (loop.stop.load())
            return false;
        // The last bands may have ended on the workers after the caller's last poll.
        LoopScope inside;
        if (poll)
            poll(loop.done.load());
        return true;
    }

private:
    typedef std::chrono::steady_clock Clock;
    // How long a thread spins for the next event before it sleeps: longer than the gaps between
    // the loops of one search, short enough to cost other programs next to nothing.
    static constexpr std::chrono::microseconds kSpin{100};

    // The state word: the loop's number, whether it is closed, the slots that may join it and
    // the workers inside it, read and changed as one.
    static constexpr int kCountBits = 16;
    static constexpr unsigned long long kCountMask = (1ull << kCountBits) - 1;
    static constexpr unsigned long long kClosed = 1ull << (2 * kCountBits);
    static constexpr int kGenerationShift = 2 * kCountBits + 1;

    unsigned long long Open(int participants) const
    {
        return m_Generation << kGenerationShift | static_cast<unsigned long long>(participants) << kCountBits;
    }
    static unsigned long long Generation(unsigned long long state) { return state >> kGenerationShift; }
    static int Slots(unsigned long long state) { return static_cast<int>(state >> kCountBits & kCountMask); }
    static int Inside(unsigned long long state) { return static_cast<int>(state & kCountMask); }

    static void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    // Spins until `ready` holds or the spin time is up; whether it holds.
    template <typename Ready>
    static bool SpinFor(const Ready& ready)
    {
        const Clock::time_point until = Clock::now() + kSpin;
        for (int i = 0;; ++i)
        {
            if (ready())
                return true;
            if ((i & 63) == 63 && Clock::now() >= until)
                return false;
            Pause();
        }
    }

    // Closes the loop once no joined worker is inside it, polling while it waits.
    template <typename Check>
    void Close(const Check& check)
    {
        auto closed = [&] {
            // A worker out of memory never leaves the loop.
            if (gWorkerOutOfMemory.load())
                return true;
            unsigned long long state = m_State.load();
            return Inside(state) == 0 && m_State.compare_exchange_strong(state, state | kClosed);
        };
        if (SpinFor(closed))
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_CallerWaits.store(true);
        while (!m_Done.wait_for(lock, std::chrono::milliseconds(50), closed))
        {
            lock.unlock();
            {
                LoopScope inside;
                check();
            }
            lock.lock();
        }
        m_CallerWaits.store(false);
    }

    // Joins the open loop numbered `generation`, if this worker's slot may; whether it did.
    bool Join(unsigned long long generation, int slot)
    {
        unsigned long long state = m_State.load();
        while (Generation(state) == generation && !(state & kClosed) && slot < Slots(state))
            if (m_State.compare_exchange_weak(state, state + 1))
                return true;
        return false;
    }

    void Leave()
    {
        const unsigned long long state = m_State.fetch_sub(1) - 1;
        if (Inside(state) == 0 && m_CallerWaits.load())
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done.notify_all();
        }
    }

    void Grow(int workers)
    {
        while (static_cast<int>(m_Workers.size()) < workers)
        {
            const int slot = static_cast<int>(m_Workers.size()) + 1;
            // The worker may start after the loop it is made for is published: it must still
            // see that loop as new.
            const unsigned long long before = Generation(m_State.load());
            m_Workers.emplace_back([this, slot, before] { Work(slot, before); });
        }
    }

    void Work(int slot, unsigned long long seen)
    {
        tInsideLoop = true;
        tWorker = true;
        for (;;)
        {
            auto next = [&] { return Generation(m_State.load()) != seen; };
            if (!SpinFor(next))
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Sleepers.fetch_add(1);
                m_Wake.wait(lock, [&] { return m_Quit || next(); });
                if (m_Sleepers.fetch_sub(1) > 1 && !m_Quit)
                    m_Wake.notify_one();
                if (m_Quit)
                    return;
            }
            seen = Generation(m_State.load());
            if (!Join(seen, slot))
                continue;
            Loop* loop = m_Loop.load();
            while (loop->RunBand(slot))
            {
            }
            Leave();
        }
    }

public:
    void StopForOutOfMemory()
    {
        gWorkerOutOfMemory.store(true);
        if (Loop* loop = m_Loop.load())
            loop->stop = true;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done.notify_all();
    }

private:
    std::mutex m_Running;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Done;
    std::vector<std::thread> m_Workers;
    std::atomic<Loop*> m_Loop{nullptr};
    std::atomic<unsigned long long> m_State{0};
    std::atomic<int> m_Sleepers{0};
    std::atomic<bool> m_CallerWaits{false};
    unsigned long long m_Generation = 0;
    bool m_Quit = false;
};
} // namespace

int ocWorkerPool::Threads()
{
    static const int defaultThreads = DefaultThreads();
    const int set = gThreadsSet.load(std::memory_order_relaxed);
    return set > 0 ? set : defaultThreads;
}

void ocWorkerPool::SetThreads(int threads)
{
    gThreadsSet.store(std::clamp(threads, 0, kMostThreads), std::memory_order_relaxed);
}

bool ocWorkerPool::InsideLoop()
{
    return tInsideLoop;
}

bool ocWorkerPool::InBand()
{
    return tInBand;
}

bool ocWorkerPool::OnWorker()
{
    return tWorker;
}

void ocWorkerPool::WorkerOutOfMemory()
{
    Pool::Shared().StopForOutOfMemory();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int ocWorkerPool::BandRows(long long width)
{
    const long long pixels = 1 << 16;
    return static_cast<int>(std::clamp<long long>(pixels / std::max<long long>(width, 1), 1, pixels));
}

int ocWorkerPool::BandCount(int begin, int end, int grain)
{
    if (end <= begin)
        return 0;
    grain = std::max(grain, 1);
    return static_cast<int>((static_cast<long long>(end) - begin + grain - 1) / grain);
}

namespace
{
// Runs piece(offset, length) over [0, bytes) in pieces of a megabyte.
template <typename Piece>
void InPieces(size_t bytes, const Piece& piece)
{
    const size_t size = size_t(1) << 20;
    const size_t pieces = (bytes + size - 1) / size;
    if (pieces <= 1 || pieces > static_cast<size_t>(std::numeric_limits<int>::max()))
    {
        piece(0, bytes);
        return;
    }
    ocWorkerPool::ForBands(0, static_cast<int>(pieces), 1, [&](int first, int end, int) {
        const size_t offset = static_cast<size_t>(first) * size;
        piece(offset, std::min(bytes, static_cast<size_t>(end) * size) - offset);
    });
}
} // namespace

void ocWorkerPool::Fill(void* block, int value, size_t bytes)
{
    InPieces(bytes, [&](size_t offset, size_t length) {
        std::memset(static_cast<unsigned char*>(block) + offset, value, length);
    });
}

void ocWorkerPool::Copy(void* to, const void* from, size_t bytes)
{
    InPieces(bytes, [&](size_t offset, size_t length) {
        std::memcpy(static_cast<unsigned char*>(to) + offset, static_cast<const unsigned char*>(from) + offset,
                    length);
    });
}

bool ocWorkerPool::ForBands(int begin, int end, int grain, const Band& band, const Poll& poll)
{
    if (end <= begin)
        return true;
    grain = std::max(grain, 1);
    Loop loop;
    loop.band = &band;
    loop.begin = begin;
    loop.end = end;
    loop.grain = grain;
    loop.bands = BandCount(begin, end, grain);
    loop.participants = tInsideLoop ? 1 : std::min(Threads(), loop.bands);
    if (loop.participants > 1)
        return Pool::Shared().Run(loop, poll);

    // Alone: the same bands in order, polled between them unless this loop runs inside a band,
    // whose own loop polls on the calling thread.
    const bool polled = poll && !tInBand;
    while (loop.RunBand(0))
        if (polled && !poll(loop.done))
            return false;
    return true;
}
