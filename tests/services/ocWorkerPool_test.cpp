/*
 * Checks how ocWorkerPool cuts a range into bands, which threads run them, how polling and nesting
 * behave, and how the thread count is chosen. Most tests hold an octest::PoolThreads for a scope
 * to fix the thread count, then hand ForBands a body that records what it sees. Bodies may run at
 * the same time, so shared records are atomics, sit behind a mutex or have one element per band.
 * The results are checked after ForBands returns, when no body should still be running. The last
 * two tests change the environment or CPU affinity, so they read the default count in a child
 * process and pass it back as the exit code.
 */
#include "services/Cor_Resources.h"
#include "services/ocWorkerPool.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
typedef std::tuple<int, int, int> BandSeen; // begin, end, slot

// Bands are stored in the order their bodies take the lock, which can vary from run to run with
// several threads, so callers must not rely on the order.
std::vector<BandSeen> Bands(int begin, int end, int grain)
{
    std::mutex lock;
    std::vector<BandSeen> seen;
    ocWorkerPool::ForBands(begin, end, grain, [&](int b, int e, int slot) {
        std::lock_guard<std::mutex> guard(lock);
        seen.emplace_back(b, e, slot);
    });
    return seen;
}

// Drops slot and order so that runs with different thread counts compare equal. The set also
// merges duplicates, so a band run twice shows only in the size of the vector, which the caller
// checks separately.
std::set<std::pair<int, int>> Cuts(const std::vector<BandSeen>& bands)
{
    std::set<std::pair<int, int>> cuts;
    for (const BandSeen& b : bands)
        cuts.emplace(std::get<0>(b), std::get<1>(b));
    return cuts;
}
} // namespace

TEST(WorkerPool, CutsTheRangeTheSameWayWhateverTheThreadCount)
{
    struct Case
    {
        int begin, end, grain;
        std::set<std::pair<int, int>> cuts;
    };
    // The last band is cut short when the grain does not divide the range: 0..10 by 4 ends with
    // 8..10. A grain above the range gives one band, an empty range gives none, and a grain of 0
    // cuts like 1.
    const Case cases[] = {
        {0, 10, 4, {{0, 4}, {4, 8}, {8, 10}}},
        {-3, 3, 3, {{-3, 0}, {0, 3}}},
        {5, 6, 100, {{5, 6}}},
        {7, 7, 2, {}},
        {0, 3, 0, {{0, 1}, {1, 2}, {2, 3}}},
    };
    for (int threads : {1, 3, 8})
    {
        octest::PoolThreads use(threads);
        for (const Case& c : cases)
        {
            const std::vector<BandSeen> bands = Bands(c.begin, c.end, c.grain);
            EXPECT_EQ(bands.size(), c.cuts.size()) << threads << " threads, " << c.begin << ".." << c.end;
            EXPECT_EQ(Cuts(bands), c.cuts) << threads << " threads, " << c.begin << ".." << c.end;
            for (const BandSeen& b : bands)
            {
                EXPECT_GE(std::get<2>(b), 0);
                EXPECT_LT(std::get<2>(b), threads);
            }
        }
    }
}

TEST(WorkerPool, BandsRunOnSeveralThreadsAtOnceAndEachSlotOnOneThreadAtATime)
{
    octest::PoolThreads use(4);
    std::atomic<int> running{0}, most{0};
    std::atomic<int> inSlot[4] = {};
    std::atomic<bool> shared{false};
    std::mutex lock;
    std::set<std::thread::id> threads;
    ocWorkerPool::ForBands(0, 64, 1, [&](int, int, int slot) {
        // fetch_add returns the count before this body entered, so anything but 0 means another
        // body is still inside the same slot.
        if (inSlot[slot].fetch_add(1) != 0)
            shared = true;
        const int now = ++running;
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // now is stored or another thread has stored a value at least as high.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);)
        {
        }
        {
            std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        // Keeps each band open long enough to overlap with others; with empty bodies one thread
        // could finish all 64 before a second one woke.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
        --inSlot[slot];
    });
    EXPECT_FALSE(shared);
    EXPECT_GT(most.load(), 1);
    EXPECT_GT(threads.size(), 1u);
    EXPECT_LE(threads.size(), 4u);
}

// Workers asleep between loops are woken one by another: every one of them must still reach the
// next loop. Each band waits until all four threads hold one.
TEST(WorkerPool, ALoopStartedWhileTheWorkersSleepReachesEveryOne)
{
    octest::PoolThreads use(4);
    // Gets the workers going once, so that the pause below finds them idle rather than not yet
    // started.
    ocWorkerPool::ForBands(0, 4, 1, [](int, int, int) {});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::mutex lock;
    std::condition_variable entered;
    std::set<std::thread::id> threads;
    ocWorkerPool::ForBands(0, 4, 1, [&](int, int, int) {
        std::unique_lock<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
        entered.notify_all();
        // Waiting releases the mutex, which lets the other threads in. A thread held here cannot
        // take a second band, so four ids need four threads. The timeout turns a worker that never
        // comes into a failed check instead of a hang.
        entered.wait_for(guard, std::chrono::seconds(20), [&] { return threads.size() == 4; });
    });
    EXPECT_EQ(threads.size(), 4u);
}

// Thousands of tiny loops back to back, as fine tuning runs them: a worker that wakes late must
// neither run a band of a loop that has returned nor make a loop wait for it.
TEST(WorkerPool, BackToBackTinyLoopsRunEachBandOnceAndNoneAfterTheirLoopReturned)
{
    octest::PoolThreads use(8);
    std::atomic<int> current{-1}, late{0};
    // Plain ints are enough because each band writes only its own element. Eight elements cover
    // the largest loop.
    std::vector<int> hits(8);
    for (int loop = 0; loop < 20000; ++loop)
    {
        // Cycles through 2 to 8 bands: loop 0 has 2, loop 6 has 8, loop 7 has 2 again.
        const int bands = 2 + loop % 7;
        std::fill(hits.begin(), hits.end(), 0);
        current = loop;
        ocWorkerPool::ForBands(0, bands, 1, [&](int b, int, int) {
            if (current.load() != loop)
                ++late;
            ++hits[static_cast<size_t>(b)];
        });
        // Between loops no number matches, so a band that runs after its loop returned is counted
        // as late.
        current = -1;
        // Counting elements equal to exactly 1 catches a skipped band as well as a repeated one.
        ASSERT_EQ(std::count(hits.begin(), hits.begin() + bands, 1), bands) << "loop " << loop;
    }
    EXPECT_EQ(late.load(), 0);
}

TEST(WorkerPool, OneThreadRunsEveryBandInOrderOnTheCallingThread)
{
    octest::PoolThreads use(1);
    const std::thread::id caller = std::this_thread::get_id();
    // No lock is needed here: with one thread the bodies run in turn on the caller.
    std::vector<int> starts;
    bool elsewhere = false;
    ocWorkerPool::ForBands(0, 9, 2, [&](int b, int, int) {
        starts.push_back(b);
        elsewhere = elsewhere || std::this_thread::get_id() != caller;
    });
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_FALSE(elsewhere);
}

TEST(WorkerPool, PollRunsOnTheCallingThreadAndStopsTheLoop)
{
    for (int threads : {1, 4})
    {
        octest::PoolThreads use(threads);
        const std::thread::id caller = std::this_thread::get_id();
        std::atomic<int> ran{0};
        bool pollElsewhere = false;
        long long lastDone = -1;
        bool doneFellBack = false;
        const bool finished = ocWorkerPool::ForBands(
            0, 10000, 1,
            [&](int, int, int) {
                ++ran;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            },
            [&](long long done) {
                pollElsewhere = pollElsewhere || std::this_thread::get_id() != caller;
                doneFellBack = doneFellBack || done < lastDone;
                lastDone = done;
                // Returning false ends the loop early, and ForBands then returns false.
                return done < 20;
            });
        EXPECT_FALSE(finished) << threads;
        EXPECT_FALSE(pollElsewhere) << threads;
        EXPECT_FALSE(doneFellBack) << threads;
        // The poll refuses only once 20 items are done, and each item raises ran before it can
        // count as done.
        EXPECT_GE(ran.load(), 20) << threads;
        EXPECT_LT(ran.load(), 10000) << threads;
    }
}

TEST(WorkerPool, TheLastPollSeesEveryItem)
{
    for (int threads : {1, 4})
    {
        octest::PoolThreads use(threads);
        const std::thread::id caller = std::this_thread::get_id();
        long long last = -1;
        const bool finished = ocWorkerPool::ForBands(
            0, 90, 3,
            [&](int, int, int) {
                // The calling thread's bands are quick: the workers' bands end after its last poll.
                if (std::this_thread::get_id() != caller)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            },
            [&](long long done) {
                last = done;
                return true;
            });
        EXPECT_TRUE(finished) << threads;
        // The poll counts items, not bands: 30 bands of 3 must end at 90, so a final poll has to
        // follow the workers' last bands.
        EXPECT_EQ(last, 90) << threads;
    }
}

TEST(WorkerPool, ALoopInsideABandRunsOnThatBandsThreadAlone)
{
    octest::PoolThreads use(4);
    std::atomic<bool> moved{false};
    std::atomic<int> inner{0};
    ocWorkerPool::ForBands(0, 8, 1, [&](int, int, int) {
        const std::thread::id outer = std::this_thread::get_id();
        // The nested loop must stay on the outer band's thread and see only slot 0, although four
        // threads are set.
        ocWorkerPool::ForBands(0, 16, 1, [&](int, int, int slot) {
            if (std::this_thread::get_id() != outer || slot != 0)
                moved = true;
            ++inner;
        });
    });
    EXPECT_FALSE(moved);
    EXPECT_EQ(inner.load(), 8 * 16);
}

TEST(WorkerPool, ThreadCountFollowsTheSettingAndReturnsToTheDefault)
{
    const int standard = ocWorkerPool::Threads();
    EXPECT_GE(standard, 1);
    {
        octest::PoolThreads use(3);
        EXPECT_EQ(ocWorkerPool::Threads(), 3);
    }
    EXPECT_EQ(ocWorkerPool::Threads(), standard);
}

TEST(WorkerPool, TheEnvironmentCapsTheDefaultAtTheMachinesCores)
{
    // This style starts the test binary afresh for each child, so the child does not inherit a
    // pool already running in the parent, and its setenv leaves the parent alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int cores = Cor_UsableCpus();
    // A value that is zero or not wholly a number is ignored, so "3x" gives the core count and not
    // 3.
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"2", std::min(2, cores)}, {"100000", cores}, {"0", cores}, {"many", cores}, {"3x", cores},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                setenv("OC_THREADS", c.first, 1);
                std::_Exit(ocWorkerPool::Threads());
            },
            testing::ExitedWithCode(c.second), "")
            << c.first;
}

// Under taskset or in a container the process may use fewer CPUs than the machine has.
TEST(WorkerPool, TheDefaultCountsTheCpusTheProcessMayRunOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
    // With only two CPUs, narrowing to two would change nothing and the test could not tell
    // whether affinity is respected.
    if (CPU_COUNT(&own) < 3)
        GTEST_SKIP() << "needs three CPUs";
    const std::pair<const char*, int> cases[] = {{nullptr, 2}, {"1", 1}, {"8", 2}};
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                c.first ? setenv("OC_THREADS", c.first, 1) : unsetenv("OC_THREADS");
                cpu_set_t two;
                CPU_ZERO(&two);
                int kept = 0;
                for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
                    if (CPU_ISSET(cpu, &own))
                    {
                        // Picks from the CPUs already allowed, as 0 and 1 may not be among them:
                        // from 4, 5 and 6 it keeps 4 and 5.
                        CPU_SET(cpu, &two);
                        ++kept;
                    }
                sched_setaffinity(0, sizeof(two), &two);
                std::_Exit(ocWorkerPool::Threads());
            },
            testing::ExitedWithCode(c.second), "")
            << (c.first ? c.first : "unset");
}
