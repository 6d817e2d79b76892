// The application-wide event filter: the program's events after memory ran out, the hotkeys and
// the zoom events of the modifier keys, the capture and trace keys, characters for keys that
// gave none, and tracked text fields committed by Return or by leaving them.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "frame/ocFrame.h"
#include "startup/ocApplication.h"

#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Trace.h"
#include "services/ocEvent.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <functional>
#include <vector>

namespace
{
wxKeyEvent Key(wxEventType type, int code, bool control = false, bool shift = false, bool alt = false)
{
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.m_controlDown = control;
    key.m_shiftDown = shift;
    key.m_altDown = alt;
    return key;
}

// Sends a key to the frame the way the toolkit does; true when something handled it.
bool Send(ocFrame* frame, wxKeyEvent key)
{
    key.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(key);
}

// The types of the events waiting for the main frame.
std::vector<wxEventType> Queued()
{
    std::vector<wxEventType> types;
    for (wxList::compatibility_iterator node = app->m_frameEvents.GetFirst(); node; node = node->GetNext())
        types.push_back(static_cast<wxEvent*>(node->GetData())->GetEventType());
    return types;
}

class Filter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app->m_frameEvents.Clear();
        ocApplication::vkDrag = 'D';
        ocApplication::vkZoomIn = 'Z';
        ocApplication::vkZoomOut = 'A';
    }
    void TearDown() override { app->m_frameEvents.Clear(); }

    octest::MainFrame m_frame;
};

TEST(Hotkeys, ComeFromTheLettersAfterTheTabOfTheMouseModeLabels)
{
    struct Case
    {
        const char* drag;
        const char* zoom;
        int dragKey, zoomIn, zoomOut;
    } cases[] = {
        {"&Drag mode\td", "&Zoom mode\tz,a", 'D', 'Z', 'A'},
        {"&Ziehmodus\tg", "&Zoommodus\tz, ,a", 'G', 'Z', 'A'},
        {"&Drag mode", "&Zoom mode\tza", -1, 'Z', -1},
        {"&Drag mode\t\n", "&Zoom mode\t\n", -1, -1, -1},
        {"&Drag mode\t", "&Zoom mode\tz ,\n", -1, 'Z', -1},
        {"&Drag mode\tD", "&Zoom mode\t+ -", 'D', '+', '-'},
    };
    for (const Case& c : cases)
    {
        int dragKey = 0, zoomIn = 0, zoomOut = 0;
        ocApplication::HotkeysFromLabels(wxString::FromUTF8(c.drag), wxString::FromUTF8(c.zoom), &dragKey, &zoomIn,
                                         &zoomOut);
        EXPECT_EQ(dragKey, c.dragKey) << c.drag;
        EXPECT_EQ(zoomIn, c.zoomIn) << c.zoom;
        EXPECT_EQ(zoomOut, c.zoomOut) << c.zoom;
    }
}

TEST(Hotkeys, EnglishGivesDragZoomInAndZoomOut)
{
    ocApplication::vkDrag = ocApplication::vkZoomIn = ocApplication::vkZoomOut = 0;
    octest::Application().SetPanZoomHotkeys();
    EXPECT_EQ(ocApplication::vkDrag, 'D');
    EXPECT_EQ(ocApplication::vkZoomIn, 'Z');
    EXPECT_EQ(ocApplication::vkZoomOut, 'A');
}

TEST_F(Filter, ProgramEventsStopOnceMemoryHasRunOutWhileOtherEventsStillFlow)
{
    int own = 0, toolkit = 0;
    wxEvtHandler handler;
    handler.Bind(ocEVT_OC_APPROVE, [&](ocEvent&) { ++own; });
    handler.Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++toolkit; });

    app->m_outOfMemory = true;
    ocEvent approve(ocEVT_OC_APPROVE);
    wxCommandEvent click(wxEVT_MENU, wxID_OK);
    EXPECT_FALSE(handler.ProcessEvent(approve));
    handler.ProcessEvent(click);
    // Queued program events die at delivery too.
    app->PostEventToFrame(ocEvent(ocEVT_OC_APPROVE));
    int delivered = 0;
    m_frame->Bind(ocEVT_OC_APPROVE, [&](ocEvent&) { ++delivered; });
    wxTheApp->ProcessIdle();
    app->m_outOfMemory = false;

    EXPECT_EQ(own, 0);
    EXPECT_EQ(toolkit, 1);
    EXPECT_EQ(delivered, 0);

    handler.ProcessEvent(approve);
    EXPECT_EQ(own, 1);
}

TEST_F(Filter, HeldHotkeysFollowTheirKeysEvenWhenTwoShareALetter)
{
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'D'));
    EXPECT_TRUE(ocApplication::fDrag);
    Send(m_frame.get(), Key(wxEVT_KEY_UP, 'D'));
    EXPECT_FALSE(ocApplication::fDrag);

    ocApplication::vkZoomOut = 'Z';
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'Z'));
    EXPECT_TRUE(ocApplication::fZoomIn);
    EXPECT_TRUE(ocApplication::fZoomOut);
    Send(m_frame.get(), Key(wxEVT_KEY_UP, 'Z'));
    EXPECT_FALSE(ocApplication::fZoomIn);
    EXPECT_FALSE(ocApplication::fZoomOut);
}

TEST_F(Filter, ShiftWithCtrlAsksForTheLargestZoomAndOneZoomEventWaitsAtMost)
{
    // Keys still go on to the windows.
    int reached = 0;
    m_frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++reached; });
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_SHIFT, false, true));
    EXPECT_EQ(Queued(), std::vector<wxEventType>{ocEVT_OC_ZOOM_NORMAL});
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_CONTROL, true, true));
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_CONTROL, true, true));
    EXPECT_EQ(Queued(), std::vector<wxEventType>{ocEVT_OC_ZOOM_MAXIMUM});
    EXPECT_EQ(reached, 3);

    // With Alt as well, or once either key is up, the zoom is normal again.
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_ALT, true, true, true));
    EXPECT_EQ(Queued(), std::vector<wxEventType>{ocEVT_OC_ZOOM_NORMAL});
    Send(m_frame.get(), Key(wxEVT_KEY_UP, WXK_ALT, true, true));
    EXPECT_EQ(Queued(), std::vector<wxEventType>{ocEVT_OC_ZOOM_MAXIMUM});
    Send(m_frame.get(), Key(wxEVT_KEY_UP, WXK_SHIFT, true));
    EXPECT_EQ(Queued(), std::vector<wxEventType>{ocEVT_OC_ZOOM_NORMAL});

    // Other keys leave the queue alone, and without a main frame nothing is queued.
    app->m_frameEvents.Clear();
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'Q', true, true));
    EXPECT_TRUE(Queued().empty());
    app->m_mainFrame = nullptr;
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_CONTROL, true, true));
    app->m_mainFrame = m_frame.get();
    EXPECT_TRUE(Queued().empty());
}

TEST_F(Filter, CtrlF7ArmsTheCaptureOnceAndNeverReachesAWindow)
{
    ocApplication& application = octest::Application();
    int reached = 0;
    m_frame->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++reached; });
    m_frame->Bind(wxEVT_KEY_UP, [&](wxKeyEvent&) { ++reached; });

    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_F7, true, true, true)));
    EXPECT_TRUE(application.m_CaptureTimer.IsRunning());
    EXPECT_EQ(application.m_CaptureTimer.GetInterval(), 10000);
    EXPECT_TRUE(application.m_CaptureOption);
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_UP, WXK_F7, true)));
    application.m_CaptureTimer.Stop();

    // While a capture is under way the key starts nothing, but is still swallowed.
    application.m_CaptureBusy = true;
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_F7, true)));
    EXPECT_FALSE(application.m_CaptureTimer.IsRunning());
    application.m_CaptureBusy = false;

    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_F7, true)));
    EXPECT_EQ(application.m_CaptureTimer.GetInterval(), 1);
    EXPECT_FALSE(application.m_CaptureOption);
    application.m_CaptureTimer.Stop();
    EXPECT_EQ(reached, 0);

    // Without Ctrl, F7 is an ordinary key.
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_F7));
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(application.m_CaptureTimer.IsRunning());
}

TEST_F(Filter, CtrlBackslashSwitchesTraceKeysThatEnableCategoriesUntilItEndsTheTrace)
{
    octest::WriteFile(std::string(app->m_tempFolder.fn_str()) + "octrace.txt", "1000 0 100000 keys\n");
    Cor_TraceStart();
    Cor_Trace(0, "start");

    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, '\\', true)));
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_UP, '\\', true)));
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, '3', true)));
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'B', true)));
    EXPECT_EQ(aiTraceMask[0], (1 << 3) | (1 << 11));

    // A second Ctrl+\ ends the trace.
    EXPECT_TRUE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, '\\', true)));
    EXPECT_EQ(aiTraceMask[0], 0);

    // A key without Ctrl leaves the trace keys; Ctrl+digit is then an ordinary key again.
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, '\\', true));
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'Q'));
    EXPECT_FALSE(Send(m_frame.get(), Key(wxEVT_KEY_DOWN, '4', true)));
    EXPECT_EQ(aiTraceMask[0], 0);
}

TEST_F(Filter, AKeyThatGaveNoCharacterGivesOneWhenReleased)
{
    int characters = 0;
    std::vector<int> codes;
    auto count = [&](wxKeyEvent& key) {
        ++characters;
        codes.push_back(key.GetKeyCode());
        key.Skip();
    };
    wxTheApp->Bind(wxEVT_CHAR, count);

    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, WXK_HOME));
    Send(m_frame.get(), Key(wxEVT_KEY_UP, WXK_HOME));
    EXPECT_EQ(characters, 1);
    EXPECT_EQ(codes, std::vector<int>{WXK_HOME});

    // A key whose character came gets no second one.
    Send(m_frame.get(), Key(wxEVT_KEY_DOWN, 'K'));
    wxKeyEvent character = Key(wxEVT_CHAR, 'k');
    Send(m_frame.get(), character);
    Send(m_frame.get(), Key(wxEVT_KEY_UP, 'K'));
    EXPECT_EQ(characters, 2);
    wxTheApp->Unbind(wxEVT_CHAR, count);
}

TEST_F(Filter, ReturnAndLeavingAChangedFieldCommitItOnce)
{
    ocTextCtrl* field = new ocTextCtrl(m_frame.get(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxTE_PROCESS_ENTER);
    std::vector<wxString> committed;
    field->Bind(wxEVT_TEXT_ENTER, [&](wxCommandEvent& enter) { committed.push_back(enter.GetString()); });

    field->ChangeValue("12");
    ASSERT_TRUE(field->IsModified());
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(committed, std::vector<wxString>{"12"});
    EXPECT_FALSE(field->IsModified());

    // An unchanged field commits nothing when left.
    field->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(committed.size(), 1u);

    field->ChangeValue("34");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    enter.SetString("34");
    // Answered, so that the toolkit presses no default button after it.
    EXPECT_TRUE(field->GetEventHandler()->ProcessEvent(enter));
    EXPECT_EQ(committed, (std::vector<wxString>{"12", "34"}));
    EXPECT_FALSE(field->IsModified());
}
}  // namespace

// A click made the moment a window comes up by itself, or the keyboard given back to the program's
// window as a dialog of the toolkit's closes, may still wait at the window system when the window
// would take the input for its own: the user counts as at work until the program has read it, and
// once it is handled and a moment passes, no longer.
TEST(UserAtWork, WhileTheUsersInputWaitsAtTheWindowSystemUnreadAndAMomentAfterItIsHandled)
{
    ::Display* user = XOpenDisplay(nullptr);
    ASSERT_TRUE(user);
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(user, &event, &error, &major, &minor)) << "no XTest on the display";
    auto* window = new wxFrame(nullptr, wxID_ANY, "clicked", wxPoint(40, 40), wxSize(300, 200));
    window->Show();
    // Shown, painted, and the pointer over it long enough for the user to be at rest.
    const auto settle = [] {
        const wxLongLong end = wxGetLocalTimeMillis() + 1500;
        while (wxGetLocalTimeMillis() < end)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(20);
        }
    };
    const wxRect area = window->GetScreenRect();
    XTestFakeMotionEvent(user, -1, area.x + area.width / 2, area.y + area.height / 2, CurrentTime);
    XSync(user, False);
    settle();
    ASSERT_TRUE(window->IsShownOnScreen());
    const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(window->GetHandle()));

    struct Case
    {
        const char* input;
        std::function<void()> make;
    } cases[] = {
        {"a click",
         [&] {
             XTestFakeButtonEvent(user, 1, True, CurrentTime);
             XTestFakeButtonEvent(user, 1, False, CurrentTime);
         }},
        {"the keyboard given to the window", [&] { XSetInputFocus(user, xid, RevertToParent, CurrentTime); }},
    };
    for (const Case& c : cases)
    {
        // The keyboard elsewhere, so that giving it is news to the window.
        XSetInputFocus(user, None, RevertToNone, CurrentTime);
        XSync(user, False);
        settle();
        ASSERT_FALSE(ocApplication::UserAtWork()) << "at work before " << c.input;
        c.make();
        XSync(user, False);
        // The program has read nothing since.
        EXPECT_TRUE(ocApplication::UserAtWork()) << c.input << " the program has not read yet goes unnoticed";
        settle();
        EXPECT_FALSE(ocApplication::UserAtWork()) << "still at work well after " << c.input << " was handled";
    }
    window->Destroy();
    octest::Idle();
    XCloseDisplay(user);
}
