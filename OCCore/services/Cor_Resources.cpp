#include "services/Cor_Resources.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr unsigned long long kNoLimit = ULLONG_MAX;

// The words of the first line of a file; none when it cannot be read.
std::vector<std::string> Words(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    std::istringstream words(line);
    std::vector<std::string> found;
    for (std::string w; words >> w;)
        found.push_back(w);
    return found;
}

// A non-negative whole number, or -1 ("max", "-1", anything else).
long long Number(const std::vector<std::string>& words, size_t i)
{
    if (i >= words.size() || words[i].empty() || words[i].find_first_not_of("0123456789") != std::string::npos)
        return -1;
    try
    {
        return std::stoll(words[i]);
    }
    catch (const std::exception&)
    {
        return -1;
    }
}

// Calls `visit` with the folder of `group` and of every group above it, up to the root's.
template <typename Visit>
void ForGroupAndParents(const std::string& root, std::string group, const Visit& visit)
{
    while (!group.empty() && group.back() == '/')
        group.pop_back();
    for (;;)
    {
        visit(root + group + "/");
        if (group.empty())
            return;
        group.erase(group.rfind('/') == std::string::npos ? 0 : group.rfind('/'));
    }
}

// CPUs, rounded up, of `quota` microseconds in every `period`; 0 for no quota.
int QuotaCpus(long long quota, long long period)
{
    if (quota <= 0 || period <= 0)
        return 0;
    return static_cast<int>(std::min<long long>((quota + period - 1) / period, INT_MAX));
}

// Each control group the process belongs to, with the folders where its file system may be
// mounted: cgroup v2 at the top or under "unified", a v1 hierarchy under its controllers' names.
template <typename Visit>
void ForOwnGroups(const Visit& visit)
{
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);)
    {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), group = line.substr(second + 1);
        if (controllers.empty())
        {
            visit("/sys/fs/cgroup", group);
            visit("/sys/fs/cgroup/unified", group);
        }
        else
            visit("/sys/fs/cgroup/" + controllers, group);
    }
}

unsigned long long Below(unsigned long long limit, unsigned long long used)
{
    return limit > used ? limit - used : 0;
}

// What a resource limit leaves beside `used` bytes.
unsigned long long LimitLeaves(int resource, unsigned long long used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kNoLimit;
    return Below(limit.rlim_cur, used);
}
// The memory that the machine's other programs leave, swap included, as the kernel estimates it;
// all its memory where the estimate cannot be read.
unsigned long long MachineMemoryAvailable(unsigned long long page)
{
    std::ifstream in("/proc/meminfo");
    unsigned long long kilobytes = 0;
    bool found = false;
    for (std::string name, unit; in >> name;)
    {
        unsigned long long value = 0;
        in >> value;
        std::getline(in, unit);
        if (name == "MemAvailable:" || name == "SwapFree:")
        {
            kilobytes += value;
            found = found || name == "MemAvailable:";
        }
    }
    return found ? kilobytes * 1024 : static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * page;
}

std::atomic<unsigned long long> gCeiling{kNoLimit};
} // namespace

int Cor_GroupCpus(const std::string& root, const std::string& group)
{
    int cpus = 0;
    ForGroupAndParents(root, group, [&](const std::string& folder) {
        const std::vector<std::string> max = Words(folder + "cpu.max");
        int here = QuotaCpus(Number(max, 0), Number(max, 1));
        if (max.empty())
            here = QuotaCpus(Number(Words(folder + "cpu.cfs_quota_us"), 0),
                             Number(Words(folder + "cpu.cfs_period_us"), 0));
        if (here > 0)
            cpus = cpus > 0 ? std::min(cpus, here) : here;
    });
    return cpus;
}

unsigned long long Cor_GroupMemory(const std::string& root, const std::string& group)
{
    unsigned long long left = kNoLimit;
    ForGroupAndParents(root, group, [&](const std::string& folder) {
        long long limit = Number(Words(folder + "memory.max"), 0);
        long long used = Number(Words(folder + "memory.current"), 0);
        if (limit < 0)
        {
            limit = Number(Words(folder + "memory.limit_in_bytes"), 0);
            used = Number(Words(folder + "memory.usage_in_bytes"), 0);
        }
        // Version 1 writes "no limit" as the largest page-aligned number.
        if (limit >= 0 && static_cast<unsigned long long>(limit) < kNoLimit / 4)
            left = std::min(left, Below(limit, std::max(used, 0LL)));
    });
    return left;
}

int Cor_UsableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int cpus = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
    if (cpus <= 0)
        cpus = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    ForOwnGroups([&](const std::string& root, const std::string& group) {
        const int quota = Cor_GroupCpus(root, group);
        if (quota > 0)
            cpus = std::min(cpus, quota);
    });
    return std::max(cpus, 1);
}

void Cor_SetMemoryCeiling(unsigned long long bytes)
{
    gCeiling.store(bytes ? bytes : kNoLimit);
}

unsigned long long Cor_AvailableMemory()
{
    const unsigned long long page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    unsigned long long available = std::min(gCeiling.load(), MachineMemoryAvailable(page));
    ForOwnGroups([&](const std::string& root, const std::string& group) {
        available = std::min(available, Cor_GroupMemory(root, group));
    });
    // The process's address space and its data, in pages, as /proc/self/statm gives them.
    const std::vector<std::string> statm = Words("/proc/self/statm");
    const long long size = Number(statm, 0), data = Number(statm, 5);
    if (size >= 0)
        available = std::min(available, LimitLeaves(RLIMIT_AS, size * page));
    if (data >= 0)
        available = std::min(available, LimitLeaves(RLIMIT_DATA, data * page));
    return available;
}
