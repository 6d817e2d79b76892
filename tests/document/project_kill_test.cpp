// A project save killed part way: a new run of this program opens a saved project, adds a fourth
// photograph and saves it again, as a project folder holding its images or as a ZIP package, and
// is killed just before each change it makes on the disk in turn. After every kill the project on
// disk opens whole, with every photograph it names: the previous project or the new one, never a
// file cut short; and the next save of a project folder leaves nothing of the killed one in it.
#include "project_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace projtest;

namespace
{
const char kSave[] = "save-changed-project";

// The saving run's instructions, in its environment.
const char kOpen[] = "OCTEST_OPEN";
const char kAdd[] = "OCTEST_ADD";
const char kSaveAs[] = "OCTEST_SAVE_AS";

int SaveChangedProject()
{
    return SaveWithPhotograph(getenv(kOpen), getenv(kAdd), getenv(kSaveAs));
}

const octest::Routine kSaveRoutine(kSave, SaveChangedProject);

void CopyFolder(const std::string& from, const std::string& to)
{
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

struct ProjectKill : ::testing::TestWithParam<const char*>
{
};

TEST_P(ProjectKill, LeavesThePreviousProjectOrTheNewOne)
{
    // Three photographs saved as a project folder (and as a package), a fourth beside them.
    Project p("killed");
    const std::string folder = p.dir + "/Pano.ocp";
    ASSERT_TRUE(p.doc->OnSaveDocument(W(folder)));
    const std::string target = p.dir + "/" + GetParam();
    if (target != folder)
        p.doc->OnSaveDocument(W(target));
    ASSERT_EQ(PhotographsIn(target), 3);
    WriteBmp(p.dir + "/photo3.bmp", 3, Project::kWidth, Project::kHeight);
    p.doc.reset();
    const std::string pristine = octest::MakeTempDir("pristine");
    CopyFolder(p.dir, pristine);
    const std::map<std::string, std::string> env = {{kOpen, folder}, {kAdd, p.dir + "/photo3.bmp"}, {kSaveAs, target}};

    const octest::ChangeRun whole = octest::RunKilledAtChange(kSave, env, p.dir, 0);
    ASSERT_EQ(whole.status, 0);
    ASSERT_GT(whole.changes, 0);
    EXPECT_EQ(PhotographsIn(target), 4) << "the save that ran to its end";

    for (int change = 1; change <= whole.changes; ++change)
    {
        CopyFolder(pristine, p.dir);
        const octest::ChangeRun killed = octest::RunKilledAtChange(kSave, env, p.dir, change);
        ASSERT_TRUE(killed.killed) << change;
        const int photographs = PhotographsIn(target);
        EXPECT_TRUE(photographs == 3 || photographs == 4)
            << "killed before change " << change << " of " << whole.changes << ": " << photographs;
        // The next save of the project takes away what the killed one left in its folder.
        if (target != folder)
            continue;
        ASSERT_EQ(octest::RunKilledAtChange(kSave, env, p.dir, 0).status, 0) << change;
        // The project stream and a file for each photograph, and nothing else.
        const std::unique_ptr<ocPanoramaDoc> saved = Open(target);
        ASSERT_TRUE(saved) << change;
        EXPECT_EQ(FilesIn(folder).size(), 1 + saved->m_ImportedImages.GetCount())
            << "killed before change " << change << ": " << testing::PrintToString(FilesIn(folder));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, ProjectKill, ::testing::Values("Pano.ocp", "Pano.zip"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).substr(5) == "ocp" ? std::string("Folder")
                                                                               : std::string("Package");
                         });
}  // namespace
