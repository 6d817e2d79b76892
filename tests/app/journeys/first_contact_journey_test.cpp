// A new user's first start on a small screen with a window manager, as a laptop of old shows it:
// the licence comes up on top, every step of the wizard fits or scrolls on the screen, Help opens
// a page of the installed help on every step.
#include "journey.h"

#include "journey_files.h"
#include "managed_screen.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace journey
{
namespace
{
const char* const kPhotos[] = {"1Hill.JPG", "2Hill.JPG", "3Hill.JPG"};
const char* const kLicence = "End User License Agreement";

const int kPageTitleId = 12339;
const int kWizardPanelId = 12341;
const int kTipButtonId = 12340;

bool Inside(const octest::WindowRect& inner, const octest::WindowRect& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Containers that only hold the controls a user works with.
bool IsContainer(const UiWidget& w)
{
    return w.cls == "wxPanel" || w.cls == "wxWindow" || w.cls == "wxScrolledWindow" || w.cls.rfind("ocWiz", 0) == 0;
}

std::string Described(const octest::WindowRect& r)
{
    std::ostringstream out;
    out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
    return out.str();
}

// A control as one reading shows it: whether all of it is on the screen and inside every window it
// lies in, where it is, and the part of the screen those windows show.
struct ControlView
{
    bool reachable = false;
    octest::WindowRect rect, shown;
};

// The wizard's controls as one reading shows them, by what each is called.
std::map<std::string, ControlView> WizardControls(const UiState& ui, const octest::WindowRect& screen)
{
    std::map<std::string, ControlView> controls;
    std::vector<octest::WindowRect> clip;  // the visible rectangle at each depth below the panel
    int panelDepth = -1;
    for (const UiWidget& w : ui.widgets)
    {
        if (panelDepth >= 0 && w.depth <= panelDepth)
            panelDepth = -1;
        if (panelDepth < 0)
        {
            if (w.id == kWizardPanelId)
            {
                panelDepth = w.depth;
                clip.assign(1, screen);
            }
            continue;
        }
        const size_t level = static_cast<size_t>(w.depth - panelDepth);
        clip.resize(level);
        const octest::WindowRect around = clip.back();
        const int left = std::max(w.rect.x, around.x), top = std::max(w.rect.y, around.y);
        const int right = std::min(w.rect.x + w.rect.width, around.x + around.width);
        const int bottom = std::min(w.rect.y + w.rect.height, around.y + around.height);
        clip.push_back({left, top, std::max(0, right - left), std::max(0, bottom - top)});
        if (IsContainer(w))
            continue;
        std::ostringstream name;
        name << w.cls << " " << w.id << " \"" << w.label << "\"";
        // A control squeezed to nothing is as lost as one off the screen.
        const bool whole = w.rect.width > 0 && w.rect.height > 0;
        ControlView& view = controls[name.str()];
        view.reachable = view.reachable || (whole && Inside(w.rect, around) && Inside(w.rect, screen));
        view.rect = w.rect;
        view.shown = around;
    }
    return controls;
}

class FirstContact : public SmallScreenJourney
{
protected:
    static bool Shows(const UiState& ui, const std::string& caption)
    {
        const UiWidget* title = ui.FindId(kPageTitleId);
        return title && title->label.rfind(caption, 0) == 0;
    }

    ::testing::AssertionResult Move(const std::string& button, const std::string& caption)
    {
        return ClickUntil(
            button, {}, [&](const UiState& ui) { return Shows(ui, caption); }, "the wizard step \"" + caption + "\"",
            60);
    }

    // Waits until the window titled `title` is the program's topmost in the window manager's stack.
    ::testing::AssertionResult OnTop(const std::string& title)
    {
        std::vector<std::string> stack;
        ::testing::AssertionResult top = WaitFor(
            [&](const UiState& ui) {
                stack = StackedTitles();
                return ui.Window(title) && !stack.empty() && stack.back().rfind(title, 0) == 0;
            },
            "\"" + title + "\" on top of the stack");
        if (!top)
            for (const std::string& t : stack)
                top << "\n  stacked: " << t;
        return top;
    }

    // The page that holds the step's title, which scrolls when it does not fit.
    static const UiWidget* PageOf(const UiState& ui)
    {
        const UiWidget* title = ui.FindId(kPageTitleId);
        for (const UiWidget* w = title; title && w >= ui.widgets.data(); --w)
            if (w->depth == title->depth - 1)
                return w;
        return nullptr;
    }

    // Where the controls of the page are, top down: what scrolls moves them.
    static std::vector<int> Places(const UiState& ui)
    {
        std::vector<int> tops;
        const UiWidget* page = PageOf(ui);
        for (const UiWidget* w = page; page && ++w < ui.widgets.data() + ui.widgets.size() && w->depth > page->depth;)
            tops.push_back(w->rect.y);
        return tops;
    }

    // Turns the wheel over the page's scroll bar (a list or field under the pointer would take the
    // wheel itself) until the page moves. A busy program takes a notch late, so the page is judged
    // only once the notch reached the program. False when two notches moved nothing: the page is
    // at its end.
    bool WheelPage(const octest::WindowRect& page, int notch)
    {
        for (int tries = 0; tries < 2; ++tries)
        {
            const UiState before = Ui();
            const std::vector<int> places = Places(before);
            Wheel(page.x + page.width - 3, page.y + page.height / 2, notch);
            if (WaitFor([&](const UiState& ui) { return ui.wheels > before.wheels; }, "the notch to reach the program") &&
                WaitFor([&](const UiState& ui) { return Places(ui) != places; }, "the page to scroll", kScrollSeconds))
                return true;
        }
        return false;
    }

    // Scrolls the page up until nothing of it lies above its top: a step may come up scrolled to
    // the control that has the keyboard rather than at its top.
    void ScrollToTop(const octest::WindowRect& page)
    {
        // A page that just came up may still scroll to the control with the keyboard by itself.
        std::vector<int> last;
        Clock::time_point since = Clock::now();
        WaitFor(
            [&](const UiState& ui) {
                if (Places(ui) != last)
                {
                    last = Places(ui);
                    since = Clock::now();
                }
                return Clock::now() - since >= std::chrono::milliseconds(kRestMilliseconds);
            },
            "the page at rest");
        for (int notches = 0; notches < kMaxNotches; ++notches)
        {
            const std::vector<int> places = Places(Ui());
            if (std::none_of(places.begin(), places.end(), [&](int y) { return y < page.y; }) || !WheelPage(page, -1))
                return;
        }
    }

    // Every control of the step shown is on the screen, at once or after scrolling its page.
    ::testing::AssertionResult EveryControlReachable(const std::string& step)
    {
        std::map<std::string, bool> seen;
        std::map<std::string, ControlView> last;  // where each was in the last reading
        std::optional<octest::WindowRect> scrolled;
        std::string ended = "the notches ran out";
        for (int notches = 0; notches <= kMaxNotches; ++notches)
        {
            UiState ui;
            // A tip that pops up on the step takes the wheel until it is answered.
            if (!WaitFor([&](const UiState& now) { return Shows(ui = now, step) && !now.TopModal(); },
                         "the step " + step))
                return ::testing::AssertionFailure() << "the step " << step << " went";
            last = WizardControls(ui, ScreenRect());
            for (const auto& [name, view] : last)
                seen[name] = seen[name] || view.reachable;
            const UiWidget* page = PageOf(ui);
            if (page && !scrolled)
            {
                scrolled = page->rect;
                ScrollToTop(*scrolled);
                continue;
            }
            if (!page || std::all_of(seen.begin(), seen.end(), [](const auto& c) { return c.second; }))
            {
                ended = page ? "every control was seen" : "no page";
                break;
            }
            if (!WheelPage(*scrolled, 1))
            {
                ended = "two notches moved the page no more";
                break;
            }
        }
        // Where the controls out of reach were when the scrolling ended, on the screen and in words.
        const bool lost = std::any_of(seen.begin(), seen.end(), [](const auto& c) { return !c.second; });
        const std::string shot = lost ? Screenshot("out-of-reach-on-" + step.substr(0, 1)) : std::string();
        // Back at the top, where the user finds the page next time.
        if (scrolled)
            ScrollToTop(*scrolled);
        ::testing::AssertionResult all = ::testing::AssertionSuccess();
        if (seen.empty())
            return ::testing::AssertionFailure() << "no controls on the step " << step;
        for (const auto& control : seen)
            if (!control.second)
            {
                all = ::testing::AssertionFailure();
                all << "\n  out of reach on " << step << ": " << control.first << " at "
                    << Described(last[control.first].rect) << ", shown " << Described(last[control.first].shown);
            }
        if (lost)
        {
            all << "\n  when " << ended;
            if (scrolled)
                all << ", in the page at " << Described(*scrolled);
            all << "; the screen then: " << shot;
        }
        return all;
    }

    // Help on the step shown opens the topic of its page, a page of the installed help at its
    // section, in the browser.
    ::testing::AssertionResult HelpOpensAPage(const std::string& step)
    {
        std::string topic;
        for (const UiWidget& w : Ui().widgets)
            if (w.cls.rfind("ocWiz", 0) == 0 && w.cls != "ocWizard" && topic.empty())
                topic = HelpTopic(w.id);
        if (topic.empty())
            return ::testing::AssertionFailure() << "no page with a topic on the step " << step;
        const size_t before = BrowserCalls().size();
        ::testing::AssertionResult opened = ClickUntil(
            "Help", {}, [&](const UiState&) { return BrowserCalls().size() > before; }, "the help of " + step);
        if (!opened)
            return opened;
        return OpensHelpAt(BrowserCalls().back(), topic) << " (the help of " << step << ")";
    }

    // On a first start: the licence comes up above the main window, and the user agrees.
    ::testing::AssertionResult AgreeToTheLicenceOnTop()
    {
        ::testing::AssertionResult done = WaitFor(
            [](const UiState& ui) { return ui.OfClass("ocFrame") && ui.Window(kLicence); },
            "the main window and the licence");
        if (done)
            done = OnTop(kLicence);
        if (done)
            done = ClickUntil(
                "I agree", kLicence,
                [](const UiState& ui) {
                    const UiWidget* agree = ui.Find("I agree", kLicence);
                    return agree && agree->value == "1";
                },
                "\"I agree\" chosen");
        return done ? Click("OK", kLicence) : done;
    }

    // Every top-level window the program shows lies whole within the screen, once the windows
    // have come to rest: a dialog that just opened reads at the toolkit's default place until
    // the window manager has placed it.
    ::testing::AssertionResult EveryWindowOnTheScreen(const std::string& when)
    {
        const auto tops = [](const UiState& ui) {
            std::vector<octest::WindowRect> rects;
            for (const UiWidget& w : ui.widgets)
                if (w.depth == 0)
                    rects.push_back(w.rect);
            return rects;
        };
        std::vector<octest::WindowRect> last;
        Clock::time_point since;
        WaitFor(
            [&](const UiState& ui) {
                const std::vector<octest::WindowRect> now = tops(ui);
                if (now != last)
                {
                    last = now;
                    since = Clock::now();
                }
                return Clock::now() - since >= std::chrono::milliseconds(kRestMilliseconds);
            },
            "the windows at rest", 10);
        ::testing::AssertionResult all = ::testing::AssertionSuccess();
        for (const UiWidget& w : Ui().widgets)
            if (w.depth == 0 && !Inside(w.rect, ScreenRect()))
            {
                all = ::testing::AssertionFailure();
                all << "\n  " << when << ": \"" << w.label << "\" (" << w.cls << ") at " << w.rect.x << "," << w.rect.y
                    << " " << w.rect.width << "x" << w.rect.height;
            }
        return all;
    }

    // Whether every toolbar View > Toolbar ticks is shown whole inside the main window.
    static bool TickedToolbarsShown(const UiState& ui)
    {
        const UiWidget* frame = ui.OfClass("ocFrame");
        const auto ticked = std::count_if(ui.menus.begin(), ui.menus.end(), [](const UiMenuItem& item) {
            return item.checked && item.path.rfind("View>Toolbar>", 0) == 0;
        });
        const auto shown = std::count_if(ui.widgets.begin(), ui.widgets.end(), [frame](const UiWidget& w) {
            return frame && w.cls == "ocToolBar" && w.rect.width > 0 && Inside(w.rect, frame->rect);
        });
        return ticked > 0 && shown == ticked;
    }

    // Whether the wizard lies in a window of its own rather than in the main window.
    static bool WizardFloats(const UiState& ui)
    {
        const UiWidget* wizard = ui.OfClass("ocWizard");
        return wizard && wizard->top >= 0 && ui.widgets[static_cast<size_t>(wizard->top)].cls != "ocFrame";
    }

    static constexpr int kMaxNotches = 40;
    static constexpr int kScrollSeconds = 5;
    static constexpr int kRestMilliseconds = 1000;
    using Clock = std::chrono::steady_clock;
};
}  // namespace

TEST_F(FirstContact, TheLicenceComesUpOnTopOfTheMainWindow)
{
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(AgreeToTheLicenceOnTop());
    ASSERT_TRUE(OnTop("Options"));
}

TEST_F(FirstContact, ADoubleClickedThumbnailOpensItsTrimmingAboveTheMainWindow)
{
    Answer("ocTip", "OK");
    SeedReturningUser(false);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitForWindow("The Oculith - "));
    ASSERT_TRUE(ImportPhotos({HillPhoto(kPhotos[0])}));
    ASSERT_TRUE(SelectThumbnail("imported", 0));
    const UiState state = Ui();
    const UiWidget* thumb = state.Thumbnail("imported", 0);
    ASSERT_TRUE(thumb);
    DoubleClickAt(thumb->rect);
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Window("Trim imported image"); },
                        "the trimming of the photograph"));
    EXPECT_TRUE(OnTop("Trim imported image"));
}

TEST_F(FirstContact, ReturnInAQuickTipClosesItWithoutOpeningHelp)
{
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7"); }, "the wizard's first step"));
    // A click or key that a busy display lost is made again; one the program took is never.
    ASSERT_TRUE(ClickIdUntil(
        kTipButtonId,
        [](const UiState& ui) {
            const UiWidget* modal = ui.TopModal();
            return modal && modal->cls == "ocTip";
        },
        "the quick tip"));
    ASSERT_TRUE(KeyUntil("Return", [](const UiState& ui) { return !ui.TopModal(); }, "the tip closed"));
    EXPECT_TRUE(BrowserCalls().empty());
    EXPECT_TRUE(Shows(Ui(), "1/7")) << "Return in the tip reached the wizard";
}

// The colour-profile tip that follows the first import is modal: the wizard's Import button under
// it is shut, so that no click opens a second import inside the first.
TEST_F(FirstContact, NoWizardButtonActsWhileATipIsOpen)
{
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7"); }, "the wizard's first step"));
    // The tip about rotation that comes before the first import is answered first.
    const auto tipShown = [](const UiState& ui) { return ui.TopModal() && ui.TopModal()->cls == "ocTip"; };
    ASSERT_TRUE(ClickUntil(
        "Import...", {}, [&](const UiState& ui) { return tipShown(ui) || FileChooserShown("Import Images"); },
        "the import dialog or a tip before it"));
    if (tipShown(Ui()))
    {
        ASSERT_TRUE(Click("OK", Ui().TopModal()->label));
    }
    ASSERT_TRUE(WaitFor([&](const UiState&) { return FileChooserShown("Import Images"); }, "the import dialog"));
    ASSERT_TRUE(ChooseFile("Import Images", HillPhoto(kPhotos[0])));
    ASSERT_TRUE(WaitFor(tipShown, "the tip after the import"));
    ASSERT_TRUE(WaitFor(
        [](const UiState& now) {
            const UiWidget* import = now.Find("Import...");
            return import && !import->enabled;
        },
        "the Import button shut under the tip"));
    ASSERT_TRUE(Click("OK", Ui().TopModal()->label));
    ASSERT_TRUE(WaitFor(
        [](const UiState& now) {
            const UiWidget* import = now.Find("Import...");
            return !now.TopModal() && import && import->enabled;
        },
        "the Import button open again once the tip closed"));
}

// The whole first start on the small screen: the licence on top, every step's controls on the
// screen and its Help opening a page, forward to the saved panorama and back to the start.
TEST_F(FirstContact, AFirstStartOnASmallScreenReachesASavedPanorama)
{
    Answer("ocTip", "OK");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(AgreeToTheLicenceOnTop());
    ASSERT_TRUE(Click("OK", "Options"));

    const std::string first = "1/7 - Import your images";
    ASSERT_TRUE(WaitFor([&](const UiState& ui) { return Shows(ui, first); }, "the whole first step's title"));
    EXPECT_TRUE(EveryControlReachable(first));
    EXPECT_TRUE(HelpOpensAPage(first));
    for (const char* photo : kPhotos)
    {
        ASSERT_TRUE(ClickUntil(
            "Import...", {}, [&](const UiState&) { return FileChooserShown("Import Images"); }, "the import dialog"));
        ASSERT_TRUE(ChooseFile("Import Images", HillPhoto(photo)));
    }
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.Thumbnail("imported", 2); }, "three thumbnails"));
    const std::vector<std::string> steps = {"2/7", "3/7", "4/7", "5/7", "6/7", "7/7"};
    for (const std::string& step : steps)
    {
        if (step == "7/7")
        {
            ASSERT_TRUE(ClickUntil(
                "Prepare image for internet display", {},
                [](const UiState& ui) {
                    const UiWidget* box = ui.Find("Prepare image for internet display");
                    return box && box->value == "1";
                },
                "the web size chosen"));
            // The hill photographs do not go round: the default 360 degree panorama is questioned,
            // and the user takes the partial panorama offered.
            ASSERT_TRUE(ClickUntil(
                "Next >", {},
                [](const UiState& ui) { return ui.FindHolding("do not close a full circle") != nullptr; },
                "the question whether the photographs close a circle", 120));
            ASSERT_TRUE(Click("Yes"));
        }
        ASSERT_TRUE(Move("Next >", step));
        EXPECT_TRUE(EveryControlReachable(step));
        EXPECT_TRUE(HelpOpensAPage(step));
    }

    ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));
    ASSERT_TRUE(ClickUntil(
        "Save final image...", {}, [](const UiState& ui) { return ui.Window("Save Image As"); }, "the save dialog"));
    const std::string saved = Home() + "/hill.jpg";
    ASSERT_TRUE(WaitForWindow("Save Image As"));
    const UiState state = Ui();
    const UiWidget* save = state.Find("Save", "Save Image As");
    ASSERT_TRUE(save);
    EXPECT_TRUE(save->rect.width > 0 && save->rect.height > 0 && Inside(save->rect, ScreenRect()))
        << "the Save button lies off the screen";
    ASSERT_TRUE(Click("Save", "Save Image As"));
    ASSERT_TRUE(ChooseFile("Save Image As", saved));
    ASSERT_TRUE(WaitForFile(saved));
    EXPECT_GT(Identify(saved).width, 500);

    for (auto step = steps.rbegin() + 1; step != steps.rend(); ++step)
    {
        ASSERT_TRUE(Move("< Back", *step));
        EXPECT_TRUE(EveryControlReachable(*step));
        if (*step == "5/7")
        {
            const UiState choices = Ui();
            const UiWidget* partial = choices.Find("Partial panorama");
            ASSERT_TRUE(partial);
            EXPECT_EQ(partial->value, "1") << "the panorama built is partial";
        }
    }
    ASSERT_TRUE(Move("< Back", first));
    EXPECT_TRUE(EveryControlReachable(first));
    // Every window on the way was laid out within its room: the toolkit had nothing to say.
    for (const std::string& complaint : ToolkitComplaints())
        ADD_FAILURE() << complaint;
}
// The close button of the docked wizard floats it in a window of its own: on the small screen that
// window, its buttons and the main window stay on the screen, also when the program starts again
// with the wizard floating.
TEST_F(FirstContact, TheFloatingWizardAndTheMainWindowStayOnASmallScreen)
{
    SeedReturningUser(true);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7"); }, "the wizard's first step"));
    EXPECT_TRUE(EveryWindowOnTheScreen("docked"));
    EXPECT_TRUE(WaitFor(TickedToolbarsShown, "every ticked toolbar shown in the main window"));

    // The pane's close button sits at the right end of its caption, just above the wizard; a
    // click a busy display loses is made again.
    for (int attempt = 0; attempt < 3 && !WizardFloats(Ui()); ++attempt)
    {
        const UiState state = Ui();
        const UiWidget* wizard = state.OfClass("ocWizard");
        ASSERT_TRUE(wizard);
        ClickAt({wizard->rect.x + wizard->rect.width - 8, wizard->rect.y - 9, 1, 1});
        WaitFor(WizardFloats, "the wizard floating", 10);
    }
    ASSERT_TRUE(WaitFor(WizardFloats, "the wizard floating"));
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7") && ui.Find("Next >"); }, "the floating step"));
    EXPECT_TRUE(EveryWindowOnTheScreen("floating"));
    const UiState floating = Ui();
    const UiWidget* next = floating.Find("Next >");
    ASSERT_TRUE(next);
    EXPECT_TRUE(Inside(next->rect, ScreenRect())) << "Next > lies off the screen";

    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7") && WizardFloats(ui); },
                        "the wizard floating after a new start"));
    EXPECT_TRUE(EveryWindowOnTheScreen("floating after a new start"));

    // The floating window's own close button, at the right end of its title, docks it again.
    for (int attempt = 0; attempt < 3 && WizardFloats(Ui()); ++attempt)
    {
        const UiState state = Ui();
        const UiWidget* wizard = state.OfClass("ocWizard");
        ASSERT_TRUE(wizard);
        const octest::WindowRect window = state.widgets[static_cast<size_t>(wizard->top)].rect;
        ClickAt({window.x + window.width - 10, window.y + 8, 1, 1});
        WaitFor([](const UiState& ui) { return !WizardFloats(ui); }, "the wizard docked", 10);
    }
    ASSERT_TRUE(WaitFor([](const UiState& ui) { return Shows(ui, "1/7") && !WizardFloats(ui); }, "the wizard docked"));
    EXPECT_TRUE(EveryWindowOnTheScreen("docked again"));

    // The dialogs the menus open here, each closed again with Escape.
    for (const char* path : {"Tools>Options", "File>Page setup...", "File>Project properties", "Help>About The Oculith..."})
    {
        ASSERT_TRUE(ChooseMenu(path));
        ASSERT_TRUE(WaitFor([](const UiState& ui) { return ui.TopModal() != nullptr; }, std::string(path) + " open"));
        EXPECT_TRUE(EveryWindowOnTheScreen(path));
        ASSERT_TRUE(KeyUntil("Escape", [](const UiState& ui) { return !ui.TopModal(); }, std::string(path) + " closed"));
    }
    ASSERT_TRUE(ChooseMenu("File>Exit"));
    ASSERT_EQ(WaitForExit(), 0);
    std::ifstream settings(Home() + "/.config/oculith/oculith.conf");
    std::string line, group;
    int height = 0;
    while (std::getline(settings, line))
    {
        if (!line.empty() && line[0] == '[')
            group = line;
        else if (group == "[Settings/Main\\ window]" && line.rfind("height=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
    EXPECT_GT(height, 0) << "no height of the main window stored";
    EXPECT_LE(height, ScreenRect().height) << "the main window's stored height";
}
}  // namespace journey
