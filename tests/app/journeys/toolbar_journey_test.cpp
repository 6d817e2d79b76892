// Toolbars the user left floating, on the small screen under a window manager: with the next start
// they come up above the main window with all their tools, and stay above it when the user clicks
// into the main window.
#include "journey.h"

#include "managed_screen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace journey
{
namespace
{
const char* const kMainTitle = "The Oculith - ";

bool LiesWithin(const octest::WindowRect& inner, const octest::WindowRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

class FloatingToolbars : public SmallScreenJourney
{
protected:
    // Whether the window titled `upper` is stacked above the one titled `lower`.
    bool StackedAbove(const std::string& upper, const std::string& lower)
    {
        const std::vector<std::string> stack = StackedTitles();
        const auto find = [&](const std::string& title) {
            return std::find_if(stack.begin(), stack.end(), [&](const std::string& t) { return t.rfind(title, 0) == 0; });
        };
        return find(upper) != stack.end() && find(lower) != stack.end() && find(upper) > find(lower);
    }

    // The tools the floating toolbar titled `title` shows whole inside its window.
    static int ToolsShown(const UiState& ui, const std::string& title)
    {
        const UiWidget* window = ui.Window(title);
        int tools = 0;
        for (const UiWidget& w : ui.widgets)
            if (window && w.cls == "tool" && w.top >= 0 && &ui.widgets[static_cast<size_t>(w.top)] == window &&
                w.rect.width > 0 && LiesWithin(w.rect, window->rect))
                ++tools;
        return tools;
    }
};
}  // namespace

TEST_F(FloatingToolbars, AToolbarLeftFloatingComesUpAboveTheMainWindowWithAllItsTools)
{
    SeedSettings("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
                 "[Settings/Languages]\nlanguage=en_US\n[Wizard]\nuse wizard=0\n"
                 "[Settings/Toolbars/Standard]\nvisible=1\ndocked=0\nleft=300\ntop=300\n");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window(kMainTitle) && ui.Window("Standard"); },
                        "the main window and the floating Standard toolbar"));
    // The Standard toolbar's seven buttons.
    EXPECT_TRUE(WaitFor([](const UiState& ui) { return ToolsShown(ui, "Standard") >= 7; }, "every tool of Standard shown"));
    EXPECT_TRUE(WaitFor([&](const UiState&) { return StackedAbove("Standard", kMainTitle); }, "Standard above the main window"));

    // A click into the main window, away from the toolbar, leaves it above.
    // The widgets point into the state read, which must live while they are used.
    const UiState ui = Ui();
    const UiWidget* main = ui.Window(kMainTitle);
    const UiWidget* toolbar = ui.Window("Standard");
    ASSERT_TRUE(main && toolbar);
    const int x = toolbar->rect.x > main->rect.x + main->rect.width / 2 ? main->rect.x + 40
                                                                       : main->rect.x + main->rect.width - 40;
    ClickPoint(x, main->rect.y + main->rect.height - 60);
    EXPECT_TRUE(WaitFor([&](const UiState&) { return StackedAbove("Standard", kMainTitle); }, "Standard above after a click", 5));
    EXPECT_TRUE(StackedAbove("Standard", kMainTitle));
}
}  // namespace journey
