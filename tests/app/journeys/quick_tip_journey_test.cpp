// The wizard's quick tips pop up by themselves: the first step's once the second photograph is in,
// each later step's once the step is shown. A user who clicks the page or types just as a tip comes
// up, or whose pointer is still on its way to a click, means the page: the click or the key takes
// effect there, and the tip shows after it.
#include "journey_files.h"
#include "managed_screen.h"
#include "wizard_steps.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <poll.h>

namespace journey
{
namespace
{
// Watches the screen for the moment a window of a given title comes up, and moves the pointer as a
// user does before a click.
class Screen
{
public:
    Screen() : m_x(XOpenDisplay(nullptr))
    {
        if (m_x)
            XSelectInput(m_x, DefaultRootWindow(m_x), SubstructureNotifyMask);
    }
    ~Screen()
    {
        if (m_x)
            XCloseDisplay(m_x);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool IsOpen() const { return m_x != nullptr; }

    // Forgets the windows that came up so far.
    void Forget()
    {
        XSync(m_x, False);
        XEvent event;
        while (XPending(m_x))
            XNextEvent(m_x, &event);
    }

    // The first window titled `title` with a close box that comes up on the screen since the last
    // call, at once when it does; 0 when none comes within `seconds`. Menus, tool tips and the
    // progress of some work do not count.
    Window NextShown(const std::string& title, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;)
        {
            while (XPending(m_x))
            {
                XEvent event;
                XNextEvent(m_x, &event);
                if (event.type == CreateNotify && !event.xcreatewindow.override_redirect)
                {
                    // Its own events tell when it is mapped; it may have been already.
                    const Window made = event.xcreatewindow.window;
                    XSelectInput(m_x, made, StructureNotifyMask);
                    XWindowAttributes attributes;
                    if (XGetWindowAttributes(m_x, made, &attributes) && attributes.map_state == IsViewable &&
                        Wanted(made, title))
                        return made;
                }
                if (event.type == MapNotify && event.xmap.event == event.xmap.window &&
                    Wanted(event.xmap.window, title))
                    return event.xmap.window;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 0;
            pollfd readable = {ConnectionNumber(m_x), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

    std::string Title(Window window)
    {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_x, window, &name) && name)
            title = name;
        if (name)
            XFree(name);
        return title;
    }

    // Whether the window is titled `title` and has a close box: no window manager's hint takes it.
    bool Wanted(Window window, const std::string& title)
    {
        if (Title(window) != title)
            return false;
        const Atom hints = XInternAtom(m_x, "_MOTIF_WM_HINTS", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool closable = true;
        if (XGetWindowProperty(m_x, window, hints, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                               &data) == Success &&
            data && format == 32 && count >= 2)
        {
            // The functions the window allows, when it names them: all but those named, or those.
            const long* words = reinterpret_cast<const long*>(data);
            const long kFunctions = 1, kAll = 1, kClose = 32;
            if (words[0] & kFunctions)
                closable = ((words[1] & kAll) != 0) != ((words[1] & kClose) != 0);
        }
        if (data)
            XFree(data);
        return closable;
    }

    void MovePointer(int x, int y)
    {
        XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime);
        XFlush(m_x);
    }

    // Moves the pointer to and fro about a point for `milliseconds`, as a hand does on its way to
    // a click, and leaves it there.
    void MoveAbout(int x, int y, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
        {
            MovePointer(x + (step % 2 ? kSway : -kSway), y);
            std::this_thread::sleep_for(std::chrono::milliseconds(kMoveStepMilliseconds));
        }
        MovePointer(x, y);
    }

private:
    // How far the pointer sways either side, and how often it moves.
    static constexpr int kSway = 3;
    static constexpr int kMoveStepMilliseconds = 30;
    ::Display* m_x;
};

class QuickTipJourney : public ManagedScreen, public WizardSteps
{
protected:
    QuickTipJourney() : ManagedScreen(1280, 1024) {}

    void SetUp() override
    {
        ASSERT_TRUE(ScreenReady()) << "no X server with a window manager";
        WizardSteps::SetUp();
        ASSERT_TRUE(m_screen.IsOpen());
    }

    // Whether the modal dialog on top is a tip holding `text`.
    static bool TipHolds(const UiState& ui, const std::string& text)
    {
        const UiWidget* tip = ui.TopModal();
        if (!tip || tip->cls != "ocTip")
            return false;
        for (const UiWidget& w : ui.widgets)
            if (&ui.widgets[w.top] == tip && w.label.find(text) != std::string::npos)
                return true;
        return false;
    }

    static bool Chosen(const UiState& ui, const std::string& label)
    {
        const UiWidget* button = ui.Find(label);
        return button && button->value == "1";
    }

    struct Point
    {
        int x = -1, y = -1;
    };

    // Rests the pointer on the widget `label`, as a user about to click it; the point aimed at,
    // none when there is no such widget.
    Point AimAt(const std::string& label)
    {
        const UiState ui = Ui();  // lives while its widget is used
        const UiWidget* widget = ui.Find(label);
        if (!widget)
            return {};
        const Point at{widget->rect.x + widget->rect.width / 2, widget->rect.y + widget->rect.height / 2};
        m_screen.MovePointer(at.x, at.y);
        return at;
    }

    // Waits for a quick tip to come up on the screen since the last Forget and, the moment it does,
    // does `act` once: then `done` holds, and the tip, which holds `tipText`, shows all the same and
    // is answered as the standing answer says.
    ::testing::AssertionResult AsTheTipComesUp(const std::function<void()>& act,
                                               const std::function<bool(const UiState&)>& done,
                                               const std::string& what, const std::string& tipText)
    {
        if (!m_screen.NextShown(kTipTitle, kWaitSeconds))
            return ::testing::AssertionFailure() << "no quick tip came up";
        act();
        if (::testing::AssertionResult reached = WaitFor(done, what + " made as the tip came up", kInputSeconds);
            !reached)
            return reached;
        if (::testing::AssertionResult up = WaitFor([&](const UiState& ui) { return TipHolds(ui, tipText); },
                                                    "the quick tip after " + what);
            !up)
            return up;
        return WaitFor([](const UiState& ui) { return !ui.TopModal(); }, "the quick tip answered");
    }

    // Rests the pointer on the radio button `label` of the page and clicks it the moment a quick tip
    // comes up, as AsTheTipComesUp does: the button is chosen.
    ::testing::AssertionResult ClickAsTheTipComesUp(const std::string& label, const std::string& tipText)
    {
        if (Chosen(Ui(), label))
            return ::testing::AssertionFailure() << "\"" << label << "\" chosen before the click";
        const Point at = AimAt(label);
        if (at.x < 0)
            return ::testing::AssertionFailure() << "no \"" << label << "\" on the page";
        ::testing::AssertionResult chosen =
            AsTheTipComesUp([&] { ClickPoint(at.x, at.y); }, [&](const UiState& ui) { return Chosen(ui, label); },
                            "the click to choose \"" + label + "\"", tipText);
        // A page laid out again after the pointer was aimed would have moved the button from under it.
        if (!chosen)
            if (const UiState ui = Ui(); const UiWidget* button = ui.Find(label))
                chosen << " (clicked at " << at.x << "," << at.y << "; the button now at " << button->rect.x << ","
                       << button->rect.y << " " << button->rect.width << "x" << button->rect.height << ")";
        return chosen;
    }

    // How long a click or a key may take to show on a busy machine; a tip that took it never lets
    // it through.
    static constexpr int kInputSeconds = 10;
    // How long after a tip came up a pointer on its way still moves before its click: longer than
    // a tip takes to be seen.
    static constexpr int kMovingMilliseconds = 700;
    // The window id of the wizard's first page.
    static constexpr int kImportPageId = 1000;
    // The title of the program's message boxes, its tips among them.
    static constexpr const char* kTipTitle = "The Oculith";
    Screen m_screen;
};
}  // namespace

TEST_F(QuickTipJourney, ClicksAndKeysMadeAsATipComesUpReachThePageAndTheTipShowsAfterThem)
{
    // Tips, the quick tips among them, are answered with OK once they stand on the screen.
    Answer("ocTip", "OK");
    SeedReturningUser(true);
    // The box that tells of photographs without a colour profile stays away: the next box to come up
    // after an import is the tip.
    std::ofstream(Home() + "/.config/oculith/oculith.conf", std::ios::app)
        << "[Settings/Tips]\ncolor profile missing=1\n";
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForStep("1/7 - Import your images"));
    // One photograph brings no tip yet; the second does, at the page's next look at the project.
    ASSERT_TRUE(ImportInWizard({HillPhoto("1Hill.JPG")}));
    // The page's last choices lie below the wizard's buttons until the page is scrolled.
    const UiState shown = Ui();  // lives while its widget is used
    const UiWidget* page = shown.FindId(kImportPageId);
    ASSERT_TRUE(page);
    Wheel(page->rect.x + page->rect.width / 2, page->rect.y + page->rect.height / 2, 10);
    ASSERT_TRUE(WaitFor(
        [](const UiState& ui) {
            const UiWidget* choice = ui.Find("Next time use the Classic interface");
            const UiWidget* back = ui.Find("< Back");
            return choice && back && choice->rect.y + choice->rect.height < back->rect.y;
        },
        "the interface choice above the wizard's buttons"));
    ASSERT_TRUE(ClickUntil(
        "Import...", {}, [&](const UiState&) { return FileChooserShown("Import Images"); }, "the import dialog"));
    ASSERT_TRUE(ChooseFile("Import Images", HillPhoto("2Hill.JPG")));
    const std::string choice = "Next time use the Classic interface";
    AimAt(choice);
    m_screen.Forget();
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 1); }, "the second photograph"));
    EXPECT_TRUE(ClickAsTheTipComesUp(choice, "To move individual images"));

    // The next step's tip comes with the step.
    m_screen.Forget();
    ASSERT_TRUE(Next("2/7"));
    EXPECT_TRUE(ClickAsTheTipComesUp("Semi-automatic", "Fully automatic photo stitching"));

    // Keys typed as a tip comes up reach the page too: Space unticks the box that has the keyboard.
    m_screen.Forget();
    ASSERT_TRUE(Next("3/"));
    // The box gets the keyboard from a click made at once, before the step's tip comes up.
    const std::string box = "Correct barrel distortion";
    const Point at = AimAt(box);
    ASSERT_GE(at.x, 0) << "no \"" << box << "\" on the page";
    ClickPoint(at.x, at.y);
    ASSERT_TRUE(WaitFor([&](const UiState& ui) { return Chosen(ui, box); }, "\"" + box + "\" ticked"));
    EXPECT_TRUE(AsTheTipComesUp([&] { Key("space"); }, [&](const UiState& ui) { return !Chosen(ui, box); },
                                "Space to untick \"" + box + "\"", "We recommend that you initially select"));

    // A tip waits for the pointer to rest: a click at the end of a way the pointer was still on
    // well after the tip came up reaches the page too.
    m_screen.Forget();
    ASSERT_TRUE(Next("4/"));
    const std::string sharpen = "Sharpen the final image";
    const bool sharpened = Chosen(Ui(), sharpen);
    const Point aim = AimAt(sharpen);
    ASSERT_GE(aim.x, 0) << "no \"" << sharpen << "\" on the page";
    EXPECT_TRUE(AsTheTipComesUp(
        [&] {
            m_screen.MoveAbout(aim.x, aim.y, kMovingMilliseconds);
            ClickPoint(aim.x, aim.y);
        },
        [&](const UiState& ui) { return Chosen(ui, sharpen) != sharpened; },
        "the click at the end of the pointer's way to \"" + sharpen + "\"", "Fine tuning reduces image ghosting"));
}
}  // namespace journey
