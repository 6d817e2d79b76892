// The disk-full sweep's rows: each writer with a good earlier file at its target, written over by
// a process in which no file may grow past a limit, as on a full disk. The rows come in tables
// from more than one source file; diskfull_test.cpp runs them.
#pragma once

#include "support/octest.h"
#include "writers_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include <sys/resource.h>

namespace diskfull
{
// The write of one row, given the target's path; true when it reports success.
using writers::Write;

using writers::NoInputs;
using writers::StandIn;

const char kCouldNot[] = "Could not write %1. Is the disk full or write protected?";

struct Row
{
    const char* name;
    // The target inside the row's folder.
    const char* file;
    // Every file the writing process writes stays below this size.
    rlim_t limit;
    Write write;
    // All the user is told: "%1" stands for the target's path, "%2" for its folder, "%3" for the
    // user's temporary folder and "*" for any part of a file name.
    const char* told = kCouldNot;
    // Files the write reads, made beside the target before it runs.
    std::function<void(const std::string& folder)> prepare = NoInputs;
    // What a complete earlier save left at the target.
    Write previous = StandIn;
    // A file beside the target that the write completes before it runs out of space, which is
    // then the only file that may change.
    const char* completed = "";
};

inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class DiskFull : public ::testing::TestWithParam<Row>
{
};

inline std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
}  // namespace diskfull
