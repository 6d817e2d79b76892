// The file a user's name stands for, kept before a write replaces it: never read when it is no
// regular file.
#include "support/octest.h"

#include "services/ocPreviousFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const char* const kKeepFifo = "keep a fifo";
const octest::Routine kKeepFifoRoutine(kKeepFifo, [] {
    // Reading the FIFO for a copy waits for good: the run then ends here and fails.
    alarm(20);
    ocPreviousFile previous(wxString::FromUTF8(getenv("OCTEST_TARGET")));
    return previous.Safe() ? 1 : 0;
});

// Where the file system makes no hard links the previous file is kept as a copy. A FIFO under the
// user's name is not read for one, and a write may not replace it unkept.
TEST(PreviousFile, AFifoIsNeverReadForACopyAndNotCountedKept)
{
    const std::string dir = octest::MakeTempDir("previous"), fifo = dir + "/pano.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(octest::RunRoutine(kKeepFifo, octest::WithFileCalls({{"OCTEST_NO_HARD_LINKS", "1"},
                                                                   {"OCTEST_TARGET", fifo}})),
              0);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"pano.jpg"});
    EXPECT_TRUE(fs::is_fifo(fifo));
}
}  // namespace
