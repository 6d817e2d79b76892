#include "journey.h"

#include "support/octest.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace journey
{
namespace
{
using Clock = std::chrono::steady_clock;

const int kPollMilliseconds = 50;
// How long a widget keeps its place before it is clicked: longer than the probe's interval.
const int kSettleMilliseconds = 250;
// How long a resized window and what the probe tells of it keep still before they count as at rest:
// a few of the probe's rounds.
const int kRestMilliseconds = 1000;
// The grey spread above which screen pixels show a picture rather than a background.
const double kPictureSpread = 20;
// How long after a click its press may still be on the way to the program.
const int kUnreceivedMilliseconds = 1500;
// How long a double click that the program took as two single ones (its halves came further apart
// than the toolkit's double-click time, on a busy machine) may take to show its effect.
const int kUndoubledMilliseconds = 5000;
// How long a program may take to come up on a busy machine before it shows anything.
const int kProgramStartSeconds = 120;
// How long a key may take to open a menu or select an item in it, on a busy machine.
const int kMenuSeconds = 10;
// How often a walk through the menus starts again after its keys went nowhere.
const int kMenuAttempts = 3;
// How long a key may take to show its effect, on a busy machine, and how often it is pressed.
const int kKeySeconds = 10;
const int kKeyAttempts = 3;
// More keys than any walk through the menus takes.
const int kMaxMenuKeys = 60;
const int kMaxEscapes = 4;
// How often a path is typed into a file dialog before its completions are given up on, and how
// long the dialog may take to show what was typed, on a busy machine.
const int kTypingAttempts = 3;
const int kTypingSeconds = 10;
// How long a Return may take to close a file dialog before it is pressed again.
const int kReturnRepeatSeconds = 2;

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string TestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A test of a table of cases is named with slashes, which a file name cannot hold.
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

// The parts of a menu path: "File>Import images..." gives "File", "Import images...".
std::vector<std::string> PathParts(const std::string& path)
{
    std::vector<std::string> parts;
    std::istringstream in(path);
    std::string part;
    while (std::getline(in, part, '>'))
        parts.push_back(part);
    return parts;
}
}  // namespace

void Journey::SetUp()
{
    m_root = octest::MakeTempDir("journey");
    for (const char* sub : {"home/.config/oculith", "home/.local/state", "home/.local/share/applications",
                            "home/.cache", "tmp", "bin"})
        fs::create_directories(m_root + "/" + sub);
    WriteStubBrowser();
    ASSERT_TRUE(m_display.IsOpen() && m_display.HasInput()) << "no X display with the XTest extension";
}

void Journey::TearDown()
{
    if (HasFailure())
    {
        const std::string shot = Screenshot("failure");
        std::cerr << "Screenshot of the failure: " << shot << "\n";
        std::cerr << "The last inputs:\n" << m_display.RecentInputs();
        if (m_program)
            std::cerr << "The program's error output:\n" << m_program->Errors() << "\n";
        std::error_code ignored;
        fs::copy_file(m_probe, shot + ".probe.txt", fs::copy_options::overwrite_existing, ignored);
        WriteStacks(shot + ".stacks.txt");
    }
    m_program.reset();
}

// A program that took no input shows why only in its stacks: which dialog's loop runs inside which.
void Journey::WriteStacks(const std::string& path) const
{
    if (!m_program || m_program->Pid() <= 0 || ProgramEnded() || std::system("command -v gdb >/dev/null") != 0)
        return;
    const std::string command = "gdb -p " + std::to_string(m_program->Pid()) +
                                " -batch -ex 'thread apply all bt' 2>&1 | grep -E '^(Thread|#)' > '" + path + "'";
    if (std::system(command.c_str()) == 0)
        std::cerr << "The program's stacks: " << path << "\n";
}

// Web pages and files the program opens go to a script that only writes down its arguments,
// registered as the desktop registers a browser: the toolkit and the distribution's own xdg-open
// both find it as the profile's default handler of web pages and addresses.
void Journey::WriteStubBrowser()
{
    const std::string stub = m_root + "/bin/stub-browser";
    octest::WriteFile(stub, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + m_root + "/browser-calls.txt'\n");
    fs::permissions(stub, fs::perms::owner_all);
    octest::WriteFile(m_root + "/home/.local/share/applications/stub-browser.desktop",
                      "[Desktop Entry]\nType=Application\nName=Stub browser\nExec=" + stub +
                          " %u\nMimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
    octest::WriteFile(m_root + "/home/.config/mimeapps.list",
                      "[Default Applications]\ntext/html=stub-browser.desktop\n"
                      "x-scheme-handler/http=stub-browser.desktop\nx-scheme-handler/https=stub-browser.desktop\n");
}

void Journey::SeedSettings(const std::string& text)
{
    octest::WriteFile(Home() + "/.config/oculith/oculith.conf", text);
}

void Journey::SeedReturningUser(bool wizard)
{
    SeedSettings(std::string("[5]\neula accepted=1\nlast check for updates=2009.01.06\nschedule check for updates=2\n"
                             "[Settings/Languages]\nlanguage=en_US\n[Wizard]\nuse wizard=") +
                 (wizard ? "1" : "0") + "\n");
}

::testing::AssertionResult Journey::StartProgram(const std::vector<std::string>& arguments)
{
    if (::testing::AssertionResult launched = LaunchProgram(arguments); !launched)
        return launched;
    // The waits that follow are for what a user sees once the program is up, not for its start.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(kProgramStartSeconds);
    while (!fs::exists(m_probe) && !ProgramEnded())
    {
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "the program showed nothing in " << kProgramStartSeconds << " s";
        Sleep(kPollMilliseconds);
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::LaunchProgram(const std::vector<std::string>& arguments)
{
    // Each run keeps a probe file of its own: one set aside runs on beside it.
    m_probe = m_root + "/probe" + std::to_string(++m_started) + ".txt";
    std::vector<std::string> argv = {m_programPath.empty() ? octest::BuildDir() + "/bin/oculith" : m_programPath};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const char* path = std::getenv("PATH");
    m_program = std::make_unique<octest::Program>(
        argv, std::map<std::string, std::string>{{"HOME", Home()},
                                                 {"XDG_CONFIG_HOME", Home() + "/.config"},
                                                 {"XDG_STATE_HOME", Home() + "/.local/state"},
                                                 {"XDG_DATA_HOME", Home() + "/.local/share"},
                                                 {"XDG_CACHE_HOME", Home() + "/.cache"},
                                                 {"TMPDIR", m_root + "/tmp"},
                                                 {"PATH", m_root + "/bin:" + (path ? path : "/usr/bin:/bin")},
                                                 {"BROWSER", m_root + "/bin/stub-browser"},
                                                 {"OCULITH_UI_PROBE", m_probe},
                                                 {"GDK_BACKEND", "x11"},
                                                 {"NO_AT_BRIDGE", "1"},
                                                 {"GSETTINGS_BACKEND", "memory"},
                                                 {"LANG", "C.UTF-8"},
                                                 {"LC_ALL", ""}},
        // In the user's home folder, as a desktop launcher starts it: what it writes beside itself
        // (a print to a file) lands there.
        Home());
    if (m_program->Pid() <= 0)
        return ::testing::AssertionFailure() << "the program did not start";
    return ::testing::AssertionSuccess();
}

int Journey::WaitForExit(int seconds)
{
    return m_program ? m_program->Wait(seconds) : -1;
}

void Journey::Kill()
{
    if (!m_program)
        return;
    kill(m_program->Pid(), SIGKILL);
    m_program->Wait(kWaitSeconds);
}

UiState Journey::Ui() const
{
    return UiState::Read(m_probe);
}

std::unique_ptr<octest::Program> Journey::SetAside()
{
    return std::move(m_program);
}

::testing::AssertionResult Journey::ProgramEnded() const
{
    pollfd ended = {m_program ? m_program->ExitDescriptor() : -1, POLLIN, 0};
    if (!m_program || poll(&ended, 1, 0) != 1)
        return ::testing::AssertionFailure();
    return ::testing::AssertionSuccess() << "the program ended (exit status " << m_program->Wait(1)
                                         << "); its error output:\n"
                                         << m_program->Errors();
}

::testing::AssertionResult Journey::WaitFor(const std::function<bool(const UiState&)>& condition,
                                            const std::string& what, int seconds)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;)
    {
        const UiState ui = Ui();
        if (condition(ui))
            return ::testing::AssertionSuccess();
        AnswerDialogOnTop(ui);
        if (::testing::AssertionResult ended = ProgramEnded())
            return ::testing::AssertionFailure() << "waiting for " << what << ": " << ended.message();
        if (Clock::now() > deadline)
            return ::testing::AssertionFailure() << "waited " << seconds << " s in vain for " << what;
        Sleep(kPollMilliseconds);
    }
}

::testing::AssertionResult Journey::WaitForWindow(const std::string& title, int seconds)
{
    std::vector<unsigned long> windows;
    ::testing::AssertionResult shown = WaitFor(
        [&](const UiState&) {
            windows = m_display.WindowsTitled(*m_program, title);
            return !windows.empty();
        },
        "the window \"" + title + "\"", seconds);
    if (shown)
        m_display.Activate(windows.back());
    return shown;
}

::testing::AssertionResult Journey::WaitForText(const std::string& part, const std::string& within, int seconds)
{
    return WaitFor([&](const UiState& ui) { return ui.FindHolding(part, within) != nullptr; },
                   "a text holding \"" + part + "\"" + (within.empty() ? std::string() : " in \"" + within + "\""),
                   seconds);
}

::testing::AssertionResult Journey::Raise(const std::string& title)
{
    const std::vector<unsigned long> windows = m_display.WindowsTitled(*m_program, title);
    if (windows.empty())
        return ::testing::AssertionFailure() << "no window \"" << title << "\" to raise";
    m_display.Raise(windows.back());
    m_display.Activate(windows.back());
    return ::testing::AssertionSuccess();
}

unsigned long Journey::MainWindow()
{
    unsigned long window = 0;
    WaitFor(
        [&](const UiState& ui) {
            const UiWidget* frame = ui.OfClass("ocFrame");
            const std::vector<unsigned long> windows =
                frame && m_program ? m_display.WindowsTitled(*m_program, frame->label) : std::vector<unsigned long>();
            window = windows.empty() ? 0 : windows.front();
            return window != 0;
        },
        "the main window");
    return window;
}

octest::WindowRect Journey::MainWindowRect()
{
    const unsigned long window = MainWindow();
    return window ? m_display.Geometry(window) : octest::WindowRect();
}

::testing::AssertionResult Journey::ResizeMainWindow(int width, int height)
{
    const unsigned long window = MainWindow();
    if (!window)
        return ::testing::AssertionFailure() << "no main window to resize";
    octest::WindowRect rect = m_display.Geometry(window);
    rect.width = width;
    rect.height = height;
    m_display.MoveResize(window, rect);
    return MainWindowAtRest("after a resize to " + std::to_string(width) + "x" + std::to_string(height));
}

::testing::AssertionResult Journey::MainWindowAtRest(const std::string& when)
{
    const unsigned long window = MainWindow();
    if (!window)
        return ::testing::AssertionFailure() << "no main window " << when;
    // At rest: the window's size and the probe's description unchanged for a moment.
    octest::WindowRect last;
    std::string described;
    auto since = Clock::now();
    return WaitFor(
        [&](const UiState& ui) {
            const octest::WindowRect now = m_display.Geometry(window);
            if (!(now == last) || ui.text != described)
            {
                last = now;
                described = ui.text;
                since = Clock::now();
            }
            return Clock::now() - since >= std::chrono::milliseconds(kRestMilliseconds);
        },
        "the main window at rest " + when);
}

std::vector<std::string> Journey::StackedTitles()
{
    std::vector<std::string> titles;
    for (unsigned long window : m_display.ManagedStacking())
        if (m_program && !m_display.WindowsTitled(*m_program, m_display.Title(window)).empty())
            titles.push_back(m_display.Title(window));
    return titles;
}

void Journey::DoubleClickAt(const octest::WindowRect& rect)
{
    m_display.DoubleClick(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

void Journey::ClickPoint(int x, int y)
{
    m_display.Click(x, y);
}

void Journey::DragFrom(int fromX, int fromY, int toX, int toY)
{
    m_display.Drag(fromX, fromY, toX, toY);
}

void Journey::Wheel(int x, int y, int notches)
{
    for (int i = 0; i < std::abs(notches); ++i)
        m_display.Click(x, y, notches > 0 ? 5 : 4);
}

::testing::AssertionResult Journey::WaitForWindowGone(const std::string& title, int seconds)
{
    return WaitFor([&](const UiState&) { return m_display.WindowsTitled(*m_program, title).empty(); },
                   "the window \"" + title + "\" to close", seconds);
}

bool Journey::Settled(const UiState& ui, const UiWidget* w, Target* target)
{
    if (!w || !w->enabled || w->rect.width <= 0 || w->rect.height <= 0 || ui.Blocked(*w))
        return false;
    // A window that just opened may still be laying itself out: the widget must stay put.
    if (!(w->rect == target->rect))
    {
        target->rect = w->rect;
        target->since = Clock::now();
        return false;
    }
    // Nothing the program hid a moment ago still covers it on the screen.
    return Clock::now() - target->since >= std::chrono::milliseconds(kSettleMilliseconds) &&
           m_display.Title(m_display.TopLevelAt(w->rect.x + w->rect.width / 2, w->rect.y + w->rect.height / 2)) ==
               ui.widgets[w->top].label;
}

Journey::Aim::Aim(const UiState& ui, const UiWidget& widget, int answered) :
    m_ui(ui),
    m_widget(static_cast<size_t>(&widget - ui.widgets.data())),
    m_presses(ui.presses),
    m_answered(answered),
    m_modal(ui.topModalSerial),
    m_at(Clock::now())
{
}

bool Journey::Aim::Reached(const UiState& now)
{
    if (Sent() && !m_heard && now.presses > m_presses)
    {
        m_heard = true;
        m_reached = m_ui.PressReached(m_ui.widgets[m_widget], now.pressClass, now.pressId);
    }
    return m_reached;
}

bool Journey::Aim::Lost(const UiState& now)
{
    return !Reached(now) && Age() >= std::chrono::milliseconds(kUnreceivedMilliseconds);
}

::testing::AssertionResult Journey::ClickFound(const std::function<const UiWidget*(const UiState&)>& find,
                                              const std::string& what, int seconds)
{
    Target target;
    Aim aim;
    return WaitFor(
        [&](const UiState& ui) {
            const UiWidget* widget = find(ui);
            // Done once the press reached the widget, or the widget went with it, as a dialog's
            // button that closed it does, or a dialog that opened since takes the input, as one
            // the widget opens does, or the program ended, as a button that quits it does before
            // it tells of the press.
            if (aim.Sent() && (aim.Reached(ui) || !widget || aim.ModalSince(ui) || ProgramEnded()))
                return true;
            if ((!aim.Sent() || aim.Lost(ui)) && Settled(ui, widget, &target))
            {
                aim = Aim(ui, *widget, m_answered);
                ClickAt(target.rect);
                target = Target();
            }
            return false;
        },
        what, seconds);
}

::testing::AssertionResult Journey::Click(const std::string& label, const std::string& within, int seconds)
{
    return ClickFound([&](const UiState& ui) { return ui.Find(label, within); },
                      "an enabled \"" + label + "\"" + (within.empty() ? std::string() : " in \"" + within + "\""),
                      seconds);
}

::testing::AssertionResult Journey::ClickFoundUntil(const std::function<const UiWidget*(const UiState&)>& find,
                                                   const std::function<bool(const UiState&)>& done,
                                                   const std::function<void(const octest::WindowRect&)>& click,
                                                   const std::string& what, int seconds, bool repeatUnheeded)
{
    Target target;
    Aim aim;
    return WaitFor(
        [&](const UiState& ui) {
            if (done(ui))
                return true;
            // A click goes again when its press did not reach the widget: once a dialog that
            // popped up may have swallowed it, and when the program never got it (a modal that
            // came and went in that moment, say) or it reached another window, as the widget moved
            // from under it. A press the widget got is never repeated, though a dialog it opened
            // was answered, unless `repeatUnheeded` asks for it.
            const bool swallowed = !aim.Reached(ui) && aim.AnsweredSince(m_answered);
            const bool unheeded = repeatUnheeded && !ui.TopModal() &&
                                  aim.Age() >= std::chrono::milliseconds(kUndoubledMilliseconds);
            const UiWidget* aimed = find(ui);
            if ((swallowed || aim.Lost(ui) || unheeded) && Settled(ui, aimed, &target))
            {
                aim = Aim(ui, *aimed, m_answered);
                click(target.rect);
                target = Target();
            }
            return false;
        },
        what, seconds);
}

::testing::AssertionResult Journey::ClickUntil(const std::string& label, const std::string& within,
                                              const std::function<bool(const UiState&)>& done,
                                              const std::string& what, int seconds)
{
    return ClickFoundUntil([&](const UiState& ui) { return ui.Find(label, within); }, done,
                           [&](const octest::WindowRect& rect) { ClickAt(rect); },
                           what + " after a click on \"" + label + "\"", seconds);
}

::testing::AssertionResult Journey::ClickWindowUntil(const std::string& cls,
                                                    const std::function<bool(const UiState&)>& done,
                                                    const std::string& what)
{
    return ClickFoundUntil([&](const UiState& ui) { return ui.OfClass(cls); }, done,
                           [&](const octest::WindowRect& rect) { ClickAt(rect); },
                           what + " after a click in the " + cls, kWaitSeconds);
}

::testing::AssertionResult Journey::SelectThumbnail(const std::string& type, int nth, const std::string& modifier)
{
    return ClickFoundUntil(
        [&](const UiState& ui) { return ui.Thumbnail(type, nth); },
        [&](const UiState& ui) {
            const UiWidget* thumb = ui.Thumbnail(type, nth);
            return thumb && thumb->value == "1";
        },
        [&](const octest::WindowRect& rect) {
            if (modifier.empty())
                ClickAt(rect);
            else
                m_display.ClickWith(modifier, rect.x + rect.width / 2, rect.y + rect.height / 2);
        },
        "the " + type + " thumbnail " + std::to_string(nth) + " selected", kWaitSeconds);
}

::testing::AssertionResult Journey::ShowThumbnail(const std::string& type, int nth,
                                                  const std::function<bool(const UiState&)>& done,
                                                  const std::string& what)
{
    return ClickFoundUntil([&](const UiState& ui) { return ui.Thumbnail(type, nth); }, done,
                           [&](const octest::WindowRect& rect) { DoubleClickAt(rect); }, what, kWaitSeconds,
                           true);
}

::testing::AssertionResult Journey::ClickId(int id, const std::string& within, int seconds)
{
    return ClickFound([&](const UiState& ui) { return ui.FindId(id, within); },
                      "an enabled window " + std::to_string(id) +
                          (within.empty() ? std::string() : " in \"" + within + "\""),
                      seconds);
}

::testing::AssertionResult Journey::ClickIdUntil(int id, const std::function<bool(const UiState&)>& done,
                                                const std::string& what)
{
    return ClickFoundUntil([&](const UiState& ui) { return ui.FindId(id); }, done,
                           [&](const octest::WindowRect& rect) { ClickAt(rect); },
                           what + " after a click on the window " + std::to_string(id), kWaitSeconds);
}

void Journey::Answer(const std::string& cls, const std::string& button)
{
    m_answers.emplace_back(cls, button);
}

void Journey::AnswerDialogOnTop(const UiState& ui)
{
    const UiWidget* top = ui.TopModal();
    for (const auto& answer : m_answers)
    {
        if (!top || top->cls != answer.first)
            continue;
        const UiWidget* button = ui.FindIn(answer.second, *top);
        // A dialog answered a moment ago may still show as it closes, and a second click would
        // reach whatever is under it then: it is answered again only once it stayed a while.
        if (ui.topModalSerial == m_answeredModal &&
            Clock::now() - m_answeredAt < std::chrono::milliseconds(kUnreceivedMilliseconds))
            return;
        if (Settled(ui, button, &m_answerTarget))
        {
            m_answeredModal = ui.topModalSerial;
            m_answeredAt = Clock::now();
            const octest::WindowRect& rect = m_answerTarget.rect;
            m_display.Click(rect.x + rect.width / 2, rect.y + rect.height / 2);
            m_answerTarget = Target();
            ++m_answered;
        }
        return;
    }
}

void Journey::ClickAt(const octest::WindowRect& rect)
{
    // A file stamped just before the click reads the file system's own clock, which may lag the
    // system's fine one by a tick.
    const std::string stamp = m_root + "/last-click";
    octest::WriteFile(stamp, {});
    m_lastClick = fs::last_write_time(stamp);
    m_display.Click(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

::testing::AssertionResult Journey::ChooseMenu(const std::string& path, int seconds)
{
    for (int attempt = 1;; ++attempt)
    {
        ::testing::AssertionResult chosen = TryMenu(path, seconds);
        // Keys that went nowhere (a dialog that came up as the menu bar was opened took them, or
        // the program was busy with its windows disabled) are pressed again once it is at rest.
        if (chosen || attempt == kMenuAttempts || ProgramEnded())
            return chosen;
    }
}

::testing::AssertionResult Journey::TryMenu(const std::string& path, int seconds)
{
    UiState ui;
    std::string last;
    Clock::time_point since;
    ::testing::AssertionResult ready = WaitFor(
        [&](const UiState& now) {
            // Menus open only over a program at rest: nothing changed for a moment, no dialog up,
            // and the frame not disabled by the progress of some work.
            if (now.text != last)
            {
                last = now.text;
                since = Clock::now();
                return false;
            }
            ui = now;
            const UiMenuItem* item = now.Menu(path);
            const UiWidget* frame = now.OfClass("ocFrame");
            return item && item->enabled && frame && frame->enabled && !now.TopModal() &&
                   Clock::now() - since >= std::chrono::milliseconds(kSettleMilliseconds);
        },
        "the menu item \"" + path + "\" to be enabled", seconds);
    if (!ready)
        return ready;
    const std::vector<unsigned long> windows = m_display.WindowsTitled(*m_program, ui.OfClass("ocFrame")->label);
    if (windows.empty())
        return ::testing::AssertionFailure() << "no main frame to open \"" << path << "\" in";
    m_display.Activate(windows.front());

    // The keyboard opens the menu bar on its first menu and moves sideways to the path's menu,
    // then walks down with the probe telling which item each key selected. Each key is answered
    // before the next is pressed: a key taken by something else shows as a menu that did not
    // open, or an item that was not selected.
    const std::string top = PathParts(path).front();
    std::vector<std::string> tops;
    for (const UiMenuItem& item : ui.menus)
        if (tops.empty() || tops.back() != PathParts(item.path).front())
            tops.push_back(PathParts(item.path).front());
    const auto menu = std::find(tops.begin(), tops.end(), top);
    if (menu == tops.end())
        return ::testing::AssertionFailure() << "no menu \"" << top << "\"";
    const int shownBefore = ui.menuOpens - ui.menuCloses;
    const auto opened = [shownBefore](const UiState& now) { return now.menuOpens - now.menuCloses > shownBefore; };
    // A pointer resting where a menu drops down would select the item under it after every key.
    m_display.MovePointer(0, 0);
    UiState now;
    const int keysToMenu = 1 + static_cast<int>(menu - tops.begin());
    for (int keys = 0; keys < keysToMenu; ++keys)
    {
        Key(keys == 0 ? "F10" : "Right");
        if (!WaitFor(
                [&](const UiState& state) {
                    now = state;
                    return opened(state) && state.menuOpens >= ui.menuOpens + keys + 1;
                },
                "the menu \"" + tops[keys] + "\" to open", kMenuSeconds))
            return CloseMenus(opened) << "the menu \"" << tops[keys] << "\" did not open";
    }
    // Entering a menu may have selected its first item already.
    std::optional<UiMenuItem> at;
    const auto follow = [&](const UiState& state) {
        const UiMenuItem* item = state.MenuItem(state.highlighted);
        if (state.highlights != ui.highlights && item && PathParts(item->path).front() == top)
            at = *item;
    };
    follow(now);
    for (int keys = 0; keys < kMaxMenuKeys; ++keys)
    {
        if (at && at->path == path)
        {
            Key("Return");
            return ::testing::AssertionSuccess();
        }
        const int seen = now.highlights;
        Key(at && path.rfind(at->path + ">", 0) == 0 ? "Right" : "Down");
        if (!WaitFor(
                [&](const UiState& state) {
                    now = state;
                    return state.highlights != seen || !opened(state);
                },
                "a menu item selected", kMenuSeconds) ||
            !opened(now))
            return CloseMenus(opened) << "the menu \"" << top << "\" closed before \"" << path << "\" was reached";
        follow(now);
    }
    return CloseMenus(opened) << "the keyboard did not reach the menu item \"" << path << "\"";
}

::testing::AssertionResult Journey::CloseMenus(const std::function<bool(const UiState&)>& opened)
{
    // One Escape closes a menu: never more than menus can be open, to leave any dialog alone.
    for (int keys = 0; keys < kMaxEscapes && opened(Ui()); ++keys)
    {
        Key("Escape");
        WaitFor([&](const UiState& state) { return !opened(state); }, "the menus closed", 1);
    }
    return ::testing::AssertionFailure();
}

unsigned long Journey::FileChooser(const std::string& title)
{
    // The toolkit's file dialog may share its title with the dialog that opened it.
    for (unsigned long window : m_display.WindowsTitled(*m_program, title))
        if (m_display.Role(window) == "GtkFileChooserDialog")
            return window;
    return 0;
}

bool Journey::FileChooserShown(const std::string& title)
{
    return FileChooser(title) != 0;
}

::testing::AssertionResult Journey::ChooseFile(const std::string& title, const std::string& path, int seconds)
{
    ::testing::AssertionResult shown = WaitFor([&](const UiState&) { return FileChooserShown(title); },
                                               "the file dialog \"" + title + "\"", seconds);
    if (!shown)
        return shown;
    const unsigned long typedInto = FileChooser(title);
    // The dialog completes what is typed into its location field while it reads the folders on
    // the way, and on a busy machine a completion can land among the typed keys. Return on any
    // other text opens a folder or takes the file selected there, so the path is typed again
    // until the field holds exactly it.
    std::string typed;
    ::testing::AssertionResult held = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < kTypingAttempts && !held; ++attempt)
    {
        m_display.Activate(typedInto);
        if (attempt > 0 && Ui().ChooserLocation(title))
            Key("ctrl+a");
        TypeText(path);
        held = WaitFor(
            [&](const UiState& ui) {
                const std::string* location = ui.ChooserLocation(title);
                typed = location ? *location : std::string();
                return FileChooser(title) == typedInto && typed == path;
            },
            "the file dialog \"" + title + "\" to hold " + path, kTypingSeconds);
    }
    if (!held)
        return held << " (it holds \"" << typed << "\")";
    // A Return lost on the way is pressed again, but only while the field still holds the path.
    Clock::time_point pressed;
    return WaitFor(
        [&](const UiState& ui) {
            if (FileChooser(title) != typedInto)
                return true;
            const std::string* location = ui.ChooserLocation(title);
            if (location && *location == path && Clock::now() - pressed >= std::chrono::seconds(kReturnRepeatSeconds))
            {
                Key("Return");
                pressed = Clock::now();
            }
            return false;
        },
        "the file dialog \"" + title + "\" to take " + path, seconds);
}

::testing::AssertionResult Journey::KeysUntilClosed(const std::string& title, const std::vector<std::string>& keys,
                                                   int seconds)
{
    if (::testing::AssertionResult shown = WaitForWindow(title, seconds); !shown)
        return shown;
    std::vector<unsigned long> windows = m_display.WindowsTitled(*m_program, title);
    const unsigned long dialog = windows.empty() ? 0 : windows.back();
    const auto repeat = std::chrono::seconds(2);
    Clock::time_point pressed = Clock::now() - repeat;
    return WaitFor(
        [&](const UiState&) {
            windows = m_display.WindowsTitled(*m_program, title);
            if (std::find(windows.begin(), windows.end(), dialog) == windows.end())
                return true;
            if (Clock::now() - pressed >= repeat)
            {
                m_display.Activate(dialog);
                for (const std::string& key : keys)
                    Key(key);
                pressed = Clock::now();
            }
            return false;
        },
        "the window \"" + title + "\" to close", seconds);
}

::testing::AssertionResult Journey::ChooseWebTemplate()
{
    const int templateList = 12305;
    const std::string dialog = "Save Image As";
    if (::testing::AssertionResult clicked = Click("Create new web page from template", dialog); !clicked)
        return clicked;
    const auto chosen = [&](const UiState& ui) {
        const UiWidget* list = ui.FindId(templateList, dialog);
        return list && !list->value.empty();
    };
    // The dialog offers the template used last. Without one, the list is stepped through from the
    // keyboard, never confirmed with Return: the list drops down no menu that would take it, and
    // Return would press the dialog's default button, Save, opening the file dialog unasked.
    if (WaitFor(chosen, "the template used last", 1))
        return ::testing::AssertionSuccess();
    if (::testing::AssertionResult clicked = ClickId(templateList, dialog); !clicked)
        return clicked;
    return KeyUntil("Down", chosen, "a chosen template");
}

::testing::AssertionResult Journey::SaveWithWebPage(const std::string& path)
{
    const std::string dialog = "Save Image As";
    if (::testing::AssertionResult chosen = ChooseWebTemplate(); !chosen)
        return chosen;
    if (::testing::AssertionResult clicked = Click("Save", dialog); !clicked)
        return clicked;
    if (::testing::AssertionResult taken = ChooseFile(dialog, path); !taken)
        return taken;
    // No title or description for the page: go on without.
    return Click("Yes", "The Oculith");
}

::testing::AssertionResult Journey::ImportPhotos(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        if (::testing::AssertionResult chosen = ChooseMenu("File>Import images..."); !chosen)
            return chosen;
        if (::testing::AssertionResult taken = ChooseFile("Import Images", path); !taken)
            return taken;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Journey::Stitch()
{
    if (::testing::AssertionResult chosen = ChooseMenu("New image>Stitch"); !chosen)
        return chosen;
    return WaitForPicture("ocPanoramaWindow", 60);
}

::testing::AssertionResult Journey::SaveCurrentImage(const std::string& path)
{
    if (::testing::AssertionResult chosen = ChooseMenu("File>Save current image as..."); !chosen)
        return chosen;
    if (::testing::AssertionResult clicked = Click("Save", "Save Image As"); !clicked)
        return clicked;
    if (::testing::AssertionResult taken = ChooseFile("Save Image As", path); !taken)
        return taken;
    return WaitForFile(path);
}

void Journey::Key(const std::string& combination)
{
    m_display.Key(combination);
}

::testing::AssertionResult Journey::KeyUntil(const std::string& combination,
                                            const std::function<bool(const UiState&)>& done, const std::string& what)
{
    for (int attempt = 1;; ++attempt)
    {
        Key(combination);
        ::testing::AssertionResult happened = WaitFor(done, what + " after " + combination, kKeySeconds);
        if (happened || attempt == kKeyAttempts || ProgramEnded())
            return happened;
    }
}

void Journey::TypeText(const std::string& text)
{
    m_display.Type(text);
}

::testing::AssertionResult Journey::WaitForFile(const std::string& path, int seconds)
{
    std::uintmax_t last = 0;
    return WaitFor(
        [&](const UiState&) {
            std::error_code error;
            const std::uintmax_t size = fs::file_size(path, error);
            const bool settled = !error && size > 0 && size == last;
            last = error ? 0 : size;
            return settled;
        },
        "the file " + path, seconds);
}

::testing::AssertionResult Journey::WaitForPicture(const std::string& cls, int seconds)
{
    return WaitFor(
        [&](const UiState& ui) {
            const UiWidget* window = ui.OfClass(cls);
            return window && Grab(window->rect).Spread() > kPictureSpread;
        },
        "a picture in the " + cls, seconds);
}

std::vector<std::string> Journey::ToolkitComplaints() const
{
    std::vector<std::string> complaints;
    std::istringstream errors(m_program ? m_program->Errors() : std::string());
    std::string line;
    while (std::getline(errors, line))
        if (line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos)
            complaints.push_back(line);
    return complaints;
}

std::vector<std::string> Journey::BrowserCalls() const
{
    std::vector<std::string> calls;
    std::ifstream in(m_root + "/browser-calls.txt");
    std::string line;
    while (std::getline(in, line))
        calls.push_back(line);
    return calls;
}

double Journey::ProcessorSeconds() const
{
    std::ifstream in("/proc/" + std::to_string(m_program ? m_program->Pid() : 0) + "/stat");
    std::string line;
    if (!m_program || !std::getline(in, line) || line.rfind(')') == std::string::npos)
        return -1;
    // After the command's name in parentheses: the state is field 3, user and system time 14 and 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::vector<std::string> field(11);
    for (std::string& f : field)
        fields >> f;
    double user = 0, system = 0;
    if (!(fields >> user >> system))
        return -1;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Journey::ProcessorSecondsAtRest(int seconds)
{
    const std::string held = m_probe + ".held";
    std::ofstream{held};
    const double before = ProcessorSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = ProcessorSeconds();
    fs::remove(held);
    return before < 0 || after < 0 ? -1 : after - before;
}

std::string Journey::Screenshot(const std::string& name)
{
    const std::string folder = std::string(OC_BINARY_DIR) + "/Testing/journeys";
    fs::create_directories(folder);
    const std::string path = folder + "/" + TestName() + "-" + name + ".ppm";
    m_display.Screenshot(path);
    return path;
}

octest::ScreenPixels Journey::Grab(const octest::WindowRect& rect)
{
    return m_display.Grab(rect);
}

std::vector<octest::WindowRect> Journey::ProgramWindows()
{
    std::vector<octest::WindowRect> rects;
    if (m_program)
        for (const unsigned long window : m_display.WindowsTitled(*m_program, ""))
            rects.push_back(m_display.Geometry(window));
    return rects;
}
}  // namespace journey
