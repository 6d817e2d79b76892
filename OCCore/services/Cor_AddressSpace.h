// Measures the process's own address space: how much is mapped, how much lies free between the
// mapped regions (from address 0 up to the last region) and the largest free gap.
#pragma once

#include "services/ocCoreApi.h"

#include <cstddef>

extern "C" {
// Any result may be null; each one asked for is 0 when the regions cannot be listed.
OCCORE_API void Cor_MacMemory(size_t* mapped, size_t* totalFree, size_t* largestFree);
// The same walk over a region listing in the format of /proc/self/maps, read from `fd`.
OCCORE_API void Cor_MeasureMaps(int fd, size_t* mapped, size_t* totalFree, size_t* largestFree);
}
