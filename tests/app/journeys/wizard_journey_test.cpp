// A first start of the program as a new user meets it: the licence, the language, the new
// project's wizard from its own Import button through every step to the saved panorama and its
// web page opened in the browser.
#include "wizard_steps.h"

#include "journey_files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
// How far the wizard's panorama may be from the classic interface's stitch of the same
// photographs: a few pixels of size, and a mean pixel difference (0 to 1) that a wrong or
// repeated photograph exceeds.
const int kSizeTolerance = 4;
const double kMaxMeanDifference = 0.05;
// The list of languages on the options' "Language" page.
const int kLanguageListId = 12190;

class WizardJourney : public WizardSteps
{
protected:
    // Whether the toolbars show a tool whose tip is `tip`.
    static bool HasTool(const UiState& ui, const std::string& tip)
    {
        const UiWidget* tool = ui.Find(tip);
        return tool && tool->cls == "tool";
    }
};
}  // namespace

TEST_F(WizardJourney, FirstStartStitchesTheHillInTheWizardAndViewsItInTheBrowser)
{
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(Check("I agree"));
    ASSERT_TRUE(Click("OK", "End User License Agreement"));
    ASSERT_TRUE(Click("OK", "Options"));

    // The new project opens in the wizard.
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    ASSERT_TRUE(ImportInWizard(HillPhotos()));
    // Each photograph once: no click opened a second import.
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 2); }, "three thumbnails"));
    EXPECT_FALSE(Ui().Thumbnail("imported", 3));
    for (const char* caption : {"2/7", "3/7", "4/7", "5/7 - Select panorama type"})
        ASSERT_TRUE(Next(caption));
    // The photographs are a partial panorama; the page offers a full circle first.
    const UiState kindPage = Ui();
    const UiWidget* circle = kindPage.Find("360 degree panorama");
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->value, "1") << "the kind page's default";
    ASSERT_TRUE(Check("Partial panorama"));
    ASSERT_TRUE(Next("6/7 - Create your panorama"));
    ASSERT_TRUE(Check("Prepare image for internet display"));
    ASSERT_TRUE(Next("7/7 - Save & print your panorama"));

    // The built panorama is on the screen.
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));

    // Saved as a JPEG with a web page from the first template.
    ASSERT_TRUE(ClickUntil(
        "Save final image...", {}, [](const UiState& ui) { return ui.Window("Save Image As"); }, "the save dialog"));
    const std::string saved = Home() + "/hill.jpg";
    ASSERT_TRUE(SaveWithWebPage(saved));
    ASSERT_TRUE(WaitForFile(saved));
    const Identified image = Identify(saved);
    // Three overlapping 400 x 300 photographs side by side, cropped to their common height.
    EXPECT_GT(image.width, 500);
    EXPECT_LT(image.width, 3 * 400);
    EXPECT_GT(image.height, 200);
    EXPECT_GT(image.width, 1.5 * image.height);
    EXPECT_GT(image.spread, 0.05) << "not flat";

    // The page made beside it opens in the browser.
    ASSERT_TRUE(ClickUntil("View in browser...", {}, [&](const UiState&) { return !BrowserCalls().empty(); },
                           "the browser"));
    const std::string page = BrowserCalls().front();
    EXPECT_EQ(page.rfind(Home() + "/", 0), 0u) << page;
    EXPECT_EQ(page.substr(page.size() - 5), ".html") << page;
    EXPECT_TRUE(fs::exists(page)) << page;

    // The results wait until the wizard ends: the panorama shown is not deleted, and the steps go on.
    Key("Delete");
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiMenuItem* item = ui.Menu("Edit>Delete selected");
            return item && !item->enabled;
        },
        "Delete closed"));
    ASSERT_TRUE(Next("Learn more"));
    ASSERT_TRUE(ClickUntil(
        "< Back", {}, [](const UiState& ui) { return Shows(ui, "7/7"); }, "the save step again"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));

    // The same photographs stitched in the classic interface give the same picture: a wrong or
    // repeated photograph in the wizard's panorama would differ by far more.
    Kill();
    fs::remove_all(Home() + "/.local/state/oculith/recovery");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(ImportPhotos(HillPhotos()));
    ASSERT_TRUE(Stitch());
    // Cropped as the wizard crops, to the rectangle the photographs fill.
    ASSERT_TRUE(ChooseMenu("New image>Crop"));
    ASSERT_TRUE(ClickUntil(
        "OK", {}, [](const UiState& ui) { return ui.Thumbnail("cropped", 0); }, "the cropped image"));
    const std::string classic = Home() + "/classic.jpg";
    ASSERT_TRUE(SaveCurrentImage(classic));
    const Identified expected = Identify(classic);
    EXPECT_NEAR(image.width, expected.width, kSizeTolerance);
    EXPECT_NEAR(image.height, expected.height, kSizeTolerance);
    EXPECT_LT(MeanDifference(saved, classic), kMaxMeanDifference) << saved << " against " << classic;
}

TEST_F(WizardJourney, AWizardProjectRecoveredAfterAKillGoesOnAtItsStep)
{
    Answer("ocTip", "OK");
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    ASSERT_TRUE(ImportInWizard(HillPhotos()));
    // Each step reached is in the recovery copy written after the click that reached it.
    for (const char* caption : {"2/7", "3/7"})
    {
        ASSERT_TRUE(Next(caption));
        std::string copy;
        ASSERT_TRUE(WaitFor(
            [&](const UiState&) {
                std::error_code ignored;
                for (const fs::directory_entry& entry :
                     fs::directory_iterator(Home() + "/.local/state/oculith/recovery", ignored))
                {
                    const fs::file_time_type written = fs::last_write_time(entry.path() / "OCP.ocp", ignored);
                    if (!ignored && written >= LastClick())
                        copy = (entry.path() / "OCP.ocp").string();
                }
                return !copy.empty();
            },
            std::string("the recovery copy of step ") + caption));
        ASSERT_TRUE(WaitForFile(copy));
    }
    Kill();

    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForText("Recover?"));
    ASSERT_TRUE(Click("Yes"));
    ASSERT_TRUE(WaitForStep("3/7"));
}
// The language switched with the wizard open: the menus, the toolbars' tips and the wizard's page
// speak it at once, without a new start, and "Reset to English" brings English back the same way.
TEST_F(WizardJourney, ASwitchedLanguageReachesTheMenusTheToolbarsAndTheWizardAtOnce)
{
    Answer("ocTip", "OK");
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));

    ASSERT_TRUE(ChooseMenu("Tools>Options"));
    ASSERT_TRUE(WaitForWindow("Options"));
    ASSERT_TRUE(ClickId(kLanguageListId, "Options"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.focusClass == "wxListBox"; }, "the list of languages"));
    // English comes first, the other languages after it.
    Key("Down");
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiWidget* list = ui.FindId(kLanguageListId, "Options");
            return list && list->value == "Deutsch / German";
        },
        "German chosen"));
    ASSERT_TRUE(Click("OK", "Options"));

    ASSERT_TRUE(WaitForStep("1/7 - Bilder importieren"));
    const UiState german = Ui();
    EXPECT_TRUE(german.Find("Importieren...")) << "the wizard's import button";
    EXPECT_TRUE(HasTool(german, "Bilder importieren...")) << "the import tool's tip";
    EXPECT_TRUE(HasTool(german, "Neues Projekt")) << "the new project tool's tip";
    EXPECT_TRUE(german.Menu("Datei>Bilder importieren..."));

    ASSERT_TRUE(ChooseMenu("Extras>Auf Englisch zurücksetzen"));
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    const UiState english = Ui();
    EXPECT_TRUE(english.Find("Import...")) << "the wizard's import button";
    EXPECT_TRUE(HasTool(english, "Import images...")) << "the import tool's tip";
    EXPECT_TRUE(english.Menu("File>Import images..."));
}
}  // namespace journey
