/*
 * Checks the stack of progress levels in the application object and the one dialog that displays
 * it. ShowProgress pushes a level, UpdateProgress changes the top one and HideProgress pops it, so
 * the tests pair the calls; the dialog itself stays after the last pop until an idle pass or a
 * different run replaces it. Time comes from a fake clock that moves only when a test advances it,
 * which makes the throttling, the cancel display and the bell repeatable. Where gauge and text are
 * not enough, a recording dialog put in through the factory notes each update it is sent. All
 * state sits in the global app and is reset around each test.
 */
#include "support/octest.h"

#include "dialogs/ocProgress.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"

#include <climits>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cstdio>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Milliseconds since the epoch, the unit that wxDateTime takes from a wxLongLong.
long long g_nowMs = 0;

wxDateTime FakeNow()
{
    return wxDateTime(wxLongLong(g_nowMs));
}

// Records what the stack asks of its dialog, on top of the real dialog's behaviour.
class RecordingProgress : public ocProgress
{
public:
    using ocProgress::ocProgress;
    // Notes the call before passing it on, so the dialog still behaves as the real one. A null
    // text is stored as "<null>" to tell it from an empty one.
    bool Update(int value, const wchar_t* text) override
    {
        updates.push_back({value, text ? wxString(text) : wxString("<null>")});
        return ocProgress::Update(value, text);
    }
    using ocProgress::Update;
    std::vector<std::pair<int, wxString>> updates;
};

// The stack creates its dialog in ShowProgress, so a test has to set this factory before its first
// level.
ocProgress* MakeRecordingProgress(int range, wxWindow* parent, bool hasCancel)
{
    return new RecordingProgress(range, parent, hasCancel);
}

// The progress stack on a fake clock, starting 1000 s into the epoch.
class ProgressStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nowMs = 1000000;
        ocApp::SetProgressClock(&FakeNow);
        // Fixed values, independent of the settings file. With 100 steps a gauge position reads as
        // a percentage, and an update passes once 500 ms have gone by.
        app->m_progressSteps = 100;
        app->m_updateInterval = 500;
        app->m_silent = false;
        app->m_soundEnabled = false;
        app->m_soundDelay = 0;
        app->m_widestDialog = 0;
        // A dialog left by an earlier test might be reused, and would then not come from the
        // factory a test has set.
        octest::DiscardProgressDialog();
        NewRun();
    }

    void TearDown() override
    {
        // The idle pass drops open levels, a pending request and the dialog before the clock and
        // the factory are put back.
        app->ProcessIdle();
        ocApp::SetProgressClock(nullptr);
        ocApp::SetProgressDialogFactory(nullptr);
    }

    // What the program's ProcessingComplete does after every run.
    static void NewRun()
    {
        // Without this the bell delay would be measured from the previous run, and the first
        // update of a test could fall within the old interval.
        app->m_runStart = wxDefaultDateTime;
        app->m_previousCall = wxDefaultDateTime;
        app->m_bellOn = app->m_bellClicked = false;
    }

    static void Advance(long long ms) { g_nowMs += ms; }
    static ocProgress* Dialog() { return app->m_progress; }
    // Needs an existing dialog, as does Text; a test calls ShowProgress first.
    static int Gauge() { return Dialog()->m_gauge->GetValue(); }
    static wxString Text() { return Dialog()->m_taskText->GetLabelText(); }
    // Null unless the dialog came from MakeRecordingProgress.
    static RecordingProgress* Recording() { return dynamic_cast<RecordingProgress*>(Dialog()); }
};
}  // namespace

TEST_F(ProgressStackTest, FractionsBecomeGaugePositions)
{
    const struct
    {
        double fraction;
        // The positions match fraction * (steps + 1) cut to a whole number: 0.999 * 101 = 100.9
        // gives 100, and 1.0 gives 101. So the end of the work has a position of its own, one past
        // the last step.
        int position;
    } cases[] = {{0.0, 0}, {0.5, 50}, {0.999, 100}, {1.0, 101}};
    app->ShowProgress(0, L"start");
    for (const auto& c : cases)
    {
        // Without a full interval since the previous call the update would be dropped.
        Advance(500);
        app->UpdateProgress(c.fraction, L"step");
        EXPECT_EQ(app->m_gaugePosition, c.position) << c.fraction;
        EXPECT_EQ(Gauge(), std::min(c.position, 100)) << "one past the range shows a full gauge";
    }
    app->HideProgress();
}

// The settings file may hold any step count: the largest still gives positions in order.
TEST_F(ProgressStackTest, TheLargestStepCountGivesPositionsInOrder)
{
    // One more than this does not fit an int. Half of 2147483648 gives 1073741824, and the full
    // fraction has to stop at INT_MAX instead of wrapping to a negative position.
    app->m_progressSteps = INT_MAX;
    app->ShowProgress(0, L"start");
    for (const auto& [fraction, position] : {std::pair{0.0, 0}, std::pair{0.5, 1073741824}, std::pair{1.0, INT_MAX}})
    {
        Advance(500);
        app->UpdateProgress(fraction, L"step");
        EXPECT_EQ(app->m_gaugePosition, position) << fraction;
    }
    app->HideProgress();
}

TEST_F(ProgressStackTest, WithoutStepsEveryPositionIsZero)
{
    app->m_progressSteps = 0;
    // Even a fraction of 0.7 gives 0 without steps. The dialog still appears for its text, with
    // the gauge hidden.
    app->ShowProgress(0.7, L"no range");
    EXPECT_EQ(app->m_gaugePosition, 0);
    EXPECT_TRUE(Dialog()->IsShown());
    EXPECT_FALSE(Dialog()->m_gauge->IsShown());
    app->HideProgress();
}

TEST_F(ProgressStackTest, InnerLevelUsesTheWholeGaugeAndHidingRestoresTheOuterLevel)
{
    app->ShowProgress(0.1, L"outer", ProgressCancel, "Stitch", wxString());
    Advance(500);
    app->UpdateProgress(0.3, L"outer at 30");
    EXPECT_EQ(Gauge(), 30);

    // Title, cancel option and step list all differ from the outer level's, and the checks below
    // show that none of them takes effect. The level is displayed at once although no time has
    // passed, since the interval holds back updates, not new levels.
    app->ShowProgress(0.0, L"inner", ProgressCannotCancel, "Other", "A\nB");
    EXPECT_EQ(Gauge(), 0) << "a nested level's fraction is not mapped into its parent's range";
    EXPECT_EQ(Text(), "inner");
    Advance(500);
    app->UpdateProgress(0.5, L"inner half");
    EXPECT_EQ(Gauge(), 50);
    EXPECT_EQ(app->m_progressTitle, "Stitch") << "a nested level keeps the outermost title";
    EXPECT_EQ(app->m_cancelOption, ProgressCancel);
    EXPECT_TRUE(Dialog()->m_stepsSizer->IsEmpty());

    app->HideProgress();
    // The outer level kept its last position and text from the update at 0.3, and hiding the inner
    // one brings them back.
    EXPECT_EQ(Gauge(), 30);
    EXPECT_EQ(Text(), "outer at 30");
    app->HideProgress();
    EXPECT_TRUE(app->m_progressStates.IsEmpty());
}

TEST_F(ProgressStackTest, HidingBackToAnEmptyOuterLevelAtZeroKeepsTheDisplay)
{
    // This level has no text and stands at 0, so it has nothing to show when the inner one ends,
    // and the inner display stays.
    app->ShowProgress(0, nullptr);
    app->ShowProgress(0, L"inner");
    Advance(500);
    app->UpdateProgress(0.6, L"inner late");
    app->HideProgress();
    EXPECT_EQ(Text(), "inner late");
    EXPECT_EQ(Gauge(), 60);
    app->HideProgress();
}

TEST_F(ProgressStackTest, UpdatesWithinTheIntervalAreDroppedWhole)
{
    app->ShowProgress(0, L"first");
    Advance(500);
    app->UpdateProgress(0.2, L"passes");
    Advance(100);
    app->UpdateProgress(0.4, L"dropped");
    EXPECT_EQ(Gauge(), 20);
    EXPECT_EQ(Text(), "passes");
    // The level's stored text is unchanged too, so a dropped update cannot turn up later when an
    // inner level is hidden.
    EXPECT_EQ(app->m_progressStates.GetFirst()->GetData()->m_text, "passes");
    // 100 + 399 = 499 ms since the last update that passed, one short of the interval. The next
    // millisecond completes it, which shows that dropped updates do not restart the wait.
    Advance(399);
    app->UpdateProgress(0.4, L"still dropped");
    EXPECT_EQ(Text(), "passes");
    Advance(1);
    app->UpdateProgress(0.4, nullptr);
    EXPECT_EQ(Gauge(), 40);
    EXPECT_EQ(Text(), "passes") << "a null text keeps the text";
    app->HideProgress();
}

TEST_F(ProgressStackTest, WithoutTextTheDialogIsTouchedOnlyWhenThePositionMoves)
{
    ocApp::SetProgressDialogFactory(&MakeRecordingProgress);
    app->ShowProgress(0, L"start");
    RecordingProgress* dialog = Recording();
    ASSERT_NE(dialog, nullptr);
    const size_t before = dialog->updates.size();
    Advance(500);
    // 0.001 * 101 cut to a whole number is 0, so the position has not moved.
    app->UpdateProgress(0.001, nullptr);  // still position 0
    // Only the progress check's own update reaches the dialog.
    ASSERT_EQ(dialog->updates.size(), before + 1);
    Advance(500);
    app->UpdateProgress(0.25, nullptr);
    // The position moved to 25, so the dialog is called, with a null text that leaves the
    // displayed one alone.
    EXPECT_EQ(dialog->updates.back(), std::make_pair(25, wxString("<null>")));
    app->HideProgress();
}

TEST_F(ProgressStackTest, CancelButtonReachesProgressAndTheGaugeCyclesWhileWindingDown)
{
    ocApp::SetProgressDialogFactory(&MakeRecordingProgress);
    app->ShowProgress(0, L"working", ProgressCancel, "Stitch", wxString());
    ASSERT_TRUE(Dialog()->m_cancelButton->IsShown());

    // The click waits in the queue until an update lets the event loop run.
    wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
    click.SetEventObject(Dialog()->m_cancelButton);
    Dialog()->m_cancelButton->GetEventHandler()->AddPendingEvent(click);
    // Tries a few updates because the click is handled only when one of them runs the event loop,
    // and stops as soon as the request is seen. The bound keeps a lost click from looping for
    // good.
    for (int i = 1; i <= 3 && app->Progress() == ProgressCannotCancel; ++i)
    {
        Advance(500);
        app->UpdateProgress(0.1 * i, L"working");
    }
    ASSERT_EQ(app->Progress(), ProgressCancel);
    EXPECT_TRUE(Dialog()->IsShown()) << "Cancel must not close the dialog";
    // The request resets the gauge, which from now on shows waiting time instead of the fraction.
    EXPECT_EQ(app->m_gaugePosition, 0);

    const long long requestSecond = g_nowMs / 1000;
    // Puts the clock 2 whole seconds and 300 ms after the second of the request. The gauge then
    // shows 2, and 3 after another second; the fraction 0.9 and the caller's text are ignored.
    g_nowMs = (requestSecond + 2) * 1000 + 300;
    app->UpdateProgress(0.9, L"ignored while cancelling");
    EXPECT_EQ(Recording()->updates.back(), std::make_pair(2, wxString("Cancelling Stitch")));
    Advance(1000);
    app->UpdateProgress(0.9, nullptr);
    EXPECT_EQ(app->m_gaugePosition, 3);

    app->HideProgress();
    EXPECT_EQ(app->Progress(), ProgressCancel) << "only ResetProgress and idle clear a request";
    app->ResetProgress();
    EXPECT_EQ(app->Progress(), ProgressCannotCancel);
}

// The start-up runs one operation after another before the event loop first goes idle: a Cancel
// pressed in one (the update check) must not stop the next (the project named on the command
// line). The operation that was cancelled still reads the request after its own levels end.
TEST_F(ProgressStackTest, ACancelEndsWithItsRunEvenBeforeTheNextIdle)
{
    // Presses the button of whichever dialog is current and updates until the request arrives. It
    // needs an open level.
    auto press = [] {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(Dialog()->m_cancelButton);
        Dialog()->m_cancelButton->GetEventHandler()->AddPendingEvent(click);
        // The click waits in the queue until a moving gauge lets the event loop run.
        for (int i = 1; i <= 3 && app->Progress() == ProgressCannotCancel; ++i)
        {
            Advance(500);
            app->UpdateProgress(0.1 * i, nullptr);
        }
    };
    // Runs both kinds of request, with and without an inner level, followed by a run that is
    // either different or has the same title and option. The alike case is the hard one, since an
    // identical dialog is normally reused.
    for (const ProgressOption option : {ProgressInterrupt, ProgressCancel})
        for (const bool nested : {false, true})
            for (const bool same : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "option " << option << (nested ? ", nested" : "")
                                                << (same ? ", the next run alike" : ""));
                app->ShowProgress(0, L"checking", option, "the check", wxString());
                if (nested)
                    app->ShowProgress(0, L"inner", ProgressCannotCancel, wxString(), wxString());
                press();
                ASSERT_EQ(app->Progress(), option);
                if (nested)
                    app->HideProgress();
                app->HideProgress();
                EXPECT_EQ(app->Progress(), option) << "the cancelled operation reads it after its levels";
                // The dialog outlives its levels, so its address can be compared with the one the
                // next run shows.
                const ocProgress* cancelled = Dialog();

                // No idle pass has happened since the cancel, so this outermost level itself has
                // to drop the old request and the old dialog.
                app->ShowProgress(0, L"reading", same ? option : ProgressCannotCancel,
                                  same ? "the check" : "reading", wxString());
                EXPECT_EQ(app->Progress(), ProgressCannotCancel);
                EXPECT_NE(Dialog(), cancelled) << "a dialog whose Cancel was pressed is used again";
                Advance(500);
                app->UpdateProgress(0.5, L"still reading");
                EXPECT_EQ(app->Progress(), ProgressCannotCancel);
                if (same)
                {
                    press();
                    EXPECT_EQ(app->Progress(), option) << "the next run's own Cancel";
                }
                app->HideProgress();
                // Clears the second request and deletes the dialogs before the next combination
                // starts.
                app->ProcessIdle();
            }
}

TEST_F(ProgressStackTest, InterruptAndCancelWithoutButton)
{
    app->ShowProgress(0, L"busy", ProgressInterrupt, "Align", wxString());
    // The request takes the kind that the outermost level allows, here an interrupt, and the
    // dialog's wording follows it.
    app->CancelProgress();
    EXPECT_EQ(app->Progress(), ProgressInterrupt);
    Advance(500);
    app->UpdateProgress(0.5, nullptr);
    EXPECT_EQ(Text(), "Interrupting Align");
    app->HideProgress();
    app->ProcessIdle();

    app->ShowProgress(0, L"cannot stop", ProgressCannotCancel, "Save", wxString());
    EXPECT_FALSE(Dialog()->m_cancelButton->IsShown());
    // The level allows no cancelling, so the call leaves the state unchanged.
    app->CancelProgress();
    EXPECT_EQ(app->Progress(), ProgressCannotCancel);
    // Esc presses the hidden Cancel button, but the operation cannot be cancelled.
    wxCommandEvent esc(wxEVT_BUTTON, wxID_CANCEL);
    Dialog()->GetEventHandler()->ProcessEvent(esc);
    Advance(500);
    app->UpdateProgress(0.5, L"on");
    EXPECT_EQ(app->Progress(), ProgressCannotCancel);
    app->HideProgress();
}

TEST_F(ProgressStackTest, SilentProgressNeverShowsTheDialog)
{
    app->SilentProgress(true);
    app->ShowProgress(0, L"quiet", ProgressCancel, "Quiet", wxString());
    ASSERT_NE(Dialog(), nullptr);
    // The dialog object exists, so the other calls work as usual, but it is not shown and
    // Progressing reports false.
    EXPECT_FALSE(Dialog()->IsShown());
    EXPECT_FALSE(app->Progressing());
    Advance(500);
    app->UpdateProgress(0.5, L"still quiet");
    EXPECT_FALSE(Dialog()->IsShown());
    app->HideProgress();
    app->SilentProgress(false);
}

TEST_F(ProgressStackTest, OtherWindowsAreDisabledWhileTheDialogShows)
{
    wxFrame* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxFrame* locked = new wxFrame(nullptr, wxID_ANY, "already disabled");
    main->Show();
    locked->Show();
    // Disabled before the progress starts, so it must stay disabled afterwards: only windows that
    // the progress locked may be enabled again.
    locked->Disable();

    app->ShowProgress(0, L"modal-ish");
    EXPECT_TRUE(app->Progressing());
    EXPECT_FALSE(main->IsEnabled());
    app->ShowProgress(0, L"nested");
    app->HideProgress();
    EXPECT_FALSE(main->IsEnabled()) << "still running the outer level";
    app->HideProgress();
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_FALSE(locked->IsEnabled());

    // Reusing the dialog left on screen locks the windows again.
    app->ShowProgress(0, L"modal-ish");
    // The dialog was not deleted in between, so the locking cannot depend on a new one being
    // created.
    EXPECT_FALSE(main->IsEnabled());
    app->HideProgress();
    EXPECT_TRUE(main->IsEnabled());

    main->Destroy();
    locked->Destroy();
}

TEST_F(ProgressStackTest, ASecondRunReusesAnIdenticalDialogAndReplacesAnyOther)
{
    app->ShowProgress(0, L"one", ProgressCancel, "Render", "Warp\nBlend");
    // Ticks a step so that the reused dialog has something left over from the first run.
    app->StartProgressStep("Warp");
    app->HideProgress();
    ocProgress* first = Dialog();

    app->ShowProgress(0, L"two", ProgressCancel, "Render", "Warp\nBlend");
    EXPECT_EQ(Dialog(), first);
    // Each step takes two items, its mark and its name, so two steps make 4. A reused dialog that
    // appended the list again would have 8.
    EXPECT_EQ(Dialog()->m_stepsSizer->GetItemCount(), 4u);
    app->HideProgress();

    // A different step list is enough for a new dialog; the old one waits in the list of pending
    // deletions.
    app->ShowProgress(0, L"three", ProgressCancel, "Render", "Warp");
    EXPECT_TRUE(wxPendingDelete.Member(first));
    EXPECT_EQ(Dialog()->m_stepsSizer->GetItemCount(), 2u);
    app->HideProgress();
}

TEST_F(ProgressStackTest, NarrowerDialogsTakeTheWidestWidth)
{
    app->ShowProgress(0, L"a rather long line of text that makes this progress dialog much wider "
                         L"than the gauge alone would need");
    const int wide = Dialog()->GetSize().x;
    app->HideProgress();
    // Deletes the wide dialog, so the width can only come from the value kept in the application
    // object.
    app->ProcessIdle();
    app->ShowProgress(0, L"short", ProgressCancel, "Other", wxString());
    EXPECT_EQ(Dialog()->GetSize().x, wide);
    EXPECT_EQ(app->m_widestDialog, wide);
    app->HideProgress();
}

TEST_F(ProgressStackTest, StepsTickAndResetByName)
{
    ocApp::SetProgressDialogFactory(&MakeRecordingProgress);
    app->ShowProgress(0, L"steps", ProgressCannotCancel, "T", "Align\n\nBlend\n");
    // "Align", an empty name and "Blend": a final line end adds nothing.
    EXPECT_EQ(Dialog()->m_stepsSizer->GetItemCount(), 6u);
    const wxBitmap checked = Dialog()->GetBitmapResource("icons/checked.xpm");
    // Step n has its mark at item 2 * n. The marks are compared by their pixels, 13 * 13 points of
    // three bytes, so both bitmaps must be at least that large.
    auto ticked = [&](size_t step) {
        wxWindow* mark = Dialog()->m_stepsSizer->GetItem(2 * step)->GetWindow();
        const wxImage shown = static_cast<wxStaticBitmap*>(mark)->GetBitmap().ConvertToImage();
        const wxImage tick = checked.ConvertToImage();
        return std::equal(shown.GetData(), shown.GetData() + 13 * 13 * 3, tick.GetData());
    };
    app->StartProgressStep("Blend");
    app->CompleteProgressStep("Align");
    EXPECT_TRUE(ticked(0));
    EXPECT_FALSE(ticked(1));
    EXPECT_TRUE(ticked(2));
    app->ResetProgressStep("Blend");
    // An unknown name changes nothing and raises no error.
    app->StartProgressStep("Missing");
    EXPECT_FALSE(ticked(2));
    // Each progress call has to leave the nesting count as it found it; a count left above zero
    // would keep idle passes from delivering events.
    EXPECT_EQ(app->m_progressNesting, 0);
    app->HideProgress();
}

TEST_F(ProgressStackTest, BellComesOnOnceTheRunPassesTheDelayUnlessClickedOrSilent)
{
    app->m_soundEnabled = true;
    app->m_soundDelay = 30;
    app->ShowProgress(0, L"long work");
    // 29.5 seconds fall short of the 30-second delay. The next half second reaches it exactly, and
    // that is enough.
    Advance(29500);
    app->UpdateProgress(0.5, nullptr);
    EXPECT_FALSE(app->m_bellOn);
    Advance(500);
    app->UpdateProgress(0.6, nullptr);
    EXPECT_TRUE(app->m_bellOn);
    EXPECT_TRUE(Dialog()->GetAnnunciator());
    app->HideProgress();
    app->ProcessIdle();

    NewRun();
    app->ShowProgress(0, L"clicked");
    wxCommandEvent bell(wxEVT_BUTTON, ocProgress::ID_BELL);
    Dialog()->GetEventHandler()->ProcessEvent(bell);
    // The second press undoes the first, so the bell is off by the user's choice. The run then
    // lasts 31 seconds, past the delay, and the bell must still stay off.
    Dialog()->GetEventHandler()->ProcessEvent(bell);
    Advance(1000);
    app->UpdateProgress(0.1, nullptr);
    EXPECT_TRUE(app->m_bellClicked);
    Advance(30000);
    app->UpdateProgress(0.2, nullptr);
    EXPECT_FALSE(app->m_bellOn) << "the user's choice wins";
    app->HideProgress();
    app->ProcessIdle();

    NewRun();
    app->SilentProgress(true);
    app->ShowProgress(0, L"silent");
    // Past the delay as well, but a silent run does not ring.
    Advance(31000);
    app->UpdateProgress(0.5, nullptr);
    EXPECT_FALSE(app->m_bellOn);
    app->HideProgress();
    app->SilentProgress(false);
}

TEST_F(ProgressStackTest, WithoutADialogTheOtherCallsDoNothing)
{
    // No level has been opened and SetUp discarded an older dialog, so the calls below meet an
    // empty stack. None of them may create a dialog.
    ASSERT_EQ(Dialog(), nullptr);
    app->UpdateProgress(0.5, L"x");
    app->HideProgress();
    app->CheckProgress();
    app->StartProgressStep("x");
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(app->Progressing());
    EXPECT_EQ(app->m_progressNesting, 0);
}

TEST_F(ProgressStackTest, PaintFlagReturnsThePreviousValue)
{
    EXPECT_TRUE(app->EnablePaintInProgress(false, nullptr));
    EXPECT_FALSE(app->EnablePaintInProgress(false, nullptr));
    EXPECT_FALSE(app->EnablePaintInProgress(true, nullptr));
    // Also leaves painting enabled for the tests that follow.
    EXPECT_TRUE(app->EnablePaintInProgress(true, nullptr));
}

namespace
{
// Each level pushed is a progress line in the runtime trace: "1" for the outermost, "2" for a
// nested one, with the level's text (never read as a format) as the message.
int TraceProgressLevels()
{
    // The application's temporary folder, built from TMPDIR, which has to be set.
    const std::string folder = std::string(getenv("TMPDIR")) + "/oculith-" + std::to_string(getuid());
    mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/octrace.txt";
    // Has to exist before Cor_TraceStart, which reads it. The trace is then added to the same
    // file, so this line is also the first one expected below.
    octest::WriteFile(path, "1000 40 100\n");
    Cor_TraceStart();
    app->ShowProgress(0, L"Stitching");
    // The text holds printf conversions and has to reach the trace unchanged; used as a format it
    // would read arguments that do not exist.
    app->ShowProgress(0.5, L"Reading 100%d %s");
    app->ShowProgress(0, nullptr);
    for (int level = 0; level < 3; ++level)
        app->HideProgress();
    Cor_Trace(1, "not traced");
    const std::string text = octest::ReadFile(path);
    // Removed at once, so that a later process with the same TMPDIR does not find the control
    // line.
    unlink(path.c_str());
    // The match has to cover the whole file, so an extra line such as "not traced" fails it. Only
    // date and time may vary, and a level without text gives a line without brackets.
    const std::regex expected(R"(1000 40 100\n\[==== Start trace at [-0-9]+ [:0-9]+ ====\]\n)"
                              R"(1\. 6\.1 \[Stitching\]\n2\. 6\.2 \[Reading 100%d %s\]\n3\. 6\.2\n)");
    if (std::regex_match(text, expected))
        return 0;
    // Shows the trace that was actually written, since the caller sees nothing but the exit
    // status.
    std::fprintf(stderr, "%s", text.c_str());
    return 1;
}
}  // namespace

// The trace reads its control lines once per process: the scenario runs in a fresh one.
TEST_F(ProgressStackTest, EveryLevelIsAProgressLineInTheTrace)
{
    // The block runs in a child process whose status is the result. The empty pattern accepts
    // whatever error output there is, and _exit flushes nothing, so the streams are flushed by
    // hand.
    EXPECT_EXIT(
        {
            const int result = TraceProgressLevels();
            std::fflush(nullptr);
            _exit(result);
        },
        ::testing::ExitedWithCode(0), "");
}
