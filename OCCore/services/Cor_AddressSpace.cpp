#include "services/Cor_AddressSpace.h"

#include "services/Cor_Text.h"

#include <cstdint>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

// The memory trace calls this from inside the allocator, so it reads the listing through a fixed
// buffer and allocates nothing.

namespace
{
// Sums the regions fed to it in address order.
class RegionWalk
{
public:
    // Returns false once the walk has left the process's own half of the address space: what
    // lies above it (the kernel's vsyscall page) is not the process's to use, and counting the
    // distance to it as free would swamp every figure.
    bool Add(size_t start, size_t end)
    {
        if (start > SIZE_MAX / 2)
            return false;
        if (end <= start)
            return true;
        if (start > m_previousEnd)
        {
            const size_t gap = start - m_previousEnd;
            m_totalFree += gap;
            if (gap > m_largestFree)
                m_largestFree = gap;
        }
        m_mapped += end - start;
        m_previousEnd = end;
        return true;
    }

    size_t m_mapped = 0;
    size_t m_totalFree = 0;
    size_t m_largestFree = 0;

private:
    size_t m_previousEnd = 0;
};

// Reads the "start-end" pair at the head of every line.
class MapsParser
{
public:
    explicit MapsParser(RegionWalk& walk) : m_walk(walk) {}

    // Returns false when the walk is over.
    bool Feed(char c)
    {
        if (c == '\n')
        {
            const bool more = m_field == End ? m_walk.Add(m_start, m_end) : true;
            m_field = Start;
            m_start = m_end = 0;
            return more;
        }
        const int digit = Cor_HexDigit(static_cast<unsigned char>(c));
        if (m_field == Start && c == '-')
            m_field = End;
        else if (m_field == Start && digit >= 0)
            m_start = m_start * 16 + static_cast<size_t>(digit);
        else if (m_field == End && digit >= 0)
            m_end = m_end * 16 + static_cast<size_t>(digit);
        else if (m_field == End)
            m_field = m_walk.Add(m_start, m_end) ? Rest : Done;
        else if (m_field == Start)
            m_field = Rest;
        return m_field != Done;
    }

private:
    enum Field
    {
        Start,
        End,
        Rest,
        Done
    };

    RegionWalk& m_walk;
    Field m_field = Start;
    size_t m_start = 0;
    size_t m_end = 0;
};

// Clears every result asked for; false when none was.
bool ClearResults(size_t* mapped, size_t* totalFree, size_t* largestFree)
{
    for (size_t* value : {mapped, totalFree, largestFree})
        if (value)
            *value = 0;
    return mapped || totalFree || largestFree;
}
}  // namespace

void Cor_MeasureMaps(int fd, size_t* mapped, size_t* totalFree, size_t* largestFree)
{
    if (!ClearResults(mapped, totalFree, largestFree))
        return;

    RegionWalk walk;
    MapsParser parser(walk);
    char buffer[4096];
    ssize_t n;
    bool more = true;
    while (more && (n = read(fd, buffer, sizeof buffer)) > 0)
        for (ssize_t i = 0; more && i < n; ++i)
            more = parser.Feed(buffer[i]);
    if (more)
        parser.Feed('\n');

    if (mapped)
        *mapped = walk.m_mapped;
    if (totalFree)
        *totalFree = walk.m_totalFree;
    if (largestFree)
        *largestFree = walk.m_largestFree;
}

void Cor_MacMemory(size_t* mapped, size_t* totalFree, size_t* largestFree)
{
    if (!ClearResults(mapped, totalFree, largestFree))
        return;
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    Cor_MeasureMaps(fd, mapped, totalFree, largestFree);
    close(fd);
}
