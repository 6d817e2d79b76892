/*
 * Tests the stage timers and the window that displays them. Time comes from a counter in
 * milliseconds that the tests advance by hand, so totals are exact and nothing has to wait. The
 * timer tests use an object of their own, while the window tests use the global pTiming, whose
 * clock and totals the fixture sets up and clears again. One test also presses real keys on the X
 * server, because the Reset button asks for held keys. Window rows and timer stages are numbered
 * differently, so a field's row is not its stage.
 */
#include "support/octest.h"

#include "dialogs/ocTextCtrl.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocTiming.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The fake time in milliseconds, shared by all tests here; the timers report seconds.
long long g_ms = 0;

long long FakeClock()
{
    return g_ms;
}

class StageTimersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A start above zero makes a total that wrongly includes the clock's absolute reading
        // stand out.
        g_ms = 50000;
        m_timers.SetClock(&FakeClock);
    }
    ocStageTimers m_timers;
};

std::string Report(ocStageTimers& timers, const wchar_t* title)
{
    FILE* file = tmpfile();
    EXPECT_GE(timers.PrintResults(file, title), 0);
    // C requires a repositioning between writing a stream and reading it back; this one also
    // returns to the start.
    rewind(file);
    std::string text;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}
}  // namespace

TEST_F(StageTimersTest, NestedStartsAccumulateTheWholeIntervalInPieces)
{
    m_timers.Start(3);
    g_ms += 1000;
    m_timers.Start(3);
    g_ms += 500;
    // The inner Stop already counts from the outer Start, 1000 + 500 ms. The outer Stop adds only
    // the 250 ms since then, so no time is counted twice.
    m_timers.Stop(3);
    EXPECT_DOUBLE_EQ(m_timers.Time(3), 1.5);
    g_ms += 250;
    m_timers.Stop(3);
    EXPECT_DOUBLE_EQ(m_timers.Time(3), 1.75);
    g_ms += 1000;
    m_timers.Stop(3);
    EXPECT_DOUBLE_EQ(m_timers.Time(3), 1.75) << "depth is back at 0";
}

TEST_F(StageTimersTest, UnmatchedAndOutOfRangeCallsChangeNothing)
{
    // Stage 5 exists but was not started; 42 and -1 lie outside the range. None of these calls may
    // write anywhere, and reading stage 42 gives 0.
    m_timers.Stop(5);
    m_timers.Start(42);
    m_timers.Stop(-1);
    m_timers.Start(-1);
    g_ms += 1000;
    m_timers.Stop(42);
    for (int stage = 0; stage < ocStageTimers::StageCount; ++stage)
        EXPECT_EQ(m_timers.Time(stage), 0.0) << stage;
    EXPECT_EQ(m_timers.Time(42), 0.0);
}

TEST_F(StageTimersTest, ResetKeepsRunningStagesRunning)
{
    m_timers.Start(7);
    g_ms += 2000;
    m_timers.DoTimingReset();
    g_ms += 3000;
    m_timers.Stop(7);
    // Start was at 50 s, the reset at 52 s and the Stop at 55 s. The total is 5 s, not 3, because
    // a reset clears totals but leaves the starting time of a running stage.
    EXPECT_DOUBLE_EQ(m_timers.Time(7), 5.0) << "since its Start: there was no Stop before";
    m_timers.Start(7);
    g_ms += 1000;
    m_timers.Stop(7);
    m_timers.DoTimingReset();
    EXPECT_EQ(m_timers.Time(7), 0.0);
}

TEST_F(StageTimersTest, WizardRestIsNeverNegative)
{
    const struct
    {
        long long wizard, read, write;
        double rest;
    } cases[] = {{10000, 4000, 7000, 0.0}, {10000, 4000, 1000, 5.0}};
    // The rest is the wizard's time less reading and writing: 10 - 4 - 7 would be -1 and is raised
    // to 0, while 10 - 4 - 1 gives 5.
    for (const auto& c : cases)
    {
        // New timers for each case, since totals would otherwise add up from one case to the next.
        ocStageTimers timers;
        timers.SetClock(&FakeClock);
        const std::pair<int, long long> spans[] = {{0, c.wizard}, {3, c.read}, {21, c.write}};
        for (const auto& [stage, ms] : spans)
        {
            timers.Start(stage);
            g_ms += ms;
            timers.Stop(stage);
        }
        timers.ComputeWizardRest();
        EXPECT_DOUBLE_EQ(timers.Time(1), c.rest);
    }
}

TEST_F(StageTimersTest, ReportListsEveryStageAndOnlyTheUsedTimers)
{
    const std::pair<int, long long> spans[] = {{0, 12000}, {3, 2000}, {21, 1000}, {9, 250}, {24, 1500}};
    for (const auto& [stage, ms] : spans)
    {
        m_timers.Start(stage);
        g_ms += ms;
        m_timers.Stop(stage);
    }
    const std::string text = Report(m_timers, L"Run é");
    // rfind with position 0 tests whether the text begins this way. The rest, 12 - (2 + 1) = 9, is
    // right although the test did not ask for it to be computed.
    EXPECT_EQ(text.rfind("\nRun é\t12.00\nRun é -(Read + Write)\t9.00\nStitch\t0.00\nRead\t2.00\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\nAlign stage 2\t0.25\n"), std::string::npos);
    EXPECT_NE(text.find("\nRefine falloff correction\t0.00\nResize\t0.00\nThumbnail\t0.00\n"),
              std::string::npos);
    // Stage 24 is printed as "Timer 2". Such spare timers appear only when used, whereas named
    // stages such as "Stitch" are listed even at 0.00.
    EXPECT_NE(text.find("\nWrite\t1.00\nTimer 2\t1.50\n\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Timer 0"), std::string::npos);
}

namespace
{
class TimingWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_ms = 0;
        // pTiming is shared by the whole program, so the clock is replaced and old totals are
        // cleared before the window is created.
        pTiming->SetClock(&FakeClock);
        pTiming->DoTimingReset();
        m_frame = new wxFrame(nullptr, wxID_ANY, "main");
        m_window = new ocTiming(m_frame);
        m_window->Create(m_frame, ocTiming::ID_TIMING, "Timing", wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW |
                             wxTAB_TRAVERSAL);
    }

    void TearDown() override
    {
        // A test that destroyed the frame itself has set the pointer to null. The window is a
        // child of the frame and goes with it.
        if (m_frame)
            m_frame->Destroy();
        // Destroy only queues a top-level window for deletion; idle processing carries it out,
        // here before the timers are put back.
        app->ProcessIdle();
        pTiming->DoTimingReset();
        pTiming->SetClock(nullptr);
    }

    wxString Field(int row)
    {
        // The fields' ids follow one another by row, not by stage; StageOfRow gives the stage.
        return static_cast<wxTextCtrl*>(m_window->FindWindow(ocTiming::ID_FIRST_FIELD + row))
            ->GetValue();
    }

    void Time(int stage, long long ms)
    {
        pTiming->Start(stage);
        g_ms += ms;
        pTiming->Stop(stage);
    }

    wxFrame* m_frame = nullptr;
    ocTiming* m_window = nullptr;
};
}  // namespace

TEST_F(TimingWindowTest, FilledOnlyOnceShownThenRefreshedByEveryStop)
{
    // The window has registered itself with the timers; the fixture does not do it.
    EXPECT_EQ(pTiming->GetWindow(), m_window);
    EXPECT_EQ(m_window->m_wizardLabel->GetLabel(), "Wizard - (Read + Write )");
    Time(3, 1500);
    // The transfer reports success even though it fills nothing yet.
    EXPECT_TRUE(m_window->TransferDataToWindow(true));
    EXPECT_TRUE(Field(3).empty()) << "nothing is filled before the window was first shown";

    m_window->Show();
    EXPECT_TRUE(m_window->IsInitialised());
    EXPECT_EQ(Field(3), "1.5");
    Time(0, 12345678);
    // Fields show four significant digits: 12345.678 s becomes 1.235e+04. Less the 1.5 s of
    // reading, 12344.178 s becomes 1.234e+04.
    EXPECT_EQ(Field(0), "1.235e+04");
    EXPECT_EQ(Field(1), "1.234e+04") << "the wizard less reading and writing";
    Time(21, 250);
    // Stage 21 stands in row 18, because some stages have no row.
    EXPECT_EQ(Field(18), "0.25");
    // Row 9 shows stage 9 ("Align"): stage 8 has no row.
    EXPECT_EQ(ocTiming::StageOfRow(8), 9);
}

TEST_F(TimingWindowTest, OkHidesWithoutRoundingTheTotals)
{
    m_window->Show();
    Time(12, 1234567);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    m_window->GetEventHandler()->ProcessEvent(ok);
    EXPECT_FALSE(m_window->IsShown());
    // The field shows 1234.567 s rounded to four digits. Closing with OK must not carry that text
    // back into the total.
    EXPECT_DOUBLE_EQ(pTiming->Time(12), 1234.567);
}

TEST_F(TimingWindowTest, ResetButtonClearsTotalsAndTheFields)
{
    m_window->Show();
    Time(5, 2000);
    wxCommandEvent reset(wxEVT_BUTTON, ocTiming::ID_RESET);
    m_window->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(pTiming->Time(5), 0.0);
    EXPECT_EQ(Field(5), "0");
}

TEST_F(TimingWindowTest, TimersOutliveTheWindowThatDiesWithTheMainFrame)
{
    m_window->Show();
    pTiming->Start(2);
    m_frame->Destroy();
    // Keeps TearDown from destroying the frame a second time.
    m_frame = nullptr;
    app->ProcessIdle();
    // The dying window has to take itself out of the timers, or the Stop below would refresh a
    // window that no longer exists.
    EXPECT_EQ(pTiming->GetWindow(), nullptr);
    g_ms += 4000;
    pTiming->Stop(2);
    EXPECT_DOUBLE_EQ(pTiming->Time(2), 4.0);
}

namespace
{
// Holds keys down on the X server through its test extension, as fingers on the keyboard would;
// the libraries are opened at run time, so the tests need no X development files.
class HeldKeys
{
public:
    // X key symbols of the keys that the toolkit names WXK_MENU and WXK_ALT.
    enum : unsigned long
    {
        Menu = 0xff67,
        AltLeft = 0xffe9,
    };

    explicit HeldKeys(const std::vector<unsigned long>& keysyms)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        // If a library, a function or the display is missing, no key is pressed and Count() stays
        // 0, which the test checks.
        if (!m_x11 || !m_xtst)
            return;
        m_open = reinterpret_cast<OpenFn>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseFn>(dlsym(m_x11, "XCloseDisplay"));
        m_sync = reinterpret_cast<SyncFn>(dlsym(m_x11, "XSync"));
        m_keycode = reinterpret_cast<KeycodeFn>(dlsym(m_x11, "XKeysymToKeycode"));
        m_fake = reinterpret_cast<FakeFn>(dlsym(m_xtst, "XTestFakeKeyEvent"));
        // The display is opened last, after all functions are known to be there. A non-null
        // m_display therefore tells the destructor that it can call them.
        if (!m_open || !m_close || !m_sync || !m_keycode || !m_fake || !(m_display = m_open(nullptr)))
            return;
        // XKeysymToKeycode returns 0 for a symbol that the keyboard lacks. Such a key is skipped,
        // so Count() falls short of the number asked for.
        for (unsigned long keysym : keysyms)
            if (const unsigned char code = m_keycode(m_display, keysym))
            {
                m_fake(m_display, code, 1, 0);
                m_held.push_back(code);
            }
        // Waits until the server has processed the presses, so the keys are down when the
        // constructor returns.
        m_sync(m_display, 0);
    }

    ~HeldKeys()
    {
        if (m_display)
        {
            // The server would go on treating the keys as held after the connection closes, so
            // they are released and synchronised first.
            for (unsigned char code : m_held)
                m_fake(m_display, code, 0, 0);
            m_sync(m_display, 0);
            m_close(m_display);
        }
        // The libraries may go only after the last call through their function pointers.
        if (m_xtst)
            dlclose(m_xtst);
        if (m_x11)
            dlclose(m_x11);
    }

    size_t Count() const { return m_held.size(); }

private:
    // Hand-written signatures with void* for the display, as the X headers are not included.
    typedef void* (*OpenFn)(const char*);
    typedef int (*CloseFn)(void*);
    typedef int (*SyncFn)(void*, int);
    typedef unsigned char (*KeycodeFn)(void*, unsigned long);
    typedef int (*FakeFn)(void*, unsigned int, int, unsigned long);

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    SyncFn m_sync = nullptr;
    KeycodeFn m_keycode = nullptr;
    FakeFn m_fake = nullptr;
    void* m_display = nullptr;
    std::vector<unsigned char> m_held;
};

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}
}  // namespace

// Reset writes the memory usage report only while both Menu and Alt are held down.
TEST_F(TimingWindowTest, ResetWithMenuAndAltHeldWritesTheMemoryReport)
{
    const std::string report = std::string(Cor_UserTempFolder().fn_str()) + "ocmemusage.txt";
    m_window->Show();
    const auto pressReset = [this] {
        wxCommandEvent reset(wxEVT_BUTTON, ocTiming::ID_RESET);
        m_window->GetEventHandler()->ProcessEvent(reset);
    };
    const std::vector<std::vector<unsigned long>> withoutReport = {
        {}, {HeldKeys::Menu}, {HeldKeys::AltLeft}};
    for (const std::vector<unsigned long>& keys : withoutReport)
    {
        // Removes any earlier report, so that the check below speaks only of this press.
        unlink(report.c_str());
        // The keys stay down until the end of this round, when the destructor releases them.
        HeldKeys held(keys);
        ASSERT_EQ(held.Count(), keys.size()) << "the X server cannot press the keys";
        pressReset();
        EXPECT_FALSE(Exists(report)) << keys.size() << " key(s) held";
    }
    {
        HeldKeys held({HeldKeys::Menu, HeldKeys::AltLeft});
        ASSERT_EQ(held.Count(), 2u) << "the X server cannot press the keys";
        Time(4, 1000);
        pressReset();
    }
    // The report does not replace the reset: the total is cleared as well.
    EXPECT_EQ(pTiming->Time(4), 0.0);
    EXPECT_NE(octest::ReadFile(report).find("\nMax free "), std::string::npos) << "the full report";
}

// The fields are tracked text controls; the help ids of the two windows reach the base.
TEST_F(TimingWindowTest, FieldsAreTrackedAndTheHelpTopicIsTheWindows)
{
    m_window->Show();
    for (int row = 0; row < ocTiming::RowCount; ++row)
    {
        ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(m_window->FindWindow(ocTiming::ID_FIRST_FIELD + row));
        ASSERT_NE(field, nullptr) << row;
        EXPECT_TRUE(field->HasFlag(wxTE_READONLY));
        EXPECT_FALSE(field->IsModified()) << "a refresh is no edit";
    }
    EXPECT_EQ(m_window->m_helpId, 36u);
    EXPECT_EQ(ocTiming().m_helpId, 36u);
}

// Every row of the window is labelled in words, in a language whose catalogue has the row's text
// and in one that lacks it: a catalogue key that keeps "Fine tune" apart from the command of that
// name is never what the user reads.
TEST_F(TimingWindowTest, EveryRowIsLabelledInWordsWhateverTheCatalogueHolds)
{
    const struct
    {
        const char* language;
        std::initializer_list<std::pair<std::string, std::string>> catalogue;
        const char* fineTune;  // the label of the fine tuning row
    } cases[] = {
        {"English", {}, "Fine tune"},
        {"German", {{"timer~Fine tune", "Feinabstimmung"}, {"Warp", "Verzerren"}}, "Feinabstimmung"},
        {"German without the row", {{"Warp", "Verzerren"}}, "Fine tune"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        // An empty catalogue stands for English, where no translation is installed.
        if (c.catalogue.size())
            octest::SwitchToGerman(c.catalogue);
        // A second window is needed for each case, because the labels take their language when the
        // window is created.
        ocTiming window(m_frame);
        window.Create(m_frame, ocTiming::ID_TIMING, "Timing", wxDefaultPosition, wxDefaultSize, 0);
        std::vector<wxString> labels;
        // The rows lie in the window's scrolled body.
        for (wxWindow* child : window.GetChildren())
            for (wxWindow* row : child->GetChildren())
                if (wxStaticText* label = dynamic_cast<wxStaticText*>(row))
                    labels.push_back(label->GetLabel());
        // The translation is removed before the assertions, since a failing ASSERT would leave it
        // in place for later tests.
        wxTranslations::Set(nullptr);
        // Creating the second window made it the registered one; the fixture's window is put back
        // before this one is destroyed.
        pTiming->SetWindow(m_window);
        ASSERT_EQ(labels.size(), static_cast<size_t>(ocTiming::RowCount));
        for (const wxString& label : labels)
        {
            EXPECT_FALSE(label.empty());
            // A catalogue without the row's entry gives the key back unchanged, so "timer~Fine
            // tune" would show up here by its tilde.
            EXPECT_EQ(label.Find('~'), wxNOT_FOUND) << label;
        }
        EXPECT_EQ(labels[10], c.fineTune);
        EXPECT_EQ(ocTiming::StageOfRow(10), 11) << "the fine tuning stage";
    }
}
