#include "services/Cor_Memory.h"

#include "services/Cor_Trace.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"


#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cstdint>
#include <malloc.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// The trace is written by one thread at a time: allocations of worker bands pass it over.
bool MemoryTraceOn()
{
    return (static_cast<unsigned>(aiTraceMask[0]) & (1u << kTraceMemory)) != 0 && !ocWorkerPool::InBand();
}

// The one message of the out-of-memory stop. It allocates; a failure while it is up ends the
// process without a second message, because the flag is already set.
void ShowOutOfMemory()
{
    // Unattended, the message box writes the text to stderr itself.
    app->MessageBox(wxString("Out of memory!"), wxOK | wxICON_ERROR, 0);
}

// Image buffers of many megabytes are filled right after they are allocated, and on a virtual
// machine each 4 KB page fault costs as much as filling the page; huge pages fault 512 times less
// often. The kernel uses them only where asked to (its usual setting), for the whole 2 MB pages
// that lie inside the block.
void PreferHugePages(void* block, size_t size)
{
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t(1) << 21;
    if (size < 4 * huge)
        return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(huge - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

// Image buffers come from the heap, where a freed one is handed out again with its pages, rather
// than from a mapping of their own that the kernel must fault in and clear afresh each time: a
// stitch allocates and frees hundreds of them, and the page faults of fresh mappings cost it
// about a tenth of its time. The heap keeps up to half a gigabyte free at its top while the core
// works; the rest goes back to the system when an operation ends (Cor_ReleaseFreeMemory).
const bool kImagesFromTheHeap = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();

[[noreturn]] void OutOfMemorySequence()
{
    // Windows may only be shown from the thread that runs the loop.
    if (ocWorkerPool::OnWorker())
        ocWorkerPool::WorkerOutOfMemory();
    // Before the application object exists there is neither a flag nor a way to show a message.
    if (app && !app->m_outOfMemory)
    {
        app->m_outOfMemory = true;
        ShowOutOfMemory();
    }
    _exit(1);
}
}  // namespace

void* Cor_Malloc(size_t size)
{
    if (MemoryTraceOn())
        Cor_TraceMemory(nullptr, size);
    void* block = std::malloc(size);
    if (!block)
        OutOfMemorySequence();
    PreferHugePages(block, size);
    return block;
}

void* Cor_Realloc(void* block, size_t size)
{
    if (size == 0)
        size = 1;
    if (MemoryTraceOn() && (!block || size > malloc_usable_size(block)))
        Cor_TraceMemory(block, size);
    void* resized = std::realloc(block, size);
    if (!resized)
        OutOfMemorySequence();
    PreferHugePages(resized, size);
    return resized;
}

int Cor_Free(void* block)
{
    std::free(block);
    return 0;
}

void Cor_ReleaseFreeMemory()
{
    malloc_trim(0);
}

wchar_t* Cor_StrDup(const wchar_t* text)
{
    const size_t length = text ? std::wcslen(text) : 0;
    if (length >= SIZE_MAX / sizeof(wchar_t))
        OutOfMemorySequence();
    wchar_t* copy = static_cast<wchar_t*>(Cor_Malloc((length + 1) * sizeof(wchar_t)));
    if (length)
        std::wmemcpy(copy, text, length);
    copy[length] = L'\0';
    return copy;
}

void OutOfMemory()
{
    OutOfMemorySequence();
}

OCCORE_API void* operator new(size_t size)
{
    return Cor_Malloc(size);
}

OCCORE_API void* operator new[](size_t size)
{
    return Cor_Malloc(size);
}

OCCORE_API void operator delete(void* block) noexcept
{
    std::free(block);
}

OCCORE_API void operator delete[](void* block) noexcept
{
    std::free(block);
}

OCCORE_API void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

OCCORE_API void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}
