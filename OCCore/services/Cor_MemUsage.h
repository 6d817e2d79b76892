// The memory usage report that support asks for: the system's version, the process's memory map
// with the free gaps between its regions marked, allocation probes for the largest blocks still
// to be had, and the free address space.
#pragma once

#include "services/ocCoreApi.h"

#include <string>

// Writes the report into `file` (null: "ocmemusage.txt" in the private temporary folder),
// appending or rewriting it. The short form has no title block, no progress display and no probes,
// only one summary line after the map.
OCCORE_API void Cor_MemUsageReport(const wchar_t* file, const wchar_t* title, bool append,
                                   bool shortForm);

// The listing as the report copies it: every line kept, and before each region line that does not
// begin where the region before it ended, a line for the free gap between them.
OCCORE_API std::string Cor_MarkFreeGaps(const std::string& listing);
