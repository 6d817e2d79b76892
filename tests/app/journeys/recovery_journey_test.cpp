// A program killed while the user works: the next start offers the recovery copy, brings the change
// back when accepted, and the copy goes once it was dealt with. What the program did not write there
// is never offered.
#include "journey.h"

#include "journey_files.h"

#include "support/folder_snapshot.h"
#include "support/octest.h"

#include <csignal>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
const int kNotesTitleId = 12169;
const char* const kRecoverQuestion = "Recover?";

class RecoveryJourney : public Journey
{
protected:
    std::string RecoveryFolder() const { return Home() + "/.local/state/oculith/recovery"; }

    // The project files in the recovery folder.
    std::vector<std::string> RecoveryCopies() const
    {
        std::vector<std::string> copies;
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(RecoveryFolder(), ignored))
            if (entry.path().extension() == ".ocp")
                copies.push_back(entry.path().string());
        return copies;
    }

    // A saved project of one photograph whose notes then get the title `title`, left unsaved,
    // until its recovery copy is written.
    void LeaveATitleUnsaved(const std::string& title)
    {
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG")}));
        ASSERT_TRUE(ChooseMenu("File>Save project"));
        ASSERT_TRUE(ChooseFile("Save As", Home() + "/walk.ocp"));
        ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - walk.ocp"); }, "the saved project"));
        ASSERT_TRUE(RecoveryCopies().empty());

        ASSERT_TRUE(ChooseMenu("File>Project notes"));
        ASSERT_TRUE(ClickId(kNotesTitleId, "Project notes"));
        TypeText(title);
        ASSERT_TRUE(Click("OK", "Project notes"));
        ASSERT_TRUE(WaitFor([&](const UiState&) { return !RecoveryCopies().empty(); }, "the recovery copy"));
        // A copy is a project folder.
        ASSERT_TRUE(WaitForFile(RecoveryCopies().front() + "/OCP.ocp"));
    }

    // A returning user's program killed as above and started again, up to its recovery question.
    void KillAndStartAgain(const std::string& title)
    {
        Answer("ocTip", "OK");
        SeedReturningUser(false);
        ASSERT_NO_FATAL_FAILURE(LeaveATitleUnsaved(title));
        Kill();
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitForText(kRecoverQuestion));
    }

    // Starts the program and waits until it has passed its recovery questions without one: its
    // first new project is open.
    ::testing::AssertionResult StartWithoutRecovery()
    {
        if (::testing::AssertionResult started = StartProgram(); !started)
            return started;
        return WaitFor(
            [](const UiState& ui) {
                if (ui.FindHolding(kRecoverQuestion))
                    return true;
                return ui.Window("The Oculith - unnamed") != nullptr;
            },
            "the first new project");
    }
};
}  // namespace

TEST_F(RecoveryJourney, AcceptedTheChangeComesBackAndTheCopyGoesWhenTheProjectIsDiscarded)
{
    ASSERT_NO_FATAL_FAILURE(KillAndStartAgain("Ridge walk"));
    ASSERT_TRUE(Click("Yes"));
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiWidget* frame = ui.Window("The Oculith - Recovered");
            return frame && frame->label.find("Ridge walk") != std::string::npos;
        },
        "the recovered project with its title"));
    // Closed without saving: the recovered work is given up for good.
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_TRUE(Click("No"));
    ASSERT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(RecoveryCopies().empty());

    ASSERT_TRUE(StartWithoutRecovery());
    EXPECT_EQ(Ui().FindHolding(kRecoverQuestion), nullptr) << "offered again";
}

TEST_F(RecoveryJourney, ASecondRunningCopyLeavesTheFirstOnesWorkAloneUntilItCrashes)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_NO_FATAL_FAILURE(LeaveATitleUnsaved("Ridge walk"));
    const std::vector<std::string> copies = RecoveryCopies();
    ASSERT_EQ(copies.size(), 1u);
    const std::unique_ptr<octest::Program> first = SetAside();

    // A second copy, as opening another project from the file manager starts one.
    ASSERT_TRUE(StartWithoutRecovery());
    EXPECT_EQ(Ui().FindHolding(kRecoverQuestion), nullptr) << "offered the first copy's live work";
    EXPECT_TRUE(fs::exists(copies.front() + "/OCP.ocp"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);

    // The first copy crashes: its work is offered at the next start.
    kill(first->Pid(), SIGKILL);
    first->Wait(30);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForText(kRecoverQuestion));
}

TEST_F(RecoveryJourney, DeclinedTheCopyIsDeletedAndNeverOfferedAgain)
{
    ASSERT_NO_FATAL_FAILURE(KillAndStartAgain("Ridge walk"));
    ASSERT_TRUE(Click("No"));
    ASSERT_TRUE(WaitForText("Are you sure you want to delete"));
    ASSERT_TRUE(Click("OK"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - unnamed"); }, "a new project"));
    EXPECT_TRUE(RecoveryCopies().empty());
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);

    ASSERT_TRUE(StartWithoutRecovery());
    EXPECT_EQ(Ui().FindHolding(kRecoverQuestion), nullptr) << "offered again";
}
// Anyone who may write to the recovery folder can put a link to the user's own project at a copy's
// name. The start says the entry was left as it is and never offers it; after the run the user's
// project and the link are as they were.
TEST_F(RecoveryJourney, ALinkAtACopysNameIsNeverOfferedAndWhatItPointsToStays)
{
    SeedReturningUser(false);
    const std::string project = Root() + "/victim.ocp";
    fs::create_directories(project);
    for (const char* file : {"OCP.ocp", "IMG_0001.JPG", "my_notes.txt"})
        octest::WriteFile(project + "/" + file, std::string("the user's ") + file);
    fs::create_directories(RecoveryFolder());
    fs::create_directory_symlink(project, RecoveryFolder() + "/__oc5_1.ocp");
    const octest::FolderSnapshot before = octest::SnapshotOf(RecoveryFolder(), octest::SnapshotOf(project));

    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForText("left as they are"));
    EXPECT_EQ(Ui().FindHolding(kRecoverQuestion), nullptr) << "offered the link";
    ASSERT_TRUE(Click("OK"));
    Answer("ocTip", "OK");
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - unnamed"); }, "a new project"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);
    EXPECT_EQ(octest::Differences(before, octest::SnapshotOf(RecoveryFolder(), before)), std::vector<std::string>());
}
}  // namespace journey
