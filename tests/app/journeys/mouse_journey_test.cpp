// The mouse after a double-click on a thumbnail, as a user meets it in the program as installed on
// a small screen: the wizard's panorama opened from its thumbnail, and the next drag and click
// elsewhere go where they are aimed, without choosing or moving a thumbnail.
#include "wizard_steps.h"

#include "managed_screen.h"

#include <string>
#include <vector>

namespace journey
{
namespace
{
class ThumbnailMouse : public ManagedScreen, public WizardSteps
{
protected:
    ThumbnailMouse() : ManagedScreen(800, 600) {}

    void SetUp() override
    {
        ASSERT_TRUE(ScreenReady()) << "no X server with a window manager";
        WizardSteps::SetUp();
    }

    // The results' strip in its order, by the names of its images.
    static std::vector<std::string> Results(const UiState& ui)
    {
        std::vector<std::string> order;
        for (const UiWidget& w : ui.widgets)
            if (w.cls == "thumb" && w.label != "imported")
                order.push_back(w.image);
        return order;
    }

    static const UiWidget* ThumbnailOf(const UiState& ui, const std::string& image)
    {
        for (const UiWidget& w : ui.widgets)
            if (w.cls == "thumb" && w.image == image)
                return &w;
        return nullptr;
    }

    static std::string Current(const UiState& ui)
    {
        for (const UiWidget& w : ui.widgets)
            if (w.cls == "thumb" && w.current)
                return w.image;
        return {};
    }

    static bool MouseFree(const UiState& ui) { return ui.captureClass.empty(); }
};
}  // namespace

TEST_F(ThumbnailMouse, AfterADoubleClickOnAThumbnailTheNextDragAndClickGoWhereTheyAreAimed)
{
    ASSERT_NO_FATAL_FAILURE(StitchTheHillInTheWizard());
    // The panorama, the cropped one made of it and the sharpened one made of that.
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Results(ui).size() == 3; }, "three results"));
    const std::vector<std::string> order = Results(Ui());

    // The panorama opened with a double-click on its thumbnail, the first of the results.
    const std::string panorama = order.front();
    const auto shows = [&](const UiState& ui) { return Current(ui) == panorama; };
    ASSERT_TRUE(ShowThumbnail("stitched", 0, shows, "the panorama current"));
    EXPECT_TRUE(WaitFor(MouseFree, "the mouse free after the double-click", 5)) << "held by " << Ui().captureClass;

    // Along the status bar, from under the last result to under the first: a strip that kept the
    // mouse takes it as a drag of the last result to the front.
    const UiState shown = Ui();
    const UiWidget* bar = shown.OfClass("wxStatusBar");
    const UiWidget* last = ThumbnailOf(shown, order.back());
    ASSERT_TRUE(bar && last);
    const int y = bar->rect.y + bar->rect.height / 2;
    const int from = last->rect.x + last->rect.width / 2;
    const int presses = shown.presses;
    DragFrom(from, y, bar->rect.x + 4, y);
    ASSERT_TRUE(WaitFor([&](const UiState& ui) { return ui.presses > presses && MouseFree(ui); }, "the drag over"));
    UiState after = Ui();
    EXPECT_EQ(after.pressClass, "wxStatusBar") << "the drag went elsewhere";
    EXPECT_EQ(Results(after), order);
    EXPECT_EQ(Current(after), panorama);

    // The next result opened the same way, and a click in the picture.
    const std::string second = order[1];
    const UiWidget* secondThumbnail = ThumbnailOf(after, second);
    ASSERT_TRUE(secondThumbnail);
    ASSERT_TRUE(ShowThumbnail(secondThumbnail->label, 0, [&](const UiState& ui) { return Current(ui) == second; },
                              "the second result current"));
    EXPECT_TRUE(WaitFor(MouseFree, "the mouse free after the second double-click", 5))
        << "held by " << Ui().captureClass;
    const UiState again = Ui();
    const UiWidget* picture = again.OfClass("ocPanoramaWindow");
    ASSERT_TRUE(picture);
    // The grey margin beside the picture, where no seam lies.
    ClickPoint(picture->rect.x + 4, picture->rect.y + 4);
    ASSERT_TRUE(WaitFor([&](const UiState& ui) { return ui.presses > again.presses && MouseFree(ui); },
                        "the click taken"));
    after = Ui();
    EXPECT_EQ(after.pressClass, "ocPanoramaWindow") << "the click went elsewhere";
    EXPECT_EQ(Results(after), order);
    EXPECT_EQ(Current(after), second);
}
}  // namespace journey
