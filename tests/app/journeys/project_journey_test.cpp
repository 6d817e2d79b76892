// A project's life across runs of the program: saved, the program quit, started again, the project
// reopened and worked on again.
#include "journey.h"

#include "journey_files.h"

#include <filesystem>
#include <string>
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
}  // namespace journey
