// The seams of a stitch as a user edits them: a seam of the wizard's panorama clicked, its overlap
// region opened, a seam line dragged, and the project saved and opened again with the seam where
// it was left.
#include "wizard_steps.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace journey
{
namespace
{
// A seam's outline as the panorama window draws it: the red of shown decorations and the deeper
// red of a selected one, or a blend of either with the picture, as a slanting stretch is drawn
// smoothed across the pixels it passes. The hill's rock, snow, sky and grass are nowhere near.
bool SeamColour(const unsigned char* rgb)
{
    const int red = rgb[0], green = rgb[1], blue = rgb[2];
    return red - (green + blue) / 2 >= 90 && std::abs(green - blue) <= 20;
}

// Whether a seam line lies within two pixels of screen column `x`.
bool Near(const std::vector<int>& columns, int x)
{
    return std::any_of(columns.begin(), columns.end(), [x](int c) { return std::abs(c - x) <= 2; });
}

std::string Listed(const std::vector<int>& columns)
{
    std::string text;
    for (int x : columns)
        text += " " + std::to_string(x);
    return text;
}

class SeamJourney : public WizardSteps
{
protected:
    // Clicks a screen point, again every few seconds, until `done` holds.
    ::testing::AssertionResult ClickPointUntil(int x, int y, const std::function<bool(const UiState&)>& done,
                                               const std::string& what)
    {
        constexpr int kAttempts = 5, kSecondsEach = 3;
        for (int attempt = 1;; ++attempt)
        {
            ClickPoint(x, y);
            ::testing::AssertionResult result = WaitFor(done, what, kSecondsEach);
            if (result || attempt == kAttempts)
                return result;
        }
    }

    // The overlap regions are open to the panorama only.
    static bool PanoramaCurrent(const UiState& ui)
    {
        const UiMenuItem* overlap = ui.Menu("Image>Overlap region");
        return overlap && overlap->enabled;
    }

    // The hill stitched in the wizard, the wizard left, and the stitched panorama shown.
    void ShowTheWizardsPanorama()
    {
        ASSERT_NO_FATAL_FAILURE(StitchTheHillInTheWizard());
        ASSERT_TRUE(ShowThumbnail("stitched", 0, PanoramaCurrent, "the stitched panorama current"));
        ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));
    }

    // The screen columns at which the panorama window's row `y` (a screen row) shows a seam line.
    std::vector<int> SeamColumns(int y)
    {
        const UiState state = Ui();
        const UiWidget* view = state.OfClass("ocPanoramaWindow");
        std::vector<int> columns;
        if (!view)
            return columns;
        const octest::ScreenPixels row = Grab(octest::WindowRect{view->rect.x, y, view->rect.width, 1});
        for (int x = 0; x < row.rect.width; ++x)
            if (SeamColour(&row.rgb[3 * static_cast<size_t>(x)]))
                columns.push_back(row.rect.x + x);
        return columns;
    }
};
}  // namespace

TEST_F(SeamJourney, ASeamDraggedOnTheWizardsPanoramaIsSavedWhereItWasLeft)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheWizardsPanorama());
    const UiState state = Ui();
    const UiWidget* view = state.OfClass("ocPanoramaWindow");
    ASSERT_TRUE(view);
    const octest::WindowRect pane = view->rect;
    // A row through the seams, away from their handles.
    const int y = pane.y + pane.height * 2 / 5;
    const std::vector<int> before = SeamColumns(y);
    ASSERT_GE(before.size(), 2u) << "seams are drawn over the panorama";
    const int line = before.front();

    // A click selects the seam, whose overlap region then opens. The first click into the pane
    // may only give it the keyboard.
    ASSERT_TRUE(ClickPointUntil(line, y, [](const UiState& ui) {
        const UiMenuItem* open = ui.Menu("Image>Overlap region>Open");
        return open && open->enabled;
    }, "the seam selected"));
    ASSERT_TRUE(ChooseMenu("Image>Overlap region>Open"));
    ASSERT_TRUE(WaitForWindow("Overlap region"));
    ASSERT_TRUE(Click("Close", "Overlap region"));
    ASSERT_TRUE(WaitForWindowGone("Overlap region"));
    ASSERT_TRUE(WaitFor(PanoramaCurrent, "the panorama current again"));
    ASSERT_TRUE(WaitFor([&](const UiState&) { return SeamColumns(y) == before; }, "the seams shown again"));

    // The seam's left line dragged to the right and down: the rows the pointer passed move with
    // it, and the panorama is blended again between the old line and the new one. The rows
    // halfway along the path are checked: the toolkit may merge the last steps of the motion.
    const int shift = 30, drop = 60;
    const octest::WindowRect between{line + 2, y + drop / 3, shift / 4, drop / 6};
    const octest::ScreenPixels unedited = Grab(between);
    DragFrom(line, y, line + shift, y + drop);
    const int movedRow = y + drop / 2;
    ASSERT_TRUE(WaitFor([&](const UiState&) { return Near(SeamColumns(movedRow), line + shift / 2); },
                        "the seam line where it was dragged"));
    ASSERT_TRUE(WaitFor([&](const UiState&) { return Grab(between).rgb != unedited.rgb; }, "the panorama changed"));

    const std::string project = Home() + "/seams.ocp";
    ASSERT_TRUE(ChooseMenu("File>Save project"));
    ASSERT_TRUE(ChooseFile("Save As", project));
    ASSERT_TRUE(WaitForFile(project + "/OCP.ocp"));
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);

    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(ChooseMenu("File>Open project..."));
    ASSERT_TRUE(ChooseFile("Select a file", project + "/OCP.ocp"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("The Oculith - seams.ocp"); }, "the reopened project"));
    ASSERT_TRUE(ShowThumbnail("stitched", 0, PanoramaCurrent, "the stitched panorama current"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));
    std::vector<int> reopened;
    EXPECT_TRUE(WaitFor(
        [&](const UiState&) {
            reopened = SeamColumns(movedRow);
            return Near(reopened, line + shift / 2) && !Near(reopened, line);
        },
        "the seam where it was left"))
        << "seam lines at" << Listed(reopened) << ", dragged from " << line << " to " << line + shift / 2;
    EXPECT_TRUE(WaitFor([&](const UiState&) { return Grab(between).rgb != unedited.rgb; },
                        "the panorama as it was saved"));
}

// The next and previous image of the results, from the keyboard as from the Image menu, with the
// panorama shown and the keyboard in the image or in the strip.
TEST_F(SeamJourney, AltArrowsStepFromThePanoramaWhereverTheKeyboardIs)
{
    ASSERT_NO_FATAL_FAILURE(ShowTheWizardsPanorama());
    const UiState state = Ui();
    const UiWidget* view = state.OfClass("ocPanoramaWindow");
    ASSERT_TRUE(view);
    // The grey margin beside the picture, where no seam lies. A press the program never got, as
    // the first one after the wizard closes may be, is given again.
    ASSERT_TRUE(ClickPointUntil(view->rect.x + 4, view->rect.y + 4,
                                [](const UiState& ui) { return ui.focusClass == "ocPanoramaWindow"; },
                                "the image's keyboard"));
    Key("alt+Right");
    EXPECT_TRUE(WaitFor([](const UiState& ui) { return !PanoramaCurrent(ui); }, "the next result current", 10));

    ASSERT_TRUE(ShowThumbnail("stitched", 0, PanoramaCurrent, "the stitched panorama current again"));
    const UiState later = Ui();
    const UiWidget* strip = later.OfClass("ocThumbWindow");
    ASSERT_TRUE(strip);
    // The strip's top edge, above the thumbnails.
    ASSERT_TRUE(ClickPointUntil(strip->rect.x + strip->rect.width / 2, strip->rect.y + 2,
                                [](const UiState& ui) { return ui.focusClass == "ocThumbWindow"; },
                                "the strip's keyboard"));
    ASSERT_TRUE(PanoramaCurrent(Ui()));
    Key("alt+Left");
    EXPECT_TRUE(WaitFor([](const UiState& ui) { return !PanoramaCurrent(ui); }, "the previous result current", 10));
}
}  // namespace journey
