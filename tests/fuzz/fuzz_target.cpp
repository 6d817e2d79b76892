// One libFuzzer target per outside format: this file is built once per format, with
// OC_FUZZ_FORMAT naming it. The process starts the toolkit and the core as the test programs do,
// in private folders, with message boxes unattended; every input gets an empty folder of its own.
#include "fuzz/readers.h"
#include "support/environment.h"

#include "services/Cor_Resources.h"
#include "services/ocApp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
std::string g_root;

class FuzzApp : public ocApp
{
};

void RemovePrivateFolders()
{
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
}

// A fresh empty folder for one input; what the last input left in the temporary folder goes too.
std::string RunFolder()
{
    const std::string folder = g_root + "/run/";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    for (const fs::directory_entry& entry : fs::directory_iterator(g_root + "/tmp", ignored))
        fs::remove_all(entry.path(), ignored);
    fs::create_directories(folder);
    return folder;
}

// A toolkit assertion is a misuse of the toolkit by the reader: a fault like any other.
void StopOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "wxWidgets assertion in %s (%s:%d): %s %s\n", func.utf8_str().data(),
                 file.utf8_str().data(), line, cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

// The run's bound on resident memory from libFuzzer's flag: the readers take the process to have
// half of it, the sanitizer's shadow and quarantine the rest, so that what they cannot hold is
// refused rather than allocated past the bound.
void TakeMemoryBound(int argc, char** argv)
{
    const std::string flag = "-rss_limit_mb=";
    unsigned long long megabytes = 2048;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(flag, 0) == 0)
            megabytes = std::strtoull(argv[i] + flag.size(), nullptr, 10);
    if (megabytes > 0)
        Cor_SetMemoryCeiling((megabytes << 20) / 2);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    TakeMemoryBound(*argc, *argv);
    g_root = octest::MakePrivateFolders("ocfuzz");
    std::atexit(RemovePrivateFolders);
    if (!octest::StartCore(*argc, *argv, new FuzzApp, StopOnAssert))
    {
        std::fprintf(stderr, "cannot initialise wxWidgets (is there an X display?)\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ocfuzz::Format* format = ocfuzz::FindFormat(OC_FUZZ_FORMAT);
    format->read(RunFolder(), std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
