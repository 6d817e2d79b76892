// Journeys: the built program, run as a user runs it, driven only through the X display.
//
// Each test derives from `Journey`, which gives it a fresh profile (HOME, XDG folders, TMPDIR), a
// stub browser that records what it is asked to open, and the program's window probe. Typical use:
//
//     TEST_F(Journey, Something)
//     {
//         SeedReturningUser(true);                        // past licence and language questions
//         Answer("ocTip", "OK");                          // tips that pop up on their own
//         ASSERT_TRUE(StartProgram());
//         ASSERT_TRUE(WaitForWindow("The Oculith - "));   // a top-level window, by title prefix
//         ASSERT_TRUE(Click("Import..."));                // a widget or tool, by label, once enabled
//         ASSERT_TRUE(ClickUntil("Next >", "", [](const UiState& ui) { return ...; }, "step 2"));
//         ASSERT_TRUE(ChooseFile("Import Images", "/some/file.jpg"));  // the toolkit's file dialog
//         ASSERT_TRUE(ChooseMenu("Tools>Options"));       // menus through the keyboard
//         ASSERT_TRUE(WaitForWindow("Options"));          // and the window gets the keyboard
//         TypeText("some text");
//         Key("ctrl+s");
//         ASSERT_TRUE(WaitForFile(Home() + "/x.jpg"));
//         ASSERT_TRUE(WaitForPicture("ocPanoramaWindow"));  // pixels on the screen, not flat
//         EXPECT_EQ(BrowserCalls().size(), 1u);
//     }
//
// Widgets are found through the program's window probe (app/startup/ocUiProbe.h); UiState reads
// it, for conditions of one's own in WaitFor. A click waits until its widget is enabled, not
// behind a modal dialog, still for a moment and uncovered on the screen. Every wait has a limit
// and fails with a description; a failed test leaves a screenshot and the last probe file under
// <build>/Testing/journeys/. Waits watch the program too: when it ends, the wait fails at once
// with its exit status and error output.
#pragma once

#include "support/app/octest_program.h"
#include "ui_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace journey
{
class Journey : public ::testing::Test
{
protected:
    static constexpr int kWaitSeconds = 30;

    void SetUp() override;
    void TearDown() override;

    // The private folder of this test, and the HOME inside it.
    const std::string& Root() const { return m_root; }
    std::string Home() const { return m_root + "/home"; }

    // The settings the program finds when it starts (wxFileConfig text).
    void SeedSettings(const std::string& text);
    // A user who has accepted the licence and chosen English; `wizard` picks the interface a new
    // project opens in.
    void SeedReturningUser(bool wizard);

    ::testing::AssertionResult StartProgram(const std::vector<std::string>& arguments = {});
    // Starts the program without waiting for it to come up, to watch its start-up.
    ::testing::AssertionResult LaunchProgram(const std::vector<std::string>& arguments = {});
    // From now on StartProgram runs the program at `path`, a copy installed elsewhere, say, instead
    // of the build's.
    void RunProgramAt(const std::string& path) { m_programPath = path; }
    // Waits for the program to end by itself (after File > Exit, say); its exit status, -1 when
    // it did not end in time or was killed by a signal.
    int WaitForExit(int seconds = kWaitSeconds);
    // Ends the program at once, as a crash or `kill -9` does: nothing of it runs on the way out.
    void Kill();
    // The running program, no longer driven: it runs on beside the copy the next StartProgram
    // starts, until what this returns goes.
    std::unique_ptr<octest::Program> SetAside();

    // From now on every wait answers a modal dialog of class `cls` (as "ocTip") that comes to the
    // top by clicking its button `button`, as a user dismisses the tips that pop up on their own.
    void Answer(const std::string& cls, const std::string& button);

    // What the program shows now.
    UiState Ui() const;
    ::testing::AssertionResult WaitFor(const std::function<bool(const UiState&)>& condition, const std::string& what,
                                       int seconds = kWaitSeconds);
    // Waits for a top-level window titled beginning with `title`, then gives it the keyboard.
    ::testing::AssertionResult WaitForWindow(const std::string& title, int seconds = kWaitSeconds);
    // Waits for a widget (inside the window titled `within`, when given) whose label holds `part`,
    // such as a line of a message box.
    ::testing::AssertionResult WaitForText(const std::string& part, const std::string& within = {},
                                           int seconds = kWaitSeconds);
    // Puts the top-level window titled beginning with `title` above the others and gives it the
    // keyboard, as a window manager does when the user clicks into it (the test's display has
    // none).
    ::testing::AssertionResult Raise(const std::string& title);
    ::testing::AssertionResult WaitForWindowGone(const std::string& title, int seconds = kWaitSeconds);
    // Waits until a widget labelled `label` (inside the window titled `within`, when given) is
    // shown and enabled, then clicks its centre.
    ::testing::AssertionResult Click(const std::string& label, const std::string& within = {},
                                     int seconds = kWaitSeconds);
    // Clicks the widget labelled `label` until `done` holds: a click that a dialog popping up at
    // that moment swallowed is made again once the dialog was answered.
    ::testing::AssertionResult ClickUntil(const std::string& label, const std::string& within,
                                          const std::function<bool(const UiState&)>& done, const std::string& what,
                                          int seconds = kWaitSeconds);
    // Clicks the middle of the first window of class `cls` until `done` holds.
    ::testing::AssertionResult ClickWindowUntil(const std::string& cls, const std::function<bool(const UiState&)>& done,
                                                const std::string& what);
    // Clicks the `nth` (from 0) thumbnail of an image of type `type` ("imported", "stitched"), with
    // `modifier` ("shift", "ctrl") held when given, until it is selected.
    ::testing::AssertionResult SelectThumbnail(const std::string& type, int nth, const std::string& modifier = {});
    // Double-clicks the `nth` thumbnail of an image of type `type` until `done` holds: the image
    // shown in the lower pane, say.
    ::testing::AssertionResult ShowThumbnail(const std::string& type, int nth,
                                             const std::function<bool(const UiState&)>& done, const std::string& what);
    // The same for a widget without a label, by its window id.
    ::testing::AssertionResult ClickId(int id, const std::string& within = {}, int seconds = kWaitSeconds);
    // Clicks the widget with window id `id` until `done` holds, as ClickUntil does.
    ::testing::AssertionResult ClickIdUntil(int id, const std::function<bool(const UiState&)>& done,
                                            const std::string& what);
    void ClickAt(const octest::WindowRect& rect);
    // When the test last clicked (answers to standing dialogs aside), on the clock the file
    // system stamps files with: what the program wrote in answer is never older.
    std::filesystem::file_time_type LastClick() const { return m_lastClick; }
    // Waits until the menu item at `path` ("File>Import images...") is enabled, then opens its
    // menu and activates it from the keyboard.
    ::testing::AssertionResult ChooseMenu(const std::string& path, int seconds = kWaitSeconds);
    // Whether the toolkit's file dialog titled `title` is shown.
    bool FileChooserShown(const std::string& title);
    // Waits for the toolkit's file dialog titled `title`, types `path` into its location field and
    // confirms until the dialog closes (the field takes Return only once it has looked the path up).
    ::testing::AssertionResult ChooseFile(const std::string& title, const std::string& path,
                                          int seconds = kWaitSeconds);
    // In the open "Save Image As" dialog: a template chosen for the new web page.
    ::testing::AssertionResult ChooseWebTemplate();
    // In the open "Save Image As" dialog: a new web page from a template, the image saved as `path`
    // and the question about the page's missing title answered with Yes.
    ::testing::AssertionResult SaveWithWebPage(const std::string& path);
    // Waits for a toolkit dialog titled beginning with `title` and presses `keys` in it, again
    // every few seconds, until it closes: for dialogs that fill in their lists after they show.
    ::testing::AssertionResult KeysUntilClosed(const std::string& title, const std::vector<std::string>& keys,
                                               int seconds = kWaitSeconds);
    // Imports each file through File > Import images... and its file dialog.
    ::testing::AssertionResult ImportPhotos(const std::vector<std::string>& paths);
    // In the classic interface with photographs imported: New image > Stitch, until the panorama
    // shows.
    ::testing::AssertionResult Stitch();
    // The current image saved as `path` through File > Save current image as...
    ::testing::AssertionResult SaveCurrentImage(const std::string& path);
    void Key(const std::string& combination);
    // Presses `combination` until `done` holds: a key that went nowhere (the window it was meant
    // for had not the keyboard yet on a busy machine) is pressed again after a while.
    ::testing::AssertionResult KeyUntil(const std::string& combination, const std::function<bool(const UiState&)>& done,
                                        const std::string& what);
    void TypeText(const std::string& text);

    // Waits until `path` exists with a size that stays put for a moment.
    ::testing::AssertionResult WaitForFile(const std::string& path, int seconds = kWaitSeconds);
    // The lines of the program's error output so far in which the toolkit warns about a widget of
    // the program: one sized below its minimum, say. Messages about the machine (no session bus,
    // no settings daemon) are not the program's and are left out.
    std::vector<std::string> ToolkitComplaints() const;
    // The argument lists the stub browser was started with, oldest first.
    std::vector<std::string> BrowserCalls() const;
    // The processor time the running program has used so far, in seconds; -1 when it cannot be read.
    double ProcessorSeconds() const;
    // The processor time the running program uses in `seconds` left alone, with its probe held
    // meanwhile, as a user runs it without one; -1 when it cannot be read.
    double ProcessorSecondsAtRest(int seconds);
    // Waits until the first window of class `cls` shows a picture on the screen: its pixels are
    // not one flat colour.
    ::testing::AssertionResult WaitForPicture(const std::string& cls, int seconds = kWaitSeconds);
    // The titles of the program's windows in the window manager's stacking order, bottom first;
    // empty without a window manager.
    std::vector<std::string> StackedTitles();
    octest::WindowRect ScreenRect() { return m_display.Screen(); }
    // The X window of the program's main window; 0 when none is shown in time.
    unsigned long MainWindow();
    // The program's main window as the window manager has it (its own area, without the manager's
    // frame); empty when it is not shown.
    octest::WindowRect MainWindowRect();
    // Asks the window manager for another size of the main window, as a user dragging its corner,
    // and waits until the window has come to rest at the size the manager gave it.
    ::testing::AssertionResult ResizeMainWindow(int width, int height);
    // Waits until the main window's size and what the probe tells of it have kept still a moment;
    // `when` tells the wait in a failure.
    ::testing::AssertionResult MainWindowAtRest(const std::string& when);
    // Double-clicks the middle of a screen rectangle.
    void DoubleClickAt(const octest::WindowRect& rect);
    // Clicks a screen point.
    void ClickPoint(int x, int y);
    // Drags with the left button from one screen point to another.
    void DragFrom(int fromX, int fromY, int toX, int toY);
    // Turns the mouse wheel over a screen point, `notches` down (negative: up).
    void Wheel(int x, int y, int notches);
    // Saves the screen under <build>/Testing/journeys/; the file's path.
    std::string Screenshot(const std::string& name);
    octest::ScreenPixels Grab(const octest::WindowRect& rect);
    // The viewable top-level windows of the running program, as the screen shows them.
    std::vector<octest::WindowRect> ProgramWindows();

private:
    // The running program's stacks, where gdb is at hand, written to `path` after a failure.
    void WriteStacks(const std::string& path) const;
    // A widget about to be clicked: it counts once it has kept its place for a moment and
    // nothing covers it on the screen.
    struct Target
    {
        octest::WindowRect rect;
        std::chrono::steady_clock::time_point since;
    };
    bool Settled(const UiState& ui, const UiWidget* widget, Target* target);
    // A click sent and what became of its press. The first press the program counts after the
    // click is the click's own, as nothing else clicks before that is read: it either reached the
    // widget aimed at or went elsewhere.
    class Aim
    {
    public:
        Aim() = default;
        Aim(const UiState& ui, const UiWidget& widget, int answered);
        bool Sent() const { return m_presses >= 0; }
        // Whether the press reached the widget, once the program counted it in `now`.
        bool Reached(const UiState& now);
        // Whether it went nowhere or elsewhere, for long enough that it is not on its way.
        bool Lost(const UiState& now);
        // Whether a dialog was answered since the click.
        bool AnsweredSince(int answered) const { return answered != m_answered; }
        // Whether a modal dialog that opened since the click takes the input now.
        bool ModalSince(const UiState& now) const { return now.topModalSerial > m_modal; }
        std::chrono::steady_clock::duration Age() const { return std::chrono::steady_clock::now() - m_at; }

    private:
        UiState m_ui;
        size_t m_widget = 0;
        int m_presses = -1;
        int m_answered = -1;
        int m_modal = 0;
        bool m_heard = false, m_reached = false;
        std::chrono::steady_clock::time_point m_at;
    };
    ::testing::AssertionResult ClickFound(const std::function<const UiWidget*(const UiState&)>& find,
                                          const std::string& what, int seconds);
    // Clicks what `find` finds until `done` holds; once more only after a dialog was answered or
    // when the program never got the press, and with `repeatUnheeded` (for clicks that may come
    // again harmlessly) also when the program got it but showed nothing for a while.
    ::testing::AssertionResult ClickFoundUntil(const std::function<const UiWidget*(const UiState&)>& find,
                                               const std::function<bool(const UiState&)>& done,
                                               const std::function<void(const octest::WindowRect&)>& click,
                                               const std::string& what, int seconds,
                                               bool repeatUnheeded = false);
    // Clicks the button that answers the dialog on top, when one of the standing answers fits it.
    void AnswerDialogOnTop(const UiState& ui);
    ::testing::AssertionResult ProgramEnded() const;
    // One walk through the menus to `path`; fails when no menu opened.
    ::testing::AssertionResult TryMenu(const std::string& path, int seconds);
    // Escapes from the menus while `opened` holds; a failure for the caller's message.
    ::testing::AssertionResult CloseMenus(const std::function<bool(const UiState&)>& opened);
    void WriteStubBrowser();
    // The toolkit's file dialog titled `title`; 0 when none is shown.
    unsigned long FileChooser(const std::string& title);

    std::string m_root;
    std::string m_programPath;
    octest::Display m_display;
    std::unique_ptr<octest::Program> m_program;
    std::string m_probe;  // the file the program's probe keeps
    int m_started = 0;  // programs started so far
    std::vector<std::pair<std::string, std::string>> m_answers;
    Target m_answerTarget;
    int m_answered = 0;  // dialogs answered so far
    // When the last answer was given, and its dialog (its modal loop's place in the count).
    std::chrono::steady_clock::time_point m_answeredAt;
    int m_answeredModal = 0;
    std::filesystem::file_time_type m_lastClick;
};
}  // namespace journey
