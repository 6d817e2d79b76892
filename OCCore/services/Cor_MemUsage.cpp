#include "services/Cor_MemUsage.h"

#include "services/Cor_AddressSpace.h"
#include "services/Cor_Path.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"

#include <wx/intl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace
{
const char kReportName[] = "ocmemusage.txt";
const char kListingName[] = "ocvmmap.txt";

// A report or listing file. Rewriting goes to a new file made exclusively beside the target and
// renamed over it when complete, so nothing planted under the name is followed and a failed
// report leaves the previous one whole; appending opens the file itself, never through a link.
class ReportFile
{
public:
    ReportFile(const std::string& path, bool append) : m_path(path)
    {
        if (append)
        {
            const int fd =
                open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
            m_file = fd < 0 ? nullptr : fdopen(fd, "a");
            return;
        }
        m_temp = path + ".XXXXXX";
        const int fd = mkstemp(&m_temp[0]);
        if (fd >= 0)
            fchmod(fd, 0666 & ~CurrentUmask());
        m_file = fd < 0 ? nullptr : fdopen(fd, "w");
    }

    ~ReportFile()
    {
        if (!m_file)
            return;
        const bool written = !ferror(m_file) && fclose(m_file) == 0;
        if (m_temp.empty())
            return;
        if (!written || rename(m_temp.c_str(), m_path.c_str()) != 0)
            unlink(m_temp.c_str());
    }

    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    FILE* get() const { return m_file; }

private:
    static mode_t CurrentUmask()
    {
        const mode_t mask = umask(0);
        umask(mask);
        return mask;
    }

    std::string m_path;
    std::string m_temp;
    FILE* m_file = nullptr;
};

std::string TempFolder()
{
    const wxString folder =
        app && !app->m_tempFolder.empty() ? app->m_tempFolder : Cor_UserTempFolder();
    return std::string(folder.fn_str());
}

// "%010p" of the report: a value in hexadecimal, ten characters wide with its "0x".
std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llx", value);
    return text;
}

std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string SystemVersion()
{
    std::string text = ReadWholeFile("/etc/os-release");
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    struct utsname name;
    if (uname(&name) == 0)
        text += std::string(name.sysname) + " " + name.nodename + " " + name.release + " " +
                name.version + " " + name.machine + "\n";
    return text;
}

// What a region is, in one word without dashes so that the address pair is the line's first dash.
std::string RegionKind(const std::string& path)
{
    std::string kind = "anonymous";
    if (path.size() > 2 && path.front() == '[' && path.back() == ']')
        kind = path.substr(1, path.size() - 2);
    else if (!path.empty())
        kind = "mapped_file";
    for (char& c : kind)
        if (c == '-' || c == ' ')
            c = '_';
    return kind;
}

// The process's map, one line per region in address order: kind, start-end, virtual and resident
// size, protection and what is mapped there.
std::string MemoryMap()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string out = "Region             Start      End          [  Virtual/ Resident] Perm Mapping\n";
    std::string line, pending;
    unsigned long long start = 0, end = 0, resident = 0;
    const auto flush = [&]() {
        if (pending.empty())
            return;
        char text[160];
        std::istringstream fields(pending);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        std::snprintf(text, sizeof text, "%-18s %08llx-%08llx [%8lluK/%8lluK] %s ",
                      RegionKind(path).c_str(), start, end, (end - start) / 1024, resident,
                      perms.c_str());
        out += text + path + "\n";
        pending.clear();
    };
    while (std::getline(smaps, line))
    {
        unsigned long long s, e;
        char dash;
        std::istringstream head(line);
        if ((head >> std::hex >> s >> dash >> e) && dash == '-')
        {
            flush();
            pending = line;
            start = s;
            end = e;
            resident = 0;
        }
        else if (line.compare(0, 4, "Rss:") == 0)
            resident = std::strtoull(line.c_str() + 4, nullptr, 10);
    }
    flush();
    return out;
}

// The listing file, rewritten by every report and left in place for support to read. The report
// takes the text returned, never the file: another running copy may have rewritten that already.
std::string WriteListing(const std::string& path)
{
    const std::string text = SystemVersion() + MemoryMap();
    ReportFile listing(path, false);
    if (listing.get())
        std::fwrite(text.data(), 1, text.size(), listing.get());
    return text;
}

bool ReadHex(const std::string& text, size_t from, size_t to, unsigned long long* value)
{
    if (from >= to)
        return false;
    *value = 0;
    size_t i = from;
    for (int digit; i < to && (digit = Cor_HexDigit(static_cast<unsigned char>(text[i]))) >= 0; ++i)
        *value = *value * 16 + static_cast<unsigned>(digit);
    return i > from;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's allocator poisons and tracks every block, which makes probes of hundreds of
// gigabytes take hours; the probes only ask the address space, so they go to glibc's own allocator.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);
void* ProbeMalloc(size_t size) { return __libc_malloc(size); }
void ProbeFree(void* block) { __libc_free(block); }
#else
void* ProbeMalloc(size_t size) { return std::malloc(size); }
void ProbeFree(void* block) { std::free(block); }
#endif

// Tries to hold `count` blocks of `size` bytes at once; everything obtained is freed again.
bool CanAllocate(int count, unsigned long long size)
{
    void* blocks[256];
    int got = 0;
    while (got < count && (blocks[got] = ProbeMalloc(size)) != nullptr)
        ++got;
    for (int i = 0; i < got; ++i)
        ProbeFree(blocks[i]);
    return got == count;
}

// The largest size of which `count` blocks can be had at once: doubling from 1 MB, then
// refining by halving steps.
unsigned long long LargestBlocks(int count)
{
    unsigned long long size = 1048576;
    for (int i = 0; i < 11 && CanAllocate(count, size * 2); ++i)
        size *= 2;
    for (unsigned long long step = size / 2;; step /= 2)
    {
        if (CanAllocate(count, size + step))
            size += step;
        if (step == 0)
            break;
    }
    return size;
}

void WriteProbes(FILE* out)
{
    for (int r = 8; r <= 16; ++r)
    {
        app->UpdateProgress(r / 16.0);
        const int count = 1 << (r - 8);
        const unsigned long long size = LargestBlocks(count);
        std::fprintf(out, "%3d * %s (%llu) = %s (%llu)\n", count, Hex(size).c_str(), size,
                     Hex(count * size).c_str(), count * size);
    }
}
}  // namespace

std::string Cor_MarkFreeGaps(const std::string& listing)
{
    std::istringstream in(listing);
    std::string out, line;
    unsigned long long previousEnd = 0;
    while (std::getline(in, line))
    {
        const size_t dash = line.find('-');
        const size_t blank = dash == std::string::npos || dash == 0 ? std::string::npos
                                                                     : line.rfind(' ', dash - 1);
        unsigned long long start, end;
        if (blank != std::string::npos && line.find(' ', dash + 1) != std::string::npos &&
            ReadHex(line, blank + 1, dash, &start) && ReadHex(line, dash + 1, line.size(), &end))
        {
            if (previousEnd < start)
            {
                char gap[160];
                std::snprintf(gap, sizeof gap, "%-*s %08llx-%08llx [%5lluK/%5dK]\n",
                              static_cast<int>(blank), "--------", previousEnd, start,
                              (start - previousEnd) / 1024, 0);
                out += gap;
            }
            previousEnd = end;
        }
        out += line + "\n";
    }
    return out;
}

void Cor_MemUsageReport(const wchar_t* file, const wchar_t* title, bool append, bool shortForm)
{
    const std::string folder = TempFolder();
    const std::string path = file ? std::string(wxString(file).fn_str()) : folder + kReportName;
    if (path.empty() || (!file && folder.empty()))
        return;
    ReportFile report(path, append);
    FILE* out = report.get();
    if (!out)
        return;
    const wxString heading = title ? wxString(title) : wxString();
    const std::string titleText(heading.mb_str());
    if (!shortForm)
    {
        if (title)
            std::fprintf(out, "\n\n%s\n\n", titleText.c_str());
        app->ShowProgress(0, _("Creating memory usage report").wc_str(), 0, wxString(), wxString());
    }

    if (!folder.empty())
    {
        const std::string marked = Cor_MarkFreeGaps(WriteListing(folder + kListingName));
        std::fwrite(marked.data(), 1, marked.size(), out);
    }

    size_t totalFree = 0, largestFree = 0;
    Cor_MacMemory(nullptr, &totalFree, &largestFree);
    if (shortForm)
    {
        std::fprintf(out, "%s %s %s\n", Hex(totalFree).c_str(), Hex(largestFree).c_str(),
                     titleText.c_str());
        return;
    }
    std::fprintf(out, "\n\n");
    WriteProbes(out);
    int stackMark = 0;
    std::fprintf(out, "Stack %s\n", Hex(reinterpret_cast<uintptr_t>(&stackMark)).c_str());
    std::fprintf(out, "Max free   %s (%zu)\n", Hex(largestFree).c_str(), largestFree);
    std::fprintf(out, "Total free %s (%zu)\n", Hex(totalFree).c_str(), totalFree);
    app->HideProgress();
}
