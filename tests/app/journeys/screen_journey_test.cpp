// The program as installed, on screens of the sizes users have, under a window manager: the
// picture's own window keeps its third of the main window through the wizard and after it, the
// window resized with a project open leaves the toolkit nothing to complain of, and the main
// window opens filling a large screen and keeps the size the user gave it from one start to the
// next.
#include "journey.h"

#include "journey_files.h"
#include "managed_screen.h"
#include "wizard_steps.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace journey
{
namespace
{
// The main window's client area as the probe tells it: from its uppermost pane down to its status
// bar.
int ClientHeight(const UiState& ui)
{
    const UiWidget* frame = ui.OfClass("ocFrame");
    if (!frame)
        return 0;
    int top = INT_MAX, bottom = frame->rect.y + frame->rect.height;
    for (const UiWidget& w : ui.widgets)
        if (w.depth == 1 && w.top >= 0 && &ui.widgets[static_cast<size_t>(w.top)] == frame)
        {
            if (w.cls == "wxStatusBar")
                bottom = std::min(bottom, w.rect.y);
            else
                top = std::min(top, w.rect.y);
        }
    return top == INT_MAX ? 0 : bottom - top;
}

// The picture's own window less than a third of the main window's client area, told; empty when
// it has its room.
std::string PictureWithoutRoom(const UiState& ui)
{
    const UiWidget* picture = ui.OfClass("ocPanoramaWindow");
    const int client = ClientHeight(ui);
    if (!picture)
        return "no picture shown";
    if (picture->rect.height * 3 >= client)
        return std::string();
    return "the picture " + std::to_string(picture->rect.width) + "x" + std::to_string(picture->rect.height) +
           " of a client area " + std::to_string(client) + " px high";
}

class ScreenJourney : public ManagedScreen,
                      public WizardSteps,
                      public ::testing::WithParamInterface<std::pair<int, int>>
{
protected:
    ScreenJourney() : ManagedScreen(GetParam().first, GetParam().second) {}

    void SetUp() override
    {
        ASSERT_TRUE(ScreenReady()) << "no X server with a window manager";
        WizardSteps::SetUp();
    }
};

// A journey on a large screen, 1280x1024.
class LargeScreenJourney : public ManagedScreen, public Journey
{
protected:
    LargeScreenJourney() : ManagedScreen(1280, 1024) {}

    void SetUp() override
    {
        ASSERT_TRUE(ScreenReady()) << "no X server with a window manager";
        Journey::SetUp();
    }

    // Quits through File > Exit and starts the program again on the same settings.
    ::testing::AssertionResult Restart()
    {
        if (::testing::AssertionResult chosen = ChooseMenu("File>Exit"); !chosen)
            return chosen;
        if (const int status = WaitForExit(); status != 0)
            return ::testing::AssertionFailure() << "the program ended with " << status;
        if (::testing::AssertionResult started = StartProgram(); !started)
            return started;
        if (::testing::AssertionResult shown = WaitForWindow("The Oculith - "); !shown)
            return shown;
        return MainWindowAtRest("after a start");
    }
};

std::string Shown(const octest::WindowRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

std::string ScreenName(const ::testing::TestParamInfo<std::pair<int, int>>& info)
{
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}
}  // namespace

// The wizard docked across the top of the window the user maximised, where it leaves the centre
// least: on its last step the built
// panorama shows under the strip of results, and after its Done, with the strip still shown, the
// picture's own window keeps a third of the main window.
TEST_P(ScreenJourney, ThePanoramaKeepsAThirdOfTheWindowOnTheWizardsLastStepAndAfterIt)
{
    SeedSettings("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
                 "[Settings/Languages]\nlanguage=en_US\n[Wizard]\nuse wizard=1\n"
                 "[Settings/Wizard bar]\ndocked=1\ndock at=top\n[Settings/Main\\ window]\nmaximized=1\n");
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    ASSERT_TRUE(ImportInWizard(HillPhotos()));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 2); }, "three thumbnails"));
    for (const char* caption : {"2/7", "3/7", "4/7", "5/7"})
        ASSERT_TRUE(Next(caption));
    ASSERT_TRUE(Check("Partial panorama"));
    ASSERT_TRUE(Next("6/7"));
    ASSERT_TRUE(Next("7/7"));
    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));
    ASSERT_TRUE(Next("Learn more"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.OfClass("ocPanoramaWindow"); }, "the panorama"));
    EXPECT_EQ(PictureWithoutRoom(Ui()), "") << "on the wizard's last step";

    ASSERT_TRUE(ClickUntil(
        "Done", {}, [](const UiState& ui) { return !ui.OfClass("ocWizard"); }, "the wizard gone"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("stitched", 0); }, "the strip of results"));
    EXPECT_EQ(PictureWithoutRoom(Ui()), "") << "after the wizard's Done";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenJourney,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1024, 768)), ScreenName);

// The photographs imported in the classic interface and the window resized by the window manager
// as a user drags its corner, to sizes smaller and larger: no scroll bar or button is laid out in
// less than it needs.
TEST_F(SmallScreenJourney, AProjectResizedByTheWindowManagerLeavesTheToolkitNothingToComplainOf)
{
    SeedReturningUser(false);
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(ImportPhotos(HillPhotos()));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 2); }, "three thumbnails"));
    for (const auto& [width, height] : {std::make_pair(700, 500), std::make_pair(790, 560), std::make_pair(640, 480),
                                        std::make_pair(800, 540), std::make_pair(500, 400), std::make_pair(780, 520),
                                        std::make_pair(760, 560)})
        ASSERT_TRUE(ResizeMainWindow(width, height));
    std::string heard;
    for (const std::string& complaint : ToolkitComplaints())
        heard += "\n" + complaint;
    EXPECT_EQ(heard, "");
}

// Every window the start-up shows, its splash picture and its main window, shows more than black
// within a moment of coming to the screen, though the start-up goes on holding the program.
TEST_F(LargeScreenJourney, EveryWindowOfTheStartUpIsPaintedWithinAMomentOfShowing)
{
    SeedReturningUser(false);
    ASSERT_TRUE(LaunchProgram());
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::seconds(60);
    std::map<std::tuple<int, int, int, int>, Clock::time_point> seen;
    bool mainPainted = false;
    while (!mainPainted && Clock::now() < limit)
    {
        for (const octest::WindowRect& rect : ProgramWindows())
        {
            // The toolkit's own small helper windows are no picture.
            if (rect.width < 50 || rect.height < 50)
                continue;
            const auto at = seen.emplace(std::make_tuple(rect.x, rect.y, rect.width, rect.height), Clock::now()).first;
            const octest::ScreenPixels pixels = Grab(rect);
            const bool black = std::all_of(pixels.rgb.begin(), pixels.rgb.end(), [](unsigned char c) { return c < 8; });
            const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - at->second);
            ASSERT_FALSE(black && shown > std::chrono::milliseconds(1500))
                << "a window " << Shown(rect) << " black for " << shown.count() << " ms";
            // The main window, wider than the splash picture.
            mainPainted = mainPainted || (!black && rect.width >= 600);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(mainPainted) << "the main window never painted";
}

// A user with no window size of their own gets the default size, and the same size again at every
// later start: no start takes the window manager's frame off it.
TEST_F(LargeScreenJourney, TheMainWindowKeepsItsFirstSizeAtEveryLaterStart)
{
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(MainWindowAtRest("after the first start"));
    const octest::WindowRect first = MainWindowRect();
    for (int start = 2; start <= 3; ++start)
    {
        ASSERT_TRUE(Restart());
        const octest::WindowRect window = MainWindowRect();
        EXPECT_EQ(window.width, first.width) << "start " << start << ": " << Shown(window) << " after " << Shown(first);
        EXPECT_EQ(window.height, first.height) << "start " << start << ": " << Shown(window) << " after " << Shown(first);
    }
}

// The size the main window has is the size it has at every later start, under a window manager
// that frames it, whether it kept the size it opened with or the user gave it another: no start
// takes the frame's size off it or adds it.
TEST_F(LargeScreenJourney, TheMainWindowKeepsItsSizeFromOneStartToTheNext)
{
    SeedSettings("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
                 "[Settings/Languages]\nlanguage=en_US\n[Wizard]\nuse wizard=0\n"
                 "[Settings/Main\\ window]\nmaximized=0\nleft=100\ntop=100\nwidth=1000\nheight=800\n");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(MainWindowAtRest("after the first start"));
    for (const bool resized : {false, true})
    {
        if (resized)
        {
            ASSERT_TRUE(ResizeMainWindow(900, 700));
        }
        const octest::WindowRect given = MainWindowRect();
        for (int start = 2; start <= 3; ++start)
        {
            ASSERT_TRUE(Restart());
            const octest::WindowRect window = MainWindowRect();
            const std::string told = std::string(resized ? "resized, " : "as opened, ") + "start " +
                                     std::to_string(start) + ": " + Shown(window) + " after " + Shown(given);
            EXPECT_EQ(window.width, given.width) << told;
            EXPECT_EQ(window.height, given.height) << told;
        }
    }
}
}  // namespace journey
