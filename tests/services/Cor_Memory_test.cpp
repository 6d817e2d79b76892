#include "support/octest.h"

#include "services/Cor_Memory.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace
{
// More than the system allocator can ever give.
volatile size_t g_hugeSize = SIZE_MAX / 2;
char* volatile g_sink;

// The shared object that defines the function at `address`.
std::string DefiningObject(void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return std::string();
    return info.dli_fname;
}

// The standard error of an exhausted process: the single message. AddressSanitizer reports the
// refused allocation itself first, in sanitizer builds only. It also brings its own allocation
// operators, which take the place of the core's: there, an exhausted `new` ends the process with
// the sanitizer's report, and a block from `new` is not a system block.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerOperators = true;
const char kOutOfMemory[] =
    "^(==[0-9]+==WARNING: AddressSanitizer failed to allocate 0x[0-9a-f]+ bytes\n)?Out of memory!\n$";
const char kNewOutOfMemory[] = "ERROR: AddressSanitizer: (allocator is )?out of memory";
#else
constexpr bool kSanitizerOperators = false;
const char kOutOfMemory[] = "^Out of memory!\n$";
const char* const kNewOutOfMemory = kOutOfMemory;
#endif

// Matches a standard error stream that does not hold the out-of-memory message.
class WithoutMessage : public ::testing::MatcherInterface<const std::string&>
{
public:
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override
    {
        return text.find("Out of memory") == std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "does not mention the message"; }
};
}  // namespace

TEST(CorMemory, AllocationOperatorsAreTheCores)
{
    if (kSanitizerOperators)
        GTEST_SKIP() << "AddressSanitizer supplies the allocation operators";
    void* (*newOp)(size_t) = &::operator new;
    void* (*newArrayOp)(size_t) = &::operator new[];
    void (*deleteOp)(void*) noexcept = &::operator delete;
    for (void* f : {reinterpret_cast<void*>(newOp), reinterpret_cast<void*>(newArrayOp),
                    reinterpret_cast<void*>(deleteOp)})
        EXPECT_NE(DefiningObject(f).find("libOCCore.so"), std::string::npos) << DefiningObject(f);
}

TEST(CorMemory, BlocksAreSystemBlocks)
{
    // Allocated by the core, released by the system, and the reverse.
    char* fromCore = static_cast<char*>(Cor_Malloc(64));
    std::memset(fromCore, 1, 64);
    free(fromCore);
    void* fromSystem = malloc(32);
    EXPECT_EQ(Cor_Free(fromSystem), 0);
    EXPECT_EQ(Cor_Free(nullptr), 0);

    void* zero = Cor_Malloc(0);
    EXPECT_NE(zero, nullptr);
    Cor_Free(zero);

    if (!kSanitizerOperators)
    {
        int* object = new int(7);
        EXPECT_EQ(*object, 7);
        Cor_Free(object);
    }
}

TEST(CorMemory, ReallocNeverFrees)
{
    char* block = static_cast<char*>(Cor_Realloc(nullptr, 16));
    ASSERT_NE(block, nullptr);
    std::strcpy(block, "kept");
    char* shrunk = static_cast<char*>(Cor_Realloc(block, 0));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_GE(malloc_usable_size(shrunk), 1u);
    EXPECT_EQ(shrunk[0], 'k');
    char* grown = static_cast<char*>(Cor_Realloc(shrunk, 1 << 20));
    EXPECT_EQ(grown[0], 'k');
    Cor_Free(grown);
}

// Minor page faults of the calling thread so far.
long ThreadFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    statm >> total >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

TEST(CorMemory, AFreedImageBufferIsReusedUntilTheOperationEndsAndThenHandedBack)
{
    if (kSanitizerOperators)
        GTEST_SKIP() << "AddressSanitizer keeps freed blocks in its own quarantine";
    const size_t size = size_t(96) << 20;
    app->ShowProgress(0, L"an operation");
    char* first = static_cast<char*>(Cor_Malloc(size));
    std::memset(first, 1, size);
    Cor_Free(first);

    const long before = ThreadFaults();
    char* again = static_cast<char*>(Cor_Malloc(size));
    std::memset(again, 2, size);
    const long faults = ThreadFaults() - before;
    Cor_Free(again);
    // Fresh memory faults once a huge page at least: 48 times here, 24,576 times in 4 KB pages.
    EXPECT_LT(faults, 16);

    const size_t held = ResidentBytes();
    app->HideProgress();
    const size_t after = ResidentBytes();
    EXPECT_GT(held, after + size / 2) << held << " bytes resident before the release, " << after << " after";
}

TEST(CorMemory, StrDupMakesIndependentCopies)
{
    const wchar_t* texts[] = {nullptr, L"", L"Panorama \u00e9"};
    for (const wchar_t* text : texts)
    {
        wchar_t* copy = Cor_StrDup(text);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, text ? text : L"");
        EXPECT_NE(static_cast<const void*>(copy), static_cast<const void*>(text));
        Cor_Free(copy);
    }
}

// Memory exhaustion: one "Out of memory!" at most, then exit status 1 at once.
TEST(CorMemoryDeathTest, ExhaustionStopsWithOneMessage)
{
    EXPECT_EXIT(Cor_Malloc(g_hugeSize), ::testing::ExitedWithCode(1), kOutOfMemory);
    EXPECT_EXIT(Cor_Realloc(nullptr, g_hugeSize), ::testing::ExitedWithCode(1), kOutOfMemory);
    EXPECT_EXIT(g_sink = new char[g_hugeSize], ::testing::ExitedWithCode(1), kNewOutOfMemory);
    EXPECT_EXIT(OutOfMemory(), ::testing::ExitedWithCode(1), kOutOfMemory);
}

TEST(CorMemoryDeathTest, SecondExhaustionIsSilent)
{
    const ::testing::Matcher<const std::string&> silent(new WithoutMessage);
    EXPECT_EXIT(
        {
            app->m_outOfMemory = true;
            Cor_Malloc(g_hugeSize);
        },
        ::testing::ExitedWithCode(1), silent);
    EXPECT_EXIT(
        {
            app->m_outOfMemory = true;
            OutOfMemory();
        },
        ::testing::ExitedWithCode(1), silent);
    // Before the application object exists there is no message either.
    EXPECT_EXIT(
        {
            app = nullptr;
            Cor_Malloc(g_hugeSize);
        },
        ::testing::ExitedWithCode(1), silent);
}

namespace
{
// The error stream with each write marked by the thread that made it.
ssize_t MarkedWrite(void*, const char* data, size_t size)
{
    const std::string mark = gettid() == getpid() ? "[main thread] " : "[other thread] ";
    if (write(2, mark.data(), mark.size()) < 0 || write(2, data, size) < 0)
        return -1;
    return static_cast<ssize_t>(size);
}
}  // namespace

// A worker may not show a window: its failure goes back to the thread that runs the loop.
TEST(CorMemoryDeathTest, AWorkersExhaustionIsToldByTheCallingThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            stderr = fopencookie(nullptr, "w", {nullptr, MarkedWrite, nullptr, nullptr});
            octest::PoolThreads use(4);
            std::atomic<bool> workerStarted{false};
            ocWorkerPool::ForBands(0, 64, 1, [&](int, int, int slot) {
                if (slot == 0)
                {
                    while (!workerStarted.load())
                        std::this_thread::yield();
                    return;
                }
                workerStarted = true;
                g_sink = static_cast<char*>(Cor_Malloc(g_hugeSize));
            });
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(1), "\\[main thread\\] Out of memory!\n$");
}
