// What the process may use of the machine it runs on: the CPUs and the memory that its affinity
// mask, its control groups (cgroup v2 or v1) and its resource limits leave it, which in a
// container or under taskset is less than the machine has.
#pragma once

#include "services/ocCoreApi.h"

#include <string>

// The CPUs the process may run on: those of its affinity mask, fewer where a control group's CPU
// quota allows fewer; at least 1.
OCCORE_API int Cor_UsableCpus();

// Bytes of memory the process can still get: the machine's memory that other programs leave
// available (swap included), less where the control group's limit leaves less to the group, the
// address-space and data limits (RLIMIT_AS, RLIMIT_DATA) leave less beside what the process
// already uses, or a ceiling set below is lower.
OCCORE_API unsigned long long Cor_AvailableMemory();
// Sets a ceiling on what Cor_AvailableMemory reports (0: none), where the resource limits cannot
// stand for it: under a sanitizer, whose shadow memory fills the address space.
OCCORE_API void Cor_SetMemoryCeiling(unsigned long long bytes);

// The CPU quota, in whole CPUs rounded up, that the control group `group` (a path as
// /proc/self/cgroup names it) or a group above it sets in the cgroup file system mounted at
// `root`; 0 when none sets one.
OCCORE_API int Cor_GroupCpus(const std::string& root, const std::string& group);

// The bytes of memory that the control group `group` or a group above it may still take under
// its limit in the cgroup file system mounted at `root`; the most a number holds when none sets
// a limit.
OCCORE_API unsigned long long Cor_GroupMemory(const std::string& root, const std::string& group);
