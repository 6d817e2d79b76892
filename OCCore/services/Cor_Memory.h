// Memory allocation for both deliverables: plain system-allocator blocks with an optional memory
// trace and one out-of-memory stop. No function here returns null or throws; the core's global
// operator new and delete, which the program binds to at load time, go through them too.
#pragma once

#include "services/ocCoreApi.h"

#include <cstddef>

extern "C" {
OCCORE_API void* Cor_Malloc(size_t size);
// A size of 0 is taken as 1, so the call never frees the block.
OCCORE_API void* Cor_Realloc(void* block, size_t size);
OCCORE_API int Cor_Free(void* block);
// Hands the memory that freed blocks leave unused back to the system; called when an operation
// ends, while freed image buffers are kept for reuse during one.
OCCORE_API void Cor_ReleaseFreeMemory();
// A copy owned by the caller; a null text gives a new empty text.
OCCORE_API wchar_t* Cor_StrDup(const wchar_t* text);
// Tells the user once that memory ran out and ends the process with status 1.
[[noreturn]] OCCORE_API void OutOfMemory();
}
