// scripts/run.sh, the way to start the program from a source tree: it builds what the program
// needs, not the test suite, and then runs the program with the arguments it was given.
#include "support/octest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(RunScript, BuildsOnlyTheProgramThenStartsIt)
{
    const std::string root = octest::MakeTempDir("runscript");
    const std::string build = root + "/build";
    fs::create_directories(root + "/stubs");
    fs::create_directories(build + "/bin");
    // The build tool and the program only write down how they were called.
    const std::string calls = root + "/calls.txt";
    for (const std::string& stub : {root + "/stubs/cmake", build + "/bin/oculith"})
    {
        octest::WriteFile(stub, "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + calls + "'\n");
        fs::permissions(stub, fs::perms::owner_all);
    }

    std::string output, errors;
    ASSERT_EQ(octest::Run({"env", "PATH=" + root + "/stubs:/usr/bin:/bin", "OC_BUILD_DIR=" + build, "bash",
                           std::string(OC_SOURCE_DIR) + "/scripts/run.sh", "project.ocp"},
                          &output, &errors),
              0)
        << errors;

    const std::string called = octest::ReadFile(calls);
    EXPECT_NE(called.find("cmake --build " + build + " --parallel"), std::string::npos) << called;
    EXPECT_NE(called.find(" --target oculith\n"), std::string::npos) << called;
    EXPECT_EQ(called.find("test_"), std::string::npos) << called;
    EXPECT_NE(called.find("oculith project.ocp\n"), std::string::npos) << called;
}
