// A project's life across runs of the program: saved, the program quit, started again, the project
// reopened and worked on again; archived as a copy that leaves its changes unsaved.
#include "journey.h"

#include "journey_files.h"
#include "support/octest.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
// The files under a folder, by path.
std::vector<std::string> FilesUnder(const std::string& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(entry.path().string());
    return files;
}
}  // namespace

TEST_F(Journey, ASavedProjectReopensInANewRunAndStitchesAgain)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos(HillPhotos()));
    ASSERT_TRUE(ChooseMenu("New image>Stitch"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow", 60));

    const std::string project = Home() + "/hill.ocp";
    ASSERT_TRUE(ChooseMenu("File>Save project"));
    ASSERT_TRUE(ChooseFile("Save As", project));
    ASSERT_TRUE(WaitForFile(project + "/OCP.ocp"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - hill.ocp"); }, "the project's title"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);
    // The swap files of the project before it had a name went with the program.
    EXPECT_EQ(FilesUnder(Root() + "/tmp"), std::vector<std::string>());

    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ChooseMenu("File>Open project..."));
    ASSERT_TRUE(ChooseFile("Select a file", project + "/OCP.ocp"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - hill.ocp"); }, "the reopened project"));
    // The panorama and the photographs came back with the project: the photographs stitched
    // again make a second panorama.
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("stitched", 0); }, "the stitched panorama"));
    ASSERT_TRUE(SelectThumbnail("imported", 0));
    ASSERT_TRUE(SelectThumbnail("imported", 2, "shift"));
    ASSERT_TRUE(ChooseMenu("New image>Stitch"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow", 60));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("stitched", 1); }, "two stitched panoramas"));
    const fs::file_time_type firstSave = fs::last_write_time(project + "/OCP.ocp");
    ASSERT_TRUE(ChooseMenu("File>Save project"));
    ASSERT_TRUE(WaitFor([&](const UiState&) { return fs::last_write_time(project + "/OCP.ocp") != firstSave; },
                        "the project saved again in place"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    EXPECT_EQ(WaitForExit(), 0);
}

// An archive is a copy under whatever name it is typed: in capitals, or without its extension. The
// project's changes stay unsaved, so quitting still asks about them.
TEST_F(Journey, AnArchiveTypedInCapitalsOrWithoutItsExtensionIsACopyAndQuittingStillAsks)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG")}));
    for (const auto& [typed, written] : {std::pair<std::string, std::string>{"TRIP.ZIP", "TRIP.ZIP"},
                                         std::pair<std::string, std::string>{"walk", "walk.zip"}})
    {
        SCOPED_TRACE(typed);
        const std::string archive = Home() + "/" + written;
        ASSERT_TRUE(ChooseMenu("File>Save project archive as..."));
        ASSERT_TRUE(ChooseFile("Save As", Home() + "/" + typed));
        ASSERT_TRUE(WaitForFile(archive));
        EXPECT_TRUE(fs::is_regular_file(archive));
        std::string out, err;
        EXPECT_EQ(octest::Run({"unzip", "-t", archive}, &out, &err), 0) << out << err;
    }
    EXPECT_FALSE(fs::exists(Home() + "/walk"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_TRUE(WaitForText("Do you want to save changes"));
    ASSERT_TRUE(Click("No"));
    EXPECT_EQ(WaitForExit(), 0);
}
}  // namespace journey
