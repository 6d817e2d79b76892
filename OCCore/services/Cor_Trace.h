// The runtime trace: numbered diagnostic lines appended to "octrace.txt" in the per-user temporary
// folder, written only while that file exists and its control lines ask for the category.
// While a category is off, a call costs one bit test.
#pragma once

#include "services/ocCoreApi.h"

#include <cstddef>

class wxLog;

// The category the allocator traces in.
constexpr int kTraceMemory = 5;
// The category of the progress stack's levels.
constexpr int kTraceProgress = 6;
// The category of the toolkit's debug log (wxLogDebug and wxLogTrace messages).
constexpr int kTraceDebugLog = 4;

// Entry 0: the categories traced now; entries 1 to 9: the masks of the stages that follow.
extern OCCORE_API int aiTraceMask[11];

// Arms the trace so that the next traced call looks for the control file.
OCCORE_API int Cor_TraceStart();
// Writes one line (with a message when `format` is given, printf-style: "%s" takes a wide text).
OCCORE_API bool Cor_Trace(int category, const char* label, const wchar_t* format = nullptr, ...);
// At most one line per category until Cor_TraceOn switches the category on again.
OCCORE_API bool Cor_TraceOnce(int category, const char* label, const wchar_t* text);
OCCORE_API void Cor_TraceOn(int category);
// Ends the trace; `stopped` is true when it stopped by itself.
OCCORE_API void Cor_TraceOff(bool stopped);
OCCORE_API const char* Cor_TraceId();
// Called by the allocator while the memory category is on; `block` is null for a new allocation.
OCCORE_API void Cor_TraceMemory(void* block, size_t request);

// Makes the debug log (wxLogDebug and wxLogTrace, the system's own and the toolkit's) a part of
// the runtime trace, in category kTraceDebugLog, instead of lines on the error stream; every other
// message goes on to the log target that was active. When the trace already asks for that
// category, debug messages are made even where the build leaves them out. Returns the new
// active target, which owns the target it found: deleting it deletes that one as well and leaves
// no active target.
OCCORE_API wxLog* Cor_TraceDebugLog();
