// Every writer on a full disk: a complete earlier save stands at the target, then a new process of
// this test program saves over it with every file it writes limited in size, so that the save
// fails at once or part way through. Every file of the earlier save is still there byte for byte,
// nothing written part way is left beside it or in the private temporary folder, and the user was
// told through the program's own message boxes. The project folder's rows are in
// diskfull_project_test.cpp.
#include "diskfull_support.h"
#include "writers_support.h"

#include "exporters/ocBmpExport.h"
#include "exporters/ocMTiffExport.h"
#include "exporters/ocPngExport.h"
#include "exporters/ocPsdExport.h"
#include "exporters/ocTiffExport.h"
#include "services/Cor_Initialize.h"
#include "services/Cor_Path.h"
#include "services/ocSettingsStore.h"
#include "webexport/ExportTemplateInfo.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace diskfull;
using namespace writers;

namespace
{
const char kLayer[] = "Could not write %3_oclayer_*. Is the disk full or write protected?";

const Row kRows[] = {
    {"jpeg", "pano.jpg", 16384, FlatImage<ocExport>()},
    {"png", "pano.png", 16384, FlatImage<ocPngExport>()},
    {"tiff", "pano.tiff", 16384, FlatImage<ocTiffExport>()},
    {"bmp", "pano.bmp", 16384, FlatImage<ocBmpExport>()},
    {"psd", "pano.psd", 2500, LayeredImage},
    {"web page", "pano.html", 8192, WebPage, kCouldNot, PageTemplate, StandIn, "pano.jpg"},
    {"package", "pano.zip", 12288, Package, "The project could not be saved to %1.", Photograph},
    {"settings", "oculith.conf", 8192, Settings},
    {"multiple tiff at once", "pano.tiff", 1, MultipleTiff(9000), kLayer, NoInputs, MultipleTiff(20000)},
    {"multiple tiff layer", "pano.tiff", 3000, MultipleTiff(9000), kLayer, NoInputs, MultipleTiff(20000)},
    {"multiple tiff second file", "pano.tiff", 8000, MultipleTiff(9000), "Could not write %2/pano_2.tiff. Is the disk full or write protected?",
     NoInputs,
     MultipleTiff(20000)},
};

// The writing process's error stream is the file in which the test records it, which the limit
// would cut short like any other file: it goes through a pipe to a copy of this process made
// before the limit, which writes it there whole. Returns that copy.
pid_t KeepErrorsWhole()
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t copier = fork();
    if (copier < 0)
    {
        close(ends[0]);
        close(ends[1]);
        return copier;
    }
    if (copier == 0)
    {
        close(ends[1]);
        char buffer[4096];
        for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
            for (ssize_t put = 0; put < got;)
            {
                const ssize_t n = write(STDERR_FILENO, buffer + put, got - put);
                if (n <= 0)
                    _exit(1);
                put += n;
            }
        _exit(0);
    }
    close(ends[0]);
    dup2(ends[1], STDERR_FILENO);
    close(ends[1]);
    return copier;
}

// Ends this process after `write` ran with every file limited to `bytes`, as on a full disk:
// status 0 when the write reported its failure, 1 when it claimed success.
[[noreturn]] void WriteOnFullDisk(const Row& row, const std::string& target)
{
    const pid_t copier = KeepErrorsWhole();
    // The image libraries speak through the program's handlers, as in the program.
    Cor_Initialize();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = row.limit;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool written = row.write(target);
    std::fflush(nullptr);
    // The test reads the record once this process ends: the copy finishes it first.
    close(STDERR_FILENO);
    waitpid(copier, nullptr, 0);
    _exit(written ? 1 : 0);
}

// The message as an extended regular expression: its words as they are, wrapped anywhere.
std::string Told(const Row& row, const std::string& target)
{
    const std::map<char, std::string> fills = {{'1', target},
                                               {'2', fs::path(target).parent_path().string()},
                                               {'3', Cor_UserTempFolder().utf8_string()}};
    std::string text = row.told;
    for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at))
    {
        const std::string& fill = fills.at(text[at + 1]);
        text.replace(at, 2, fill);
        at += fill.size();
    }
    std::string pattern;
    for (char c : text)
    {
        if (c == ' ')
            pattern += "[[:space:]]+";
        else if (c == '*')
            pattern += "[^[:space:]/]*";
        else if (std::string(".[]()+?{}|^$\\").find(c) != std::string::npos)
            pattern += std::string("\\") + c;
        else
            pattern += c;
    }
    return pattern;
}

// Every file and folder under the folders, with the bytes of each file.
std::map<std::string, std::string> Contents(const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> contents;
    for (const std::string& folder : folders)
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            contents[entry.path().string()] = entry.is_regular_file() ? octest::ReadFile(entry.path()) : "";
    return contents;
}

// The paths whose presence or bytes differ.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after)
{
    std::set<std::string> paths;
    for (const auto* side : {&before, &after})
        for (const auto& entry : *side)
            paths.insert(entry.first);
    std::vector<std::string> changed;
    for (const std::string& path : paths)
        if (!before.count(path) || !after.count(path) || before.at(path) != after.at(path))
            changed.push_back(path);
    return changed;
}

TEST_P(DiskFull, LeavesThePreviousFileAndTellsTheUser)
{
    const Row& row = GetParam();
    std::string folder = octest::Root() + "/diskfull-" + row.name;
    for (char& c : folder)
        c = c == ' ' ? '-' : c;
    const std::string target = folder + "/" + row.file;
    // The writing process runs this test again up to the write and finds the folder made: an
    // earlier save made again need not come out the same byte for byte.
    if (!::testing::internal::InDeathTestChild())
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        row.prepare(folder);
        ASSERT_TRUE(row.previous(target));
    }
    const std::vector<std::string> watched = {folder, Cor_UserTempFolder().utf8_string()};
    const std::map<std::string, std::string> before = Contents(watched);

    // One failure, one message: the user is told nothing else.
    EXPECT_EXIT(WriteOnFullDisk(row, target), ::testing::ExitedWithCode(0),
                ::testing::MatchesRegex("[[:space:]]*" + Told(row, target) + "[[:space:]]*"));

    std::map<std::string, std::string> after = Contents(watched);
    const std::string completed = folder + "/" + row.completed;
    if (*row.completed && after.count(completed))
        after[completed] = before.at(completed);
    EXPECT_EQ(Changed(before, after), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, DiskFull, ::testing::ValuesIn(kRows), RowName);
}  // namespace
