#include "support/octest.h"

#include "services/Cor_Resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
// Writes the files of a cgroup tree: each pair is a path under `root` and its first line.
std::string GroupTree(const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string root = octest::MakeTempDir("cgroup");
    for (const auto& [path, text] : files)
    {
        std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
        octest::WriteFile(root + path, text + "\n");
    }
    return root;
}

// Limits the address space to 256 MB beyond what is mapped now: 0 when the memory available then
// is a little less.
int AvailableUnderAnAddressSpaceLimit()
{
    const long page = sysconf(_SC_PAGESIZE);
    long long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (!statm || fscanf(statm, "%lld", &pages) != 1)
        return 2;
    fclose(statm);
    const rlimit limit{static_cast<rlim_t>(pages * page + (256 << 20)), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &limit);
    const unsigned long long left = Cor_AvailableMemory();
    return left <= (256ull << 20) && left > (200ull << 20) ? 0 : 1;
}
}  // namespace

// The quota of the group or of a group above it, in either version of the file system; the
// smallest where several set one.
TEST(CorResources, TheCpuQuotaOfAGroupAndItsParentsCountsWholeCpus)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int cpus;
    } cases[] = {
        {"none", {}, 0},
        {"v2 unlimited", {{"/a/b/cpu.max", "max 100000"}}, 0},
        {"v2 two", {{"/a/b/cpu.max", "200000 100000"}}, 2},
        {"v2 part of one rounds up", {{"/a/b/cpu.max", "50000 100000"}}, 1},
        {"v2 one and a half", {{"/a/b/cpu.max", "150000 100000"}}, 2},
        {"v2 parent", {{"/a/b/cpu.max", "max 100000"}, {"/a/cpu.max", "300000 100000"}}, 3},
        {"v2 smaller of two", {{"/a/b/cpu.max", "400000 100000"}, {"/cpu.max", "200000 100000"}}, 2},
        {"v1 unlimited", {{"/a/b/cpu.cfs_quota_us", "-1"}, {"/a/b/cpu.cfs_period_us", "100000"}}, 0},
        {"v1 four", {{"/a/b/cpu.cfs_quota_us", "400000"}, {"/a/b/cpu.cfs_period_us", "100000"}}, 4},
        {"garbage", {{"/a/b/cpu.max", "lots often"}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cor_GroupCpus(GroupTree(c.files), "/a/b"), c.cpus) << c.what;
}

TEST(CorResources, TheMemoryAGroupMayStillTakeIsItsLimitLessItsUse)
{
    const unsigned long long none = ULLONG_MAX;
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        unsigned long long left;
    } cases[] = {
        {"none", {}, none},
        {"v2 unlimited", {{"/a/memory.max", "max"}, {"/a/memory.current", "1000"}}, none},
        {"v2", {{"/a/memory.max", "5000"}, {"/a/memory.current", "1000"}}, 4000},
        {"v2 parent", {{"/a/memory.max", "max"}, {"/memory.max", "3000"}, {"/memory.current", "2000"}}, 1000},
        {"v2 over", {{"/a/memory.max", "1000"}, {"/a/memory.current", "2000"}}, 0},
        {"v1 unlimited", {{"/a/memory.limit_in_bytes", "9223372036854771712"}}, none},
        {"v1", {{"/a/memory.limit_in_bytes", "8192"}, {"/a/memory.usage_in_bytes", "4096"}}, 4096},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cor_GroupMemory(GroupTree(c.files), "/a"), c.left) << c.what;
}

// The address-space limit counts against what the process already has mapped.
TEST(CorResourcesDeathTest, TheAddressSpaceLimitBoundsTheMemoryAvailable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_GT(Cor_AvailableMemory(), 64ull << 20);
    EXPECT_EXIT(std::_Exit(AvailableUnderAnAddressSpaceLimit()), ::testing::ExitedWithCode(0), "");
}
