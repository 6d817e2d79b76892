// Floating panes float in frames of their own, are moved by their title bars with the drop hint
// showing, dock back where they are dropped, and report resizing and closing.
#include "dock_fixture.h"

#include "frame/docking/wxDockHint.h"
#include "frame/docking/wxFloatingPane.h"
#include "frame/ocOnScreen.h"

using namespace docktest;

namespace
{
// Gives each test one main frame with a centre pane and a right-hand pane that is already floating
// when the constructor returns. Tests act on it through `Frame()` and `MoveByTitle()`, then read
// the outcome from the pane's record in `f`.
struct FloatScene
{
    // `extra` is added to the default state and the floating bit. `best` is the size given to the
    // pane's window, from which the floating frame takes its client size.
    explicit FloatScene(unsigned int extra = 0, const wxSize& best = wxSize(150, 120))
    {
        wxPaneInfo centre;
        centre.CenterPane();
        content = f.Add(centre);
        wxPaneInfo info = Place(wxPaneInfo::DockRight, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneFloating | extra);
        info.caption = wxS("Floating pane");
        info.float_pos = wxPoint(800, 300);
        pane = f.Add(info, best);
        f.manager.Update();
        // `Update()` makes the frame, but the window system shows it later. The null check must
        // come first, because the condition may run while there is no frame.
        Pump([this] { return Frame() && Frame()->IsShownOnScreen(); });
        Pump();
    }
    // Looked up afresh on each call, since docking, closing and later layouts can remove or
    // replace the frame. It gives null while the pane has none, so tests assert on it before using
    // it.
    wxFloatingPane* Frame() { return dynamic_cast<wxFloatingPane*>(f.Pane(pane).frame); }

    // Drags the floating frame by its title bar to put the pointer at `to` (screen), checking
    // `whileHeld` before the release.
    void MoveByTitle(const wxPoint& to, const std::function<void()>& whileHeld = nullptr)
    {
        Pointer pointer;
        // The position is the frame's outer corner, so 40 pixels across and 6 down is a point on
        // the title bar, not in the pane.
        const wxPoint from = Frame()->GetPosition() + wxPoint(40, 6);
        pointer.MoveTo(from);
        pointer.Press();
        // Multiplying before dividing makes the last step land exactly on `to`. For a distance of
        // 100 the first step is 12 and the eighth 100, whereas dividing first would stop at 96.
        for (int i = 1; i <= 8; ++i)
            pointer.MoveTo(from + (to - from) * i / 8);
        // Runs after the last move with the button still down. That is the time to look at the
        // hint, which is gone again after the release.
        if (whileHeld)
            whileHeld();
        pointer.Release();
    }

    DockFrame f;
    wxPanel* content;
    wxPanel* pane;
};
}  // namespace

TEST(DockFloat, MovingByTheTitleShowsTheHintAndDropsAtTheLeftEdge)
{
    FloatScene s;
    ASSERT_TRUE(s.Frame());
    // Kept only to compare addresses at the end. The frame is destroyed once the pane docks, so
    // this pointer must not be followed after that.
    wxWindow* oldFrame = s.Frame();
    bool hinted = false;
    // The pointer decides where the pane lands, not the frame's corner. Two pixels from the left
    // edge lies in the band that docks on that side.
    s.MoveByTitle(s.f.ToScreen(wxPoint(2, 300)), [&] {
        hinted = s.f.manager.GetLastHint().width > 0 && s.f.manager.GetHintWindow()->IsShown();
    });
    EXPECT_TRUE(hinted);
    EXPECT_FALSE(s.f.Pane(s.pane).state & wxPaneInfo::PaneFloating);
    EXPECT_EQ(s.f.Pane(s.pane).direction, wxPaneInfo::DockLeft);
    EXPECT_EQ(s.pane->GetParent(), s.f.frame);
    EXPECT_TRUE(s.f.manager.GetLastHint().IsEmpty());
    // The whole move, with its many pointer steps, counts as a single change of the perspective.
    EXPECT_EQ(s.f.perspectives, 1);
    // wxWidgets puts off deleting a top level window until the event loop is idle, so the old
    // frame leaves the list only after pumping.
    Pump();
    EXPECT_TRUE(wxTopLevelWindows.Find(oldFrame) == nullptr);
}

TEST(DockFloat, ReleasedElsewhereItStaysAndRemembersWhere)
{
    FloatScene s;
    // This point is in the middle of the centre pane, where a drop is refused, so the pane has
    // nowhere to dock.
    s.MoveByTitle(s.f.ToScreen(wxPoint(300, 300)));
    EXPECT_TRUE(s.f.Pane(s.pane).state & wxPaneInfo::PaneFloating);
    ASSERT_TRUE(s.Frame());
    EXPECT_EQ(s.f.Pane(s.pane).float_pos, s.Frame()->GetPosition());
    // Without this the test would also pass if the drag had never moved the frame.
    EXPECT_NE(s.f.Pane(s.pane).float_pos, wxPoint(800, 300));
    EXPECT_EQ(s.f.perspectives, 1);
}

TEST(DockFloat, ControlHeldKeepsItFloatingWithoutHint)
{
    FloatScene s;
    wxUIActionSimulator keys;
    keys.KeyDown(WXK_CONTROL);
    // Simulated keys arrive asynchronously. The drag must not begin before the toolkit reports the
    // key as down, or its first moves would count as an ordinary drag.
    Pump([] { return wxGetKeyState(WXK_CONTROL); });
    bool hinted = false;
    s.MoveByTitle(s.f.ToScreen(wxPoint(2, 300)), [&] { hinted = s.f.manager.GetLastHint().width > 0; });
    // Released before anything is checked, so that a failed expectation cannot leave the key held
    // for the tests that follow.
    keys.KeyUp(WXK_CONTROL);
    Pump([] { return !wxGetKeyState(WXK_CONTROL); });
    EXPECT_FALSE(hinted);
    EXPECT_TRUE(s.f.Pane(s.pane).state & wxPaneInfo::PaneFloating);
    // The record keeps the starting place although the same drag to the left edge docks the pane
    // when the key is up.
    EXPECT_EQ(s.f.Pane(s.pane).float_pos, wxPoint(800, 300));
    EXPECT_EQ(s.f.perspectives, 0);
}

TEST(DockFloat, ResizingStoresTheSizeAndNeverHints)
{
    FloatScene s;
    ASSERT_TRUE(s.Frame());
    // The stored size is that of the client area, so the test sets the client size and not the
    // outer one, which would include the decorations.
    s.Frame()->SetClientSize(230, 170);
    Pump([&] { return s.f.Pane(s.pane).float_size == wxSize(230, 170); });
    // The result of the wait is not checked, so this reports the size actually stored if the wait
    // ran out.
    EXPECT_EQ(s.f.Pane(s.pane).float_size, wxSize(230, 170));
    EXPECT_TRUE(s.f.manager.GetLastHint().IsEmpty());
    EXPECT_EQ(s.f.perspectives, 0);
}

TEST(DockFloat, ClosingAnOrdinaryPaneAsksItsWindowWhichMayDockItself)
{
    FloatScene s;
    wxWindow* oldFrame = s.Frame();
    std::vector<std::string> order;
    // `e.pane` points at the manager's own record, so changing the state here decides what the
    // layout after the event does with the pane. The exclusive or clears the floating bit, because
    // the scene starts with it set.
    s.pane->Bind(wxEVT_AUI_CLOSE, [&](wxFrameManagerEvent& e) {
        // As the wizard bar does: the close button turns it back into a docked pane.
        e.pane->state ^= wxPaneInfo::PaneFloating;
        // A pane closed by its caption button already carries this bit when its window is asked.
        // Clearing it makes sure the docked pane is shown.
        e.pane->state &= ~static_cast<unsigned int>(wxPaneInfo::PaneHidden);
        order.push_back("close");
    });
    s.f.frame->Bind(wxEVT_AUI_PERSPECTIVE, [&](wxFrameManagerEvent& e) {
        order.push_back("perspective");
        // Skipping lets the event go on to handlers bound earlier, instead of ending here.
        e.Skip();
    });
    oldFrame->Close();
    Pump();
    EXPECT_EQ(order, (std::vector<std::string>{"close", "perspective"}));
    EXPECT_FALSE(s.f.Pane(s.pane).state & wxPaneInfo::PaneFloating);
    EXPECT_EQ(s.pane->GetParent(), s.f.frame);
    // The side given when the pane was added outlives the time it floated, so it docks there
    // again.
    EXPECT_EQ(s.f.Pane(s.pane).direction, wxPaneInfo::DockRight);
    EXPECT_TRUE(wxTopLevelWindows.Find(oldFrame) == nullptr);
}

TEST(DockFloat, ClosingAFloatingToolbarHidesItInANewFrame)
{
    // The toolbar bit alone makes the difference from the test above: a toolbar is hidden without
    // its window being asked.
    FloatScene s(wxPaneInfo::PaneToolbar);
    int closes = 0;
    s.pane->Bind(wxEVT_AUI_CLOSE, [&](wxFrameManagerEvent&) { ++closes; });
    wxWindow* oldFrame = s.Frame();
    oldFrame->Close();
    Pump();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(s.f.perspectives, 1);
    EXPECT_TRUE(s.f.Pane(s.pane).state & wxPaneInfo::PaneHidden);
    EXPECT_TRUE(s.f.Pane(s.pane).state & wxPaneInfo::PaneFloating);
    // The pane stays both floating and hidden, so the layout makes a frame for it again but does
    // not show it.
    ASSERT_TRUE(s.Frame());
    EXPECT_NE(s.Frame(), oldFrame);
    EXPECT_FALSE(s.Frame()->IsShown());
    EXPECT_TRUE(wxTopLevelWindows.Find(oldFrame) == nullptr);

    // Shown again, it comes back at its floating place.
    s.f.Pane(s.pane).state &= ~static_cast<unsigned int>(wxPaneInfo::PaneHidden);
    // Changing the state has no visible effect until the next layout reads it.
    s.f.manager.Update();
    Pump();
    EXPECT_TRUE(s.Frame()->IsShown());
    EXPECT_EQ(s.Frame()->GetPosition(), s.f.Pane(s.pane).float_pos);
}

TEST(DockFloat, FloatingFrameTakesCaptionSizeAndStyleFromThePane)
{
    FloatScene s(wxPaneInfo::PaneGripper, wxSize(200, 100));
    ASSERT_TRUE(s.Frame());
    const int gripper = s.f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
    // The gripper adds to the width only: a best size of 200 by 100 gives a client area of 200
    // plus the gripper by 100. Neither border nor caption adds anything.
    EXPECT_EQ(s.Frame()->GetClientSize(), wxSize(200 + gripper, 100));
    EXPECT_EQ(s.Frame()->GetTitle(), wxS("Floating pane"));
    EXPECT_TRUE(s.Frame()->HasFlag(wxRESIZE_BORDER));
    // The gripper stays with the window inside the floating frame.
    wxFrameManager& own = s.Frame()->GetManager();
    // The floating frame has a manager of its own, in which the pane is the centre, whatever side
    // its record in the main manager names.
    EXPECT_EQ(own.GetPane(s.pane).direction, wxPaneInfo::DockCenter);
    EXPECT_EQ(s.pane->GetPosition().x, gripper);

    FloatScene fixed(0);
    // The pane is docked and made fixed in one step. The frame takes its style from the pane when
    // it is made, so the old frame has to go before the new state can show.
    fixed.f.Pane(fixed.pane).state &= ~static_cast<unsigned int>(wxPaneInfo::PaneResizable | wxPaneInfo::PaneFloating);
    fixed.f.manager.Update();
    fixed.f.Pane(fixed.pane).state |= wxPaneInfo::PaneFloating;
    // This second layout makes a fresh frame, now from a state without the resizable bit.
    fixed.f.manager.Update();
    ASSERT_TRUE(fixed.Frame());
    EXPECT_FALSE(fixed.Frame()->HasFlag(wxRESIZE_BORDER));
}

TEST(DockFloat, ATornOffToolbarFillsItsFloatingFrameAtItsBestSize)
{
    DockFrame f;
    wxPaneInfo info = ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0);
    info.state |= wxPaneInfo::PaneFloating;
    // No floating size is given, so the frame has to work it out from the toolbar's best size.
    info.float_pos = wxPoint(700, 300);
    wxPanel* bar = f.Add(info, wxSize(240, 30));
    f.manager.Update();
    wxWindow* floating = f.Pane(bar).frame;
    ASSERT_TRUE(floating);
    ASSERT_TRUE(Pump([&] { return floating->IsShownOnScreen(); }));
    Pump();
    const int gripper = f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
    EXPECT_EQ(floating->GetClientSize(), wxSize(240 + gripper, 30));
    EXPECT_EQ(bar->GetRect(), wxRect(gripper, 0, 240, 30));
    EXPECT_TRUE(bar->IsShown());
}

TEST(DockFloat, AStaleReportOfItsPlaceGivesWayToWhereTheFrameIs)
{
    FloatScene s;
    ASSERT_TRUE(s.Frame());
    const wxPoint shown = s.Frame()->GetPosition();
    // Both accounts of the place must agree before the false report is sent. Otherwise a genuine
    // report still on its way could correct the frame and hide a failure.
    ASSERT_TRUE(Pump([&] { return ToolkitPlaceOf(s.Frame()) == shown; }));
    // What the framework makes of a report the window manager sent while it was still framing the
    // window: a place the frame has long left, with no later report to put it right.
    s.Frame()->m_x = shown.x - 123;
    s.Frame()->m_y = shown.y - 45;
    // The event names the same wrong place as the two fields set above, 123 pixels left and 45 up,
    // so only the toolkit's own account still tells the truth.
    wxMoveEvent stale(wxPoint(shown.x - 123, shown.y - 45), s.Frame()->GetId());
    stale.SetEventObject(s.Frame());
    // Handled at once and not queued, so the frame has dealt with the false report before the wait
    // below begins.
    s.Frame()->HandleWindowEvent(stale);
    EXPECT_TRUE(Pump([&] { return s.Frame()->GetPosition() == shown; }))
        << "the frame is still taken to be at " << s.Frame()->GetPosition().x << "," << s.Frame()->GetPosition().y
        << ", shown at " << shown.x << "," << shown.y;
    EXPECT_EQ(s.Frame()->GetScreenRect().GetPosition(), shown);
}
