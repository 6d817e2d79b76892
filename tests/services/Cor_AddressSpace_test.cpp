/*
 * Checks address-space figures in two ways. Written listings with known gaps go through a file to
 * Cor_MeasureMaps and must give exact sums, while Cor_MacMemory is held against /proc/self/maps as
 * parsed here separately. The live process maps memory of its own between two readings, so those
 * comparisons allow a slack of 1 MB or more.
 */
#include "support/octest.h"

#include "services/Cor_AddressSpace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
struct Figures
{
    size_t mapped = 0, totalFree = 0, largestFree = 0;
};

// The measuring code takes a descriptor, so the listing goes through a real file. Closing the
// descriptor is left to the caller.
Figures MeasureListing(const std::string& listing)
{
    const std::string path = octest::MakeTempDir("maps") + "/maps";
    octest::WriteFile(path, listing);
    const int fd = open(path.c_str(), O_RDONLY);
    Figures f;
    Cor_MeasureMaps(fd, &f.mapped, &f.totalFree, &f.largestFree);
    close(fd);
    return f;
}

// The mapped size as the process's own listing gives it, read independently.
size_t ListedSize()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    size_t total = 0;
    while (std::getline(maps, line))
    {
        // Hex extraction stops at the dash, which the char takes up: "1000-3000 r-xp" gives 0x1000
        // and 0x3000, and the rest of the line stays unread.
        std::istringstream in(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        in >> std::hex >> from >> dash >> to;
        total += to - from;
    }
    return total;
}

// Whether [start, end) lies inside one line of the process's own listing.
bool Listed(uintptr_t start, uintptr_t end)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
    {
        std::istringstream in(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        in >> std::hex >> from >> dash >> to;
        // Containment, not equality: the kernel may merge a mapping with a like neighbour into one
        // line. A range spread over two lines is not found.
        if (from <= start && end <= to)
            return true;
    }
    return false;
}
}  // namespace

TEST(CorAddressSpace, WalkOfAListing)
{
    // A gap is counted from address 0 and between regions, not after the last one. In the summed
    // case the gaps are 0-2000, 3000-5000 and 6000-10000, so the largest is 0xa000.
    const struct
    {
        const char* name;
        const char* listing;
        size_t mapped, totalFree, largestFree;
    } cases[] = {
        {"gap below the first region counts",
         "1000-3000 r-xp 00000000 08:01 12 /bin/x\n", 0x2000, 0x1000, 0x1000},
        {"adjacent regions leave no gap",
         "0-1000 r--p 0 0:0 0\n1000-4000 rw-p 0 0:0 0\n4000-5000 rw-p 0 0:0 0\n", 0x5000, 0, 0},
        {"gaps summed, largest kept",
         "2000-3000 r--p 0 0:0 0\n5000-6000 rw-p 0 0:0 0\n10000-11000 ---p 0 0:0 0 [stack]\n",
         0x3000, 0x2000 + 0x2000 + 0xa000, 0xa000},
        {"no line end after the last region", "1000-2000 r--p 0 0:0 0", 0x1000, 0x1000, 0x1000},
        {"empty listing", "", 0, 0, 0},
        {"the kernel half is not counted",
         "1000-2000 r--p 0 0:0 0\nffffffffff600000-ffffffffff601000 --xp 0 0:0 0 [vsyscall]\n",
         0x1000, 0x1000, 0x1000},
    };
    for (const auto& c : cases)
    {
        const Figures f = MeasureListing(c.listing);
        EXPECT_EQ(f.mapped, c.mapped) << c.name;
        EXPECT_EQ(f.totalFree, c.totalFree) << c.name;
        EXPECT_EQ(f.largestFree, c.largestFree) << c.name;
    }
}

TEST(CorAddressSpace, NullResultsAreNeitherWrittenNorComputed)
{
    Cor_MacMemory(nullptr, nullptr, nullptr);
    size_t largest = 12345;
    Cor_MacMemory(nullptr, nullptr, &largest);
    EXPECT_GT(largest, 0u);
}

TEST(CorAddressSpace, FiguresFollowTheProcessMaps)
{
    Figures before;
    Cor_MacMemory(&before.mapped, &before.totalFree, &before.largestFree);
    EXPECT_GT(before.mapped, 0u);
    EXPECT_LE(before.largestFree, before.totalFree);
    const size_t listed = ListedSize();
    // The smaller is taken from the larger because size_t would wrap below zero. A [vsyscall] line
    // adds to the sum made here but not to the measured figure.
    EXPECT_LE(before.mapped > listed ? before.mapped - listed : listed - before.mapped, 1u << 20);

    // A fresh 64 MB mapping with a hole punched in it: the mapped size grows by the part that
    // stays, and the listing shows both pieces.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = 64u << 20;
    char* block = static_cast<char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    ASSERT_EQ(munmap(block + page, page), 0);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // One page stays below the hole, so the upper piece begins two pages in.
    EXPECT_TRUE(Listed(start + 2 * page, start + size));

    Figures after;
    Cor_MacMemory(&after.mapped, &after.totalFree, &after.largestFree);
    // If the mapped size had shrunk, this would wrap to a huge value and fail the upper bound.
    const size_t grown = after.mapped - before.mapped;
    EXPECT_GE(grown, size - page - (1u << 20));
    EXPECT_LE(grown, size - page + (1u << 20));

    // munmap accepts a range with a hole in it, so one call releases both pieces.
    munmap(block, size);
    Figures released;
    Cor_MacMemory(&released.mapped, nullptr, nullptr);
    EXPECT_LT(released.mapped, after.mapped - size / 2);
}
