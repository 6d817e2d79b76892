// The stitch of the hill photographs through the classic interface alone, as a returning user who
// turned the wizard off does it: toolbar and menu commands, the file dialogs, the saved panorama,
// its print preview and its web page.
#include "journey.h"

#include "journey_files.h"
#include "managed_screen.h"
#include "support/octest.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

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

    ASSERT_TRUE(Stitch());
    const std::string saved = Home() + "/panorama.jpg";
    ASSERT_TRUE(SaveCurrentImage(saved));
    const Identified image = Identify(saved);
    // Three overlapping 400 x 300 photographs side by side.
    EXPECT_GT(image.width, 500);
    EXPECT_GT(image.width, 1.5 * image.height);
    EXPECT_GT(image.spread, 0.05) << "not flat";

    // The print preview shows the panorama.
    ASSERT_TRUE(ChooseMenu("File>Print preview"));
    ASSERT_TRUE(WaitForPicture("wxPreviewCanvas"));
    ASSERT_TRUE(Click("Close"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return !ui.OfClass("wxPreviewCanvas"); }, "the preview closed"));

    // Saved again with a web page, which a real HTML parser finds showing the image.
    fs::create_directories(Home() + "/site");
    ASSERT_TRUE(ChooseMenu("File>Save current image as..."));
    ASSERT_TRUE(SaveWithWebPage(Home() + "/site/ridge.jpg"));
    ASSERT_TRUE(WaitForFile(Home() + "/site/ridge.jpg"));
    std::string page;
    ASSERT_TRUE(WaitFor(
        [&](const UiState&) {
            for (const fs::directory_entry& entry : fs::directory_iterator(Home() + "/site"))
                if (entry.path().extension() == ".html")
                    page = entry.path().string();
            return !page.empty();
        },
        "the web page"));
    ASSERT_TRUE(WaitForFile(page));
    std::string sources;
    ASSERT_EQ(octest::Run({"python3", "-c",
                           "import html.parser, sys\n"
                           "class P(html.parser.HTMLParser):\n"
                           "    def handle_starttag(self, tag, attrs):\n"
                           "        if tag == 'img': print(dict(attrs).get('src'))\n"
                           "P().feed(open(sys.argv[1], encoding='utf-8').read())\n",
                           page},
                          &sources),
              0);
    EXPECT_NE(sources.find("ridge.jpg\n"), std::string::npos) << sources;
}

// Photographs without a colour profile, as most cameras write them: Color management closed with
// OK without a change keeps the project in the space it was in, and the saved TIFF file carries an
// RGB profile, whatever profile this machine happens to list first.
TEST_F(Journey, ColourManagementClosedWithOkKeepsTheWorkingSpaceOfTheSavedImage)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos({HillPhoto("1Hill.JPG"), HillPhoto("2Hill.JPG")}));
    ASSERT_TRUE(ChooseMenu("Tools>Color management"));
    ASSERT_TRUE(WaitForWindow("Color management"));
    ASSERT_TRUE(Click("OK", "Color management"));
    ASSERT_TRUE(WaitForWindowGone("Color management"));

    ASSERT_TRUE(Stitch());
    const std::string saved = Home() + "/panorama.tif";
    ASSERT_TRUE(SaveCurrentImage(saved));
    const std::string profile = Root() + "/embedded.icc";
    ASSERT_EQ(octest::Run({"convert", saved, profile}), 0) << "no colour profile in the file";
    // The colour space of an ICC profile is named in bytes 16 to 19 of its header.
    EXPECT_EQ(octest::ReadFile(profile).substr(16, 4), "RGB ");
}

// A sharpened panorama opened again through Show source and approved without a change: the project
// saved afterwards is byte for byte the project saved before, its pixels kept as they were. On a
// small screen, which shows the panorama only in part, as most panoramas are shown on any screen.
TEST_F(SmallScreenJourney, ASharpenedPanoramaOpenedAgainAndApprovedUnchangedSavesTheSameProject)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ImportPhotos(HillPhotos()));
    ASSERT_TRUE(Stitch());
    ASSERT_TRUE(ChooseMenu("New image>Sharpen"));
    ASSERT_TRUE(WaitForWindow("Sharpen image"));
    ASSERT_TRUE(ChooseMenu("Image>Approve"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("sharpened", 0); }, "the sharpened panorama"));
    ASSERT_TRUE(WaitForWindowGone("Sharpen image"));

    // Saved as two projects, before and after: a save in place writes nothing when nothing changed.
    auto saveAs = [&](const std::string& name) -> ::testing::AssertionResult {
        const std::string project = Home() + "/" + name + ".ocp";
        if (auto chosen = ChooseMenu("File>Save project as..."); !chosen)
            return chosen;
        if (auto named = ChooseFile("Save As", project); !named)
            return named;
        if (auto written = WaitForFile(project + "/OCP.ocp"); !written)
            return written;
        return WaitFor([&](const UiState& ui) { return ui.Window("The Oculith - " + name + ".ocp"); }, "the title");
    };
    ASSERT_TRUE(saveAs("saved1"));
    ASSERT_TRUE(ChooseMenu("Image>Show source"));
    ASSERT_TRUE(WaitForWindow("Sharpen image"));
    ASSERT_TRUE(ChooseMenu("Image>Approve"));
    ASSERT_TRUE(WaitForWindowGone("Sharpen image"));
    ASSERT_TRUE(saveAs("saved2"));
    // The project names the files it holds by their paths: the folders' names, of one length, aside.
    std::string before = octest::ReadFile(Home() + "/saved1.ocp/OCP.ocp");
    for (size_t at = before.find("saved1.ocp"); at != std::string::npos; at = before.find("saved1.ocp", at))
        before.replace(at, 10, "saved2.ocp");
    const std::string after = octest::ReadFile(Home() + "/saved2.ocp/OCP.ocp");
    EXPECT_GT(before.size(), 0u);
    EXPECT_TRUE(before == after) << "the projects differ from byte "
                                 << std::mismatch(before.begin(), before.end(), after.begin(), after.end()).first -
                                        before.begin();
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    EXPECT_EQ(WaitForExit(), 0);
}
}  // namespace journey
