// The stitch of the hill photographs through the classic interface alone, as a returning user who
// turned the wizard off does it: toolbar and menu commands, the file dialogs, the saved panorama.
#include "journey.h"

#include "journey_files.h"

namespace journey
{
TEST_F(Journey, ClassicInterfaceStitchesTheHillAndSavesThePanorama)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));

    ASSERT_TRUE(ClickUntil(
        "Import images...", "The Oculith - ", [&](const UiState&) { return FileChooserShown("Import Images"); },
        "the import dialog"));
    ASSERT_TRUE(ChooseFile("Import Images", HillPhoto("1Hill.JPG")));
    ASSERT_TRUE(ImportPhotos({HillPhoto("2Hill.JPG"), HillPhoto("3Hill.JPG")}));

    ASSERT_TRUE(ChooseMenu("New image>Stitch"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow", 60));

    ASSERT_TRUE(ChooseMenu("File>Save current image as..."));
    ASSERT_TRUE(Click("Save", "Save Image As"));
    const std::string saved = Home() + "/panorama.jpg";
    ASSERT_TRUE(ChooseFile("Save Image As", saved));
    ASSERT_TRUE(WaitForFile(saved));
    const Identified image = Identify(saved);
    // Three overlapping 400 x 300 photographs side by side.
    EXPECT_GT(image.width, 500);
    EXPECT_GT(image.width, 1.5 * image.height);
    EXPECT_GT(image.spread, 0.05) << "not flat";
}
}  // namespace journey
