#include "services/Cor_Trace.h"

#include "services/Cor_Path.h"

#include "services/Cor_AddressSpace.h"
#include "services/Cor_Format.h"
#include "services/Cor_Multibyte.h"
#include "services/Cor_SendFile.h"
#include "services/ocApp.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/string.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int aiTraceMask[11];

namespace
{
constexpr int kStages = 11;
constexpr size_t kMaxId = 100;
constexpr size_t kMaxControlLine = 1000;
constexpr int kOnLines = 1000;

bool fTraceInited;
int aiTraceLimit[kStages];
int iTraceCount = -1;
int iTraceMaxSize;
uint32_t iTracedOnceMask;
char szTraceId[kMaxId + 1];

// Raised while Cor_TraceOff runs: a stop caused by one of its own final lines is part of the same
// stop, and the user is asked once.
int s_stopping;

// Set while the trace itself works: the allocations it makes are not traced, so the memory trace
// never re-enters itself through the allocator.
bool s_busy;

class BusyScope
{
public:
    BusyScope() : m_was(s_busy) { s_busy = true; }
    ~BusyScope() { s_busy = m_was; }

private:
    bool m_was;
};

uint32_t Bit(int category)
{
    return 1u << category;
}

bool Active(int category)
{
    return category >= 0 && category <= 31 && (static_cast<uint32_t>(aiTraceMask[0]) & Bit(category));
}

void ClearActive(int category)
{
    aiTraceMask[0] = static_cast<int>(static_cast<uint32_t>(aiTraceMask[0]) & ~Bit(category));
}

std::string TracePath()
{
    // The trace runs before the start-up and never creates anything of its own.
    const std::string folder = Cor_UserTempFolderNative(false);
    return folder.empty() ? folder : folder + "octrace.txt";
}

// The size of the trace file, or -1 when there is no plain file (a link is not followed).
long long TraceFileSize(const std::string& path)
{
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}

void CopyId(const char* text)
{
    std::strncpy(szTraceId, text, kMaxId);
    szTraceId[kMaxId] = '\0';
}

// The first control line: maximum size in KB, the first stage's mask (hexadecimal) and limit,
// then the identifier. A line whose three numbers do not all parse is the identifier itself.
void ReadFirstLine(FILE* file)
{
    char line[kMaxControlLine + 1];
    if (!std::fgets(line, sizeof line, file))
        return;
    int size = 0;
    unsigned mask = 0;
    int limit = 0;
    int idStart = 0;
    const int parsed = std::sscanf(line, "%d %x %d %n", &size, &mask, &limit, &idStart);
    if (parsed >= 1)
        iTraceMaxSize = size;
    if (parsed == 3)
    {
        aiTraceMask[0] = static_cast<int>(mask);
        aiTraceLimit[0] = limit;
        CopyId(line + idStart);
    }
    else
        CopyId(line);
}

// Up to nine further stages, a hexadecimal mask and a limit each.
void ReadStages(FILE* file)
{
    int stage = 1;
    for (; stage < kStages - 1; ++stage)
    {
        unsigned mask = 0;
        int limit = 0;
        if (std::fscanf(file, "%x %d", &mask, &limit) != 2)
            break;
        aiTraceMask[stage] = static_cast<int>(mask);
        aiTraceLimit[stage] = limit;
    }
    aiTraceMask[stage] = 0;
    aiTraceLimit[stage] = 0;
}

// With the highest bit set in the first mask, the file traces only while it holds nothing but
// its control lines.
void ApplyHighestBit(FILE* file)
{
    if (!(static_cast<uint32_t>(aiTraceMask[0]) & 0x80000000u))
        return;
    int c;
    while ((c = std::fgetc(file)) != EOF)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
        {
            aiTraceMask[0] = 0;
            return;
        }
}

void ReadControlLines(const std::string& path)
{
    fTraceInited = true;
    aiTraceMask[0] = 0;
    aiTraceLimit[0] = 0;
    iTraceMaxSize = 0;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!file)
    {
        if (fd >= 0)
            close(fd);
        aiTraceMask[1] = aiTraceLimit[1] = 0;
        return;
    }
    ReadFirstLine(file);
    ReadStages(file);
    ApplyHighestBit(file);
    std::fclose(file);
}

std::string StartHeader()
{
    const std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return std::string("[==== Start trace at ") + date + " " + time + " ====]\n";
}

// Appends `text` to the trace file, which must already exist; a link is not followed.
bool Append(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// In a trace format, as in the toolkit's wide printf, "%s" and "%c" take wide arguments.
std::wstring WideFormat(const wchar_t* format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p; ++p)
    {
        out += *p;
        if (*p != L'%')
            continue;
        bool hasLength = false;
        while (p[1] && std::wcschr(L"-+ #0123456789.*hlLqjzt", p[1]))
        {
            hasLength = hasLength || std::wcschr(L"hlLqjzt", p[1]);
            out += *++p;
        }
        if ((p[1] == L's' || p[1] == L'c') && !hasLength)
            out += L'l';
        if (p[1])
            out += *++p;
    }
    return out;
}

wxString FormatMessage(const wchar_t* format, va_list args)
{
    const std::wstring wide = WideFormat(format);
    // vswprintf reports a short buffer only as a failure, so the buffer grows until it fits.
    for (size_t size = 256; size <= (1u << 20); size *= 2)
    {
        std::wstring buffer(size, L'\0');
        va_list copy;
        va_copy(copy, args);
        const int n = std::vswprintf(&buffer[0], size, wide.c_str(), copy);
        va_end(copy);
        if (n >= 0)
            return wxString(buffer.c_str(), static_cast<size_t>(n));
    }
    return wxString();
}

std::string Line(int category, const char* label, const wxString* message)
{
    std::string line = std::to_string(iTraceCount) + ". " + std::to_string(category) + "." + label;
    if (message)
        line += " [" + Cor_Multibyte(*message) + "]";
    return line + "\n";
}

void AdvanceStage()
{
    for (int i = 0; i < kStages - 1; ++i)
    {
        aiTraceMask[i] = aiTraceMask[i + 1];
        aiTraceLimit[i] = aiTraceLimit[i + 1];
    }
    aiTraceMask[kStages - 1] = 0;
    aiTraceLimit[kStages - 1] = 0;
}

bool TraceLine(int category, const char* label, const wchar_t* format, va_list args)
{
    const std::string path = TracePath();
    const long long size = TraceFileSize(path);
    if (size < 0)
    {
        fTraceInited = true;
        aiTraceMask[0] = 0;
        return false;
    }
    if (!fTraceInited)
    {
        ReadControlLines(path);
        if (aiTraceMask[0] != 0 && aiTraceLimit[0] > 0)
        {
            ++iTraceCount;
            Append(path, StartHeader());
        }
        if (!Active(category))
            return false;
        if (aiTraceLimit[0] < 1)
        {
            aiTraceMask[0] = 0;
            return false;
        }
    }

    // The size is rounded up to whole KB; the control lines count too.
    if (static_cast<long long>(iTraceMaxSize) <= (TraceFileSize(path) + 1023) / 1024)
    {
        aiTraceMask[0] = 0;
        Cor_TraceOff(true);
        return false;
    }

    std::string text;
    if (iTraceCount + 1 == 0)
        text = StartHeader();
    ++iTraceCount;
    if (format)
    {
        wxString message = FormatMessage(format, args);
        if (message.EndsWith("\n"))
            message.RemoveLast();
        text += Line(category, label, &message);
    }
    else
        text += Line(category, label, nullptr);
    if (!Append(path, text))
    {
        --iTraceCount;
        return false;
    }

    if (iTraceCount >= aiTraceLimit[0])
        AdvanceStage();
    if (iTraceCount >= aiTraceLimit[0])
        Cor_TraceOff(true);
    return true;
}

// The memory trace's own state; none of it is reset when the trace restarts.
int nalloc;
size_t maxvmsize;
size_t minmaxfree = SIZE_MAX;

const wchar_t kMemoryHeader[] =
    L"n. request               vm_size    max_vmsz    tot_free   max_free   min_maxf";

// Sizes are shown in hexadecimal pointer notation, ten characters wide with leading zeros.
std::string Hex(size_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08zx", value);
    return text;
}

void WriteMemoryLine(void* block, size_t request)
{
    size_t mapped = 0, totalFree = 0, largestFree = 0;
    Cor_MacMemory(&mapped, &totalFree, &largestFree);
    char grew = ' ', shrank = ' ';
    if (mapped > maxvmsize)
    {
        maxvmsize = mapped;
        grew = '+';
    }
    if (largestFree < minmaxfree)
    {
        minmaxfree = largestFree;
        shrank = '-';
    }
    const char* suffix = mapped != 0 && largestFree < request ? " <-- Out of memory?" : "";
    const std::string blockSize = block ? " " + Hex(malloc_usable_size(block)) : std::string(9, ' ');
    const std::string line = std::to_string(nalloc) + "." + blockSize + "-->" + Hex(request) + " " +
                             Hex(mapped) + " " + Hex(maxvmsize) + grew + " " + Hex(totalFree) + " " +
                             Hex(largestFree) + " " + Hex(minmaxfree) + shrank + suffix;
    Cor_Trace(kTraceMemory, "1", L"%s", wxString(line).wc_str());
}
}  // namespace

int Cor_TraceStart()
{
    if (!fTraceInited)
    {
        aiTraceMask[0] = -1;
        return -1;
    }
    return aiTraceMask[0];
}

bool Cor_Trace(int category, const char* label, const wchar_t* format, ...)
{
    if (!Active(category))
        return false;
    BusyScope busy;
    va_list args;
    va_start(args, format);
    const bool written = TraceLine(category, label, format, args);
    va_end(args);
    return written;
}

bool Cor_TraceOnce(int category, const char* label, const wchar_t* text)
{
    if (category < 0 || category > 31 || (iTracedOnceMask & Bit(category)))
        return false;
    const bool written = text ? Cor_Trace(category, label, L"%s", text) : Cor_Trace(category, label);
    if (written)
        iTracedOnceMask |= Bit(category);
    return written;
}

void Cor_TraceOn(int category)
{
    if (!fTraceInited || iTraceMaxSize <= 0 || category < 0 || category > 31)
        return;
    aiTraceMask[0] = static_cast<int>(static_cast<uint32_t>(aiTraceMask[0]) | Bit(category));
    aiTraceLimit[0] = iTraceCount + kOnLines;
    iTracedOnceMask &= ~Bit(category);
    aiTraceMask[1] = 0;
    aiTraceLimit[1] = 0;
    Cor_Trace(category, "+");
}

void Cor_TraceOff(bool stopped)
{
    if (!fTraceInited || iTraceCount < 1)
        return;
    if (aiTraceMask[0] == 0 && !stopped)
        return;
    ++s_stopping;
    // A final line for each active category, lowest first; one of them may itself stop the trace.
    for (int category = 0; category <= 31 && aiTraceMask[0] != 0; ++category)
    {
        if (!Active(category))
            continue;
        if (aiTraceLimit[0] == iTraceCount + 1)
            ++aiTraceLimit[0];
        Cor_Trace(category, "-");
        ClearActive(category);
    }
    aiTraceMask[0] = 0;
    aiTraceLimit[0] = 0;
    const bool nested = --s_stopping > 0;
    // Early in start-up and late in shut-down there is nobody to ask.
    if (nested || !app || !wxConfigBase::Get(false))
        return;
    const wxString question = Cor_Message(
        "%1\n\n%2\n%3", _("The runtime trace has stopped."),
        _("Do you want to send the trace file to ") + Cor_SupportAddress() + "?",
        _("This will use your internet connection."));
    if (app->MessageBox(question, wxYES_NO | wxICON_QUESTION, 0) == wxID_YES)
        Cor_SendFile(wxString(TracePath().c_str(), *wxConvFileName), "OC trace", wxString(), false);
}

const char* Cor_TraceId()
{
    return szTraceId;
}

void Cor_TraceMemory(void* block, size_t request)
{
    if (s_busy)
        return;
    BusyScope busy;
    if (!(iTracedOnceMask & Bit(kTraceMemory)) && Cor_Trace(kTraceMemory, "0", L"%s", kMemoryHeader))
    {
        iTracedOnceMask |= Bit(kTraceMemory);
        nalloc = 0;
    }
    if (!Active(kTraceMemory))
        return;
    const int n = nalloc++;
    if (n % 100 == 0 || request > 65535)
        WriteMemoryLine(block, request);
}
