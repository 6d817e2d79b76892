// The mouse side of the docking manager, driven with real pointer input: sash drags, caption
// buttons, tearing panes off, live toolbar drags; and the drop rules with the drop hint.
#include "dock_fixture.h"

#include "frame/docking/wxDockHint.h"
#include "frame/docking/wxFloatingPane.h"

#include <wx/settings.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace docktest;

namespace
{
// The centre pane gets a fixed name where others may leave theirs to be generated. The overload
// below has nothing to do with panes and gives the middle of a rectangle.
wxPaneInfo Centre()
{
    wxPaneInfo info;
    info.CenterPane();
    info.name = wxS("content");
    return info;
}

// Asks for the cursor as the toolkit does, with an event at a point in client coordinates. The
// cursor is valid only if a handler set one, so `IsOk()` tells whether the place reacts to the
// mouse.
wxCursor CursorAt(DockFrame& f, const wxPoint& p)
{
    wxSetCursorEvent event(p.x, p.y);
    f.frame->GetEventHandler()->ProcessEvent(event);
    return event.GetCursor();
}

wxPoint Centre(const wxRect& r)
{
    // Halves are rounded down: a width of 5 starting at 10 gives 12, which is still inside the
    // rectangle.
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// Remembers every button the art was asked to draw, with its state.
class RecordingArt : public wxDefaultDockArt
{
public:
    void DrawPaneButton(wxDC& dc, int button, int state, const wxRect& rect, wxPaneInfo& pane) override
    {
        // Noted before the drawing is passed on to the default art, so the list keeps the order in
        // which the buttons were asked for.
        calls.push_back({button, state});
        wxDefaultDockArt::DrawPaneButton(dc, button, state, rect, pane);
    }
    std::vector<std::pair<int, int>> calls;
};
}  // namespace

TEST(DockMouse, DraggingATopDockSashResizesTheDockAndReportsOnce)
{
    DockFrame f;
    f.Add(Centre());
    wxPanel* top = f.Add(Place(wxPaneInfo::DockTop), wxSize(100, 100));
    f.manager.Update();
    wxDockInfo* dock = f.Dock(wxPaneInfo::DockTop, 0, 0);
    const int height = dock->rect.height;
    // At this height the dock stays under the limit of a third of the frame, so the drag has room
    // to enlarge it.
    ASSERT_EQ(height, 100 + 2 * Border + Caption);
    wxDockUIPart* sash = f.Part(wxDockUIPart::PartDockSash);
    ASSERT_TRUE(sash);
    // The point is worked out once and copied, because the layout caused by the drag builds the
    // parts anew.
    const wxPoint grab = Centre(sash->rect);
    EXPECT_TRUE(CursorAt(f, grab).IsOk());

    f.Drag(grab, grab + wxPoint(0, 30));
    // The dock is looked up again and the earlier pointer is not used, since a layout may replace
    // the docks.
    EXPECT_EQ(f.Dock(wxPaneInfo::DockTop, 0, 0)->size, height + 30);
    EXPECT_EQ(f.Pane(top).rect.height, 130);
    EXPECT_EQ(f.perspectives, 1);
    // The release must end the action, or later mouse moves would go on resizing the dock.
    EXPECT_EQ(f.manager.GetAction(), wxFrameManager::ActionNone);
}

TEST(DockMouse, PaneSashMovesProportionAndKeepsTheSum)
{
    DockFrame f;
    f.Add(Centre());
    wxPanel* upper = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 0));
    wxPanel* lower = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 1));
    f.manager.Update();
    // The two shares are compared by their sum, because a pane sash only moves share from one
    // neighbour to the other. Panes elsewhere in the dock would not be touched.
    const int sum = f.Pane(upper).proportion + f.Pane(lower).proportion;
    const int upperHeight = f.Pane(upper).rect.height;
    wxDockUIPart* sash = f.Part(wxDockUIPart::PartPaneSash);
    ASSERT_TRUE(sash);
    EXPECT_TRUE(CursorAt(f, Centre(sash->rect)).IsOk());

    f.Drag(Centre(sash->rect), Centre(sash->rect) + wxPoint(0, 60));
    EXPECT_EQ(f.perspectives, 1);
    EXPECT_EQ(f.Pane(upper).proportion + f.Pane(lower).proportion, sum);
    EXPECT_GT(f.Pane(upper).proportion, f.Pane(lower).proportion);
    // Shares are whole numbers, so turning pixels into a share and back may lose a little. That
    // explains the tolerance of two pixels.
    EXPECT_NEAR(f.Pane(upper).rect.height, upperHeight + 60, 2);

    // Dragged to the very top, the upper pane keeps the share of one pixel.
    sash = f.Part(wxDockUIPart::PartPaneSash);
    // The end point is far above where the sash can go, which drives the upper pane to its lower
    // limit.
    f.Drag(Centre(sash->rect), wxPoint(Centre(sash->rect).x, 1), 10);
    const int dockPixels = f.Dock(wxPaneInfo::DockLeft, 0, 0)->rect.height - f.manager.GetArtProvider()->GetMetric(0);
    // One pixel's share is the sum divided by the pixels shared out, rounded down. With a sum of
    // 200000 over 500 pixels it would be 400. Keeping at least this much means that the pane's
    // share does not reach zero.
    EXPECT_EQ(f.Pane(upper).proportion, sum / dockPixels);
    EXPECT_EQ(f.Pane(upper).proportion + f.Pane(lower).proportion, sum);
    EXPECT_EQ(f.perspectives, 2);
}

TEST(DockMouse, SashesBesideFixedPanesDoNothing)
{
    DockFrame f;
    f.Add(Centre());
    // The upper pane cannot be resized: its sash is dead.
    wxPanel* fixedUpper = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 0, wxPaneInfo::PaneBorder | wxPaneInfo::PaneCaption));
    wxPanel* lower = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 1));
    f.manager.Update();
    wxDockUIPart* sash = f.Part(wxDockUIPart::PartPaneSash);
    ASSERT_TRUE(sash);
    // No cursor is offered over a dead sash, which tells the user beforehand that it cannot be
    // dragged.
    EXPECT_FALSE(CursorAt(f, Centre(sash->rect)).IsOk());
    const wxRect before = f.Pane(lower).rect;
    f.Drag(Centre(sash->rect), Centre(sash->rect) + wxPoint(0, 40));
    EXPECT_EQ(f.Pane(lower).rect, before);
    EXPECT_EQ(f.perspectives, 0);

    // Resizable above a fixed pane: there is nothing to borrow from; no layout, no event.
    f.Pane(fixedUpper).state |= wxPaneInfo::PaneResizable;
    f.Pane(lower).state &= ~static_cast<unsigned int>(wxPaneInfo::PaneResizable);
    // The layout has to run after the states are changed, so that the sash is set up for a
    // resizable pane above a fixed one.
    f.manager.Update();
    sash = f.Part(wxDockUIPart::PartPaneSash);
    const int proportion = f.Pane(fixedUpper).proportion;
    f.Drag(Centre(sash->rect), Centre(sash->rect) + wxPoint(0, 40));
    // The lower pane cannot give up any of its share, and so the upper one cannot gain any.
    EXPECT_EQ(f.Pane(fixedUpper).proportion, proportion);
    EXPECT_EQ(f.perspectives, 0);
    // Even a drag that changes nothing must leave the manager idle after the release.
    EXPECT_EQ(f.manager.GetAction(), wxFrameManager::ActionNone);
}

TEST(DockMouse, CloseButtonsHidePanesAndOnlyOrdinaryPanesHearClose)
{
    DockFrame f;
    f.Add(Centre());
    wxPaneInfo wizardInfo = Place(wxPaneInfo::DockRight);
    wizardInfo.name = wxS("settings");
    wxPanel* wizard = f.Add(wizardInfo, wxSize(150, 200));
    wxPanel* toolbar = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0), wxSize(120, 24));
    f.manager.Update();

    std::vector<std::string> order;
    int toolbarCloses = 0;
    wizard->Bind(wxEVT_AUI_CLOSE, [&](wxFrameManagerEvent& e) {
        // The pane is marked hidden before its window is asked, so a handler that wants to keep it
        // visible has to clear the bit itself. This one leaves it, and the pane disappears.
        EXPECT_TRUE(e.pane->state & wxPaneInfo::PaneHidden);
        order.push_back("close");
    });
    toolbar->Bind(wxEVT_AUI_CLOSE, [&](wxFrameManagerEvent&) { ++toolbarCloses; });
    f.frame->Bind(wxEVT_AUI_PERSPECTIVE, [&](wxFrameManagerEvent& e) {
        order.push_back("perspective");
        // Without this the event would stop here and `f.perspectives`, checked at the end, would
        // miss it.
        e.Skip();
    });

    // The pane is named as well as the type of part, so that the button found is the wizard's and
    // not another pane's.
    wxDockUIPart* button = f.Part(wxDockUIPart::PartPaneButton, &f.Pane(wizard));
    ASSERT_TRUE(button);
    f.Click(Centre(button->rect));
    // The window hears of the close first. The perspective event follows when the window has had
    // its say, so what it changes is already included.
    EXPECT_EQ(order, (std::vector<std::string>{"close", "perspective"}));
    EXPECT_FALSE(wizard->IsShown());

    // A toolbar has no caption; its close button comes only through the button event.
    wxFrameManagerEvent press(wxEVT_AUI_PANEBUTTON);
    press.pane = &f.Pane(toolbar);
    press.button = wxPaneButton::ButtonClose;
    // Given straight to the manager, as no pointer click can produce this event for a pane without
    // a caption.
    f.manager.ProcessMgrEvent(press);
    EXPECT_TRUE(f.Pane(toolbar).state & wxPaneInfo::PaneHidden);
    EXPECT_EQ(toolbarCloses, 0);
    // One for each of the two closes: hiding the toolbar counts as a change although its window
    // heard nothing.
    EXPECT_EQ(f.perspectives, 2);
}

TEST(DockMouse, TheFrameMayTakeAPaneButtonItself)
{
    DockFrame f;
    wxPanel* pane = f.Add(Place(wxPaneInfo::DockLeft));
    f.manager.Update();
    int offered = 0;
    // The handler does not call `Skip()`, so the event counts as dealt with and the manager does
    // not go on to hide the pane.
    f.frame->Bind(wxEVT_AUI_PANEBUTTON, [&](wxFrameManagerEvent& e) { ++offered; });
    f.Click(Centre(f.Part(wxDockUIPart::PartPaneButton)->rect));
    EXPECT_EQ(offered, 1);
    EXPECT_FALSE(f.Pane(pane).state & wxPaneInfo::PaneHidden);
    EXPECT_EQ(f.perspectives, 0);
}

TEST(DockMouse, ReleasingOutsideAButtonCancelsItAndHoverRedrawsButtons)
{
    DockFrame f;
    f.Add(Centre());
    wxPaneInfo info = Place(wxPaneInfo::DockLeft);
    wxPaneButton pin;
    pin.id = wxPaneButton::ButtonPin;
    // The buttons are laid out from left to right in the order they are added, pin first and close
    // second.
    info.buttons.Add(pin);
    wxPaneButton close;
    close.id = wxPaneButton::ButtonClose;
    info.buttons.Add(close);
    wxPanel* pane = f.Add(info);
    RecordingArt* art = new RecordingArt;
    f.manager.SetArtProvider(art);
    f.manager.Update();
    const wxRect pinRect = f.Part(wxDockUIPart::PartPaneButton)->rect;
    // `Part()` gives the first button, the pin. The close button is taken to follow it directly
    // with the same size.
    const wxRect closeRect(pinRect.x + pinRect.width, pinRect.y, pinRect.width, pinRect.height);

    art->calls.clear();
    // Pressed on the close button and let go over the pane's window. A click counts only if the
    // release is on the button too.
    f.Drag(Centre(closeRect), Centre(f.Pane(pane).rect), 2);
    EXPECT_EQ(f.perspectives, 0);
    EXPECT_FALSE(f.Pane(pane).state & wxPaneInfo::PaneHidden);
    // The casts make a pair of two ints, the type held in `calls`. A pair of enumerators could not
    // be compared with it in `std::find`.
    const auto pressed = std::make_pair(int(wxPaneButton::ButtonClose), int(wxPaneButton::ButtonStatePressed));
    EXPECT_NE(std::find(art->calls.begin(), art->calls.end(), pressed), art->calls.end());
    // The last drawing shows the button in its normal state, so it does not stay looking pressed
    // after the cancelled click.
    EXPECT_EQ(art->calls.back().second, wxPaneButton::ButtonStateNormal);

    Pointer pointer;
    pointer.MoveTo(f.ToScreen(Centre(pinRect)));
    // Cleared after the pointer has come to rest on the pin, so that only the step to the close
    // button is recorded.
    art->calls.clear();
    pointer.MoveTo(f.ToScreen(Centre(closeRect)));
    // Exactly two drawings in this order: the button left behind goes back to normal, then the new
    // one lights up. Any further drawing would make the lists differ.
    EXPECT_EQ(art->calls, (std::vector<std::pair<int, int>>{{wxPaneButton::ButtonPin, wxPaneButton::ButtonStateNormal},
                                                           {wxPaneButton::ButtonClose, wxPaneButton::ButtonStateHover}}));
    pointer.MoveTo(f.ToScreen(Centre(f.Pane(pane).rect)));
}

TEST(DockMouse, CaptionTearsOffOnlyBeyondTheDragThreshold)
{
    DockFrame f;
    f.Add(Centre());
    wxPanel* pane = f.Add(Place(wxPaneInfo::DockLeft), wxSize(120, 100));
    f.manager.Update();
    const wxRect caption = f.Part(wxDockUIPart::PartCaption)->rect;
    // A point inside the caption, clear of its edges and away from the close button.
    const wxPoint grab(caption.x + 20, caption.y + 8);
    const int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X, f.frame);

    // Moves by exactly the system's drag distance, which is not yet enough: the pane comes off
    // only when that distance is exceeded.
    f.Drag(grab, grab + wxPoint(threshold, 0), 2);
    EXPECT_FALSE(f.Pane(pane).state & wxPaneInfo::PaneFloating);
    EXPECT_EQ(f.manager.GetAction(), wxFrameManager::ActionNone);

    // Torn off and let go over the centre pane: it floats there. (The press is moved aside so
    // that the toolkit does not take it for a double click.)
    f.Drag(grab + wxPoint(30, 0), wxPoint(350, 300), 8);
    Pump([&] { return f.Pane(pane).frame && f.Pane(pane).frame->IsShown(); });
    EXPECT_TRUE(f.Pane(pane).state & wxPaneInfo::PaneFloating);
    ASSERT_TRUE(f.Pane(pane).frame);
    EXPECT_EQ(pane->GetParent(), f.Pane(pane).frame);
    EXPECT_EQ(f.Pane(pane).float_pos, f.Pane(pane).frame->GetPosition());
    // The frame is placed so that the pointer stays over the same spot of the caption. The grab is
    // 50 across and 8 down from the caption's corner, so a release at 350,300 puts the frame at
    // 300,292.
    EXPECT_EQ(f.Pane(pane).frame->GetPosition(),
              f.ToScreen(wxPoint(350, 300) - (grab + wxPoint(30, 0) - caption.GetTopLeft())));
}

TEST(DockMouse, ToolbarIsDraggedLiveFromDockToDock)
{
    DockFrame f;
    f.Add(Centre());
    wxPanel* dragged = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0), wxSize(120, 24));
    f.Add(ToolbarPlace(wxPaneInfo::DockBottom, 10, 0, 0), wxSize(100, 24));
    f.manager.Update();
    const wxRect gripper = f.Part(wxDockUIPart::PartGripper, &f.Pane(dragged))->rect;
    EXPECT_TRUE(CursorAt(f, Centre(gripper)).IsOk());
    // Copied before the drag, since the docks change while the toolbar moves between them.
    const wxRect bottomDock = f.Dock(wxPaneInfo::DockBottom, 10, 0)->rect;

    // Over the centre pane the toolbar floats; over the bottom toolbar dock it snaps in while the
    // button is still held, and the drag goes on along the dock.
    const wxPoint grab = Centre(gripper);
    const wxPoint target(bottomDock.x + 300, bottomDock.y + bottomDock.height / 2);
    Pointer pointer;
    pointer.MoveTo(f.ToScreen(grab));
    pointer.Press();
    bool floated = false;
    for (int i = 1; i <= 10; ++i)
    {
        pointer.MoveTo(f.ToScreen(grab + (target - grab) * i / 10));
        // Gathered over all the steps, because the toolbar has a frame only on the way and has
        // lost it again by the last step.
        floated |= f.Pane(dragged).frame != nullptr;
    }
    EXPECT_TRUE(floated);
    // Read while the button is still down, so this shows that the toolbar docks during the drag
    // and not on release.
    EXPECT_EQ(f.Pane(dragged).direction, wxPaneInfo::DockBottom);
    EXPECT_EQ(f.manager.GetAction(), wxFrameManager::ActionDragToolbar);
    // A further 40 pixels along the dock, to show that the drag continues after the toolbar has
    // snapped in.
    pointer.MoveTo(f.ToScreen(target + wxPoint(40, 0)));
    pointer.Release();
    EXPECT_EQ(f.Pane(dragged).direction, wxPaneInfo::DockBottom);
    EXPECT_FALSE(f.Pane(dragged).frame);
    // Two things must be undone by the release: the floating state from the way across, and the
    // marker that a pane carries while it is being acted on.
    EXPECT_FALSE(f.Pane(dragged).state & (wxPaneInfo::PaneFloating | wxPaneInfo::PaneActionMarker));
    // Placed at the pointer less where the gripper was grabbed.
    EXPECT_EQ(f.Pane(dragged).position, target.x + 40 - bottomDock.x - (grab.x - gripper.x));
    // Floating, docking and sliding along the dock are reported together as one change.
    EXPECT_EQ(f.perspectives, 1);
}

// ---- drop rules -------------------------------------------------------------------------------

namespace
{
// A frame with a centre pane, a resizable top pane and a left pane, and a toolbar dock on top.
struct DropScene
{
    // The panes are in layer 0 and the toolbar in layer 10, which leaves layers free between them.
    // The floating pane starts outside the docks and is the one most tests try to drop.
    DropScene()
    {
        content = f.Add(Centre());
        top = f.Add(Place(wxPaneInfo::DockTop, 0, 0), wxSize(100, 60));
        left = f.Add(Place(wxPaneInfo::DockLeft, 0, 0), wxSize(100, 100));
        toolbar = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0), wxSize(120, 24));
        wxPaneInfo floatInfo = Place(wxPaneInfo::DockRight, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneFloating);
        floatInfo.float_pos = wxPoint(900, 100);
        floatInfo.float_size = wxSize(120, 100);
        floating = f.Add(floatInfo);
        f.manager.Update();
    }
    bool Drop(wxPaneInfo& target, const wxPoint& at, const wxPoint& offset = wxPoint(0, 0))
    {
        // `target` is the caller's copy and receives the new place. The docks and panes passed
        // along are the manager's own, so neighbours that have to make room are really changed.
        return f.manager.DoDrop(f.manager.GetDocks(), f.manager.GetAllPanes(), target, at, offset);
    }
    DockFrame f;
    wxPanel *content, *top, *left, *toolbar, *floating;
};
}  // namespace

TEST(DockDrop, EdgeBandsDockInANewOuterLayer)
{
    DropScene s;
    // Each attempt starts from a fresh copy, so the place found by one drop does not carry over
    // into the next.
    wxPaneInfo pane = s.f.Pane(s.floating);
    ASSERT_TRUE(s.Drop(pane, wxPoint(3, 300)));
    EXPECT_EQ(pane.direction, wxPaneInfo::DockLeft);
    EXPECT_EQ(pane.layer, 1);  // above the non-fixed left, bottom and top docks (layer 0); toolbars don't count
    EXPECT_EQ(pane.row, 0);
    EXPECT_FALSE(pane.state & wxPaneInfo::PaneFloating);

    wxPaneInfo notEdge = s.f.Pane(s.floating);
    // Six pixels in is past the edge band, whereas three was inside it. Another rule may apply
    // here, so only the outer layer is ruled out.
    s.Drop(notEdge, wxPoint(6, 300));
    EXPECT_NE(notEdge.layer, 1);

    // Toolbars need the pointer outside the client area.
    wxPaneInfo bar = s.f.Pane(s.toolbar);
    // One pixel above the client area counts as outside for a toolbar. The same edge band that
    // docks a pane leaves toolbars alone.
    ASSERT_TRUE(s.Drop(bar, wxPoint(300, -1)));
    EXPECT_EQ(bar.direction, wxPaneInfo::DockTop);
    EXPECT_EQ(bar.layer, 1);
    wxPaneInfo inside = s.f.Pane(s.toolbar);
    s.Drop(inside, wxPoint(3, 300));
    EXPECT_NE(inside.direction, wxPaneInfo::DockLeft);

    // Not dockable on that side: refused, the pane keeps its place.
    wxPaneInfo refused = s.f.Pane(s.floating);
    refused.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneLeftDockable);
    // The result tells whether a rule accepted the drop. On refusal the copy has to come back
    // unchanged, as the next two lines check.
    EXPECT_FALSE(s.Drop(refused, wxPoint(3, 300)));
    EXPECT_EQ(refused.direction, wxPaneInfo::DockRight);
    EXPECT_TRUE(refused.state & wxPaneInfo::PaneFloating);
}

TEST(DockDrop, ToolbarsFloatOverPanesAndDockIntoToolbarDocks)
{
    DropScene s;
    wxPaneInfo bar = s.f.Pane(s.toolbar);
    // Floating counts as an accepted drop for a toolbar, so the result is true although no dock
    // takes it. An ordinary pane is refused at the same spot.
    ASSERT_TRUE(s.Drop(bar, Centre(s.f.Pane(s.content).rect)));
    EXPECT_TRUE(bar.state & wxPaneInfo::PaneFloating);

    // A second toolbar over the toolbar dock joins it at the pointer's offset.
    wxPanel* other = s.f.Add(ToolbarPlace(wxPaneInfo::DockBottom, 10, 0, 0), wxSize(90, 24));
    // The drop rules read the docks of the last layout, so the new toolbar has to be laid out
    // before its dock can be looked at.
    s.f.manager.Update();
    const wxRect dock = s.f.Dock(wxPaneInfo::DockTop, 10, 0)->rect;
    wxPaneInfo moved = s.f.Pane(other);
    ASSERT_TRUE(s.Drop(moved, wxPoint(dock.x + 400, dock.y + dock.height / 2), wxPoint(10, 5)));
    EXPECT_EQ(moved.direction, wxPaneInfo::DockTop);
    EXPECT_EQ(moved.layer, 10);
    EXPECT_EQ(moved.row, 0);
    // The offset is where the toolbar was grabbed. Taking its 10 from the pointer's 400 gives 390,
    // and its y part does not affect the position in a horizontal dock.
    EXPECT_EQ(moved.position, 400 - 10);

    // Let go with the pointer near the row's end, it stays whole inside the row.
    ASSERT_TRUE(s.Drop(moved, wxPoint(dock.GetRight() - 3, dock.y + dock.height / 2)));
    const int length = 90 + 2 * Border + s.f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
    EXPECT_EQ(moved.row, 0);
    // The pointer is at `dock.width - 4` along the row, which would put most of the toolbar
    // outside. The position is pulled back until the whole length fits.
    EXPECT_EQ(moved.position, dock.width - length);
}

TEST(DockDrop, PaneEdgesAndCentreBandsOpenNewRows)
{
    DropScene s;
    const wxRect topRect = s.f.manager.GetPanePart(s.top)->rect;
    wxPaneInfo pane = s.f.Pane(s.floating);
    // Nine pixels below the pane's top edge is still close enough to open a new row outside it
    // instead of joining the row.
    ASSERT_TRUE(s.Drop(pane, wxPoint(topRect.x + 50, topRect.y + 9)));
    EXPECT_EQ(pane.direction, wxPaneInfo::DockTop);
    EXPECT_EQ(pane.layer, 0);
    EXPECT_EQ(pane.row, 0);
    // This reads the manager's own record and not the copy: the drop has moved the neighbour to
    // make room.
    EXPECT_EQ(s.f.Pane(s.top).row, 1);  // moved one row inward
    EXPECT_EQ(s.f.Pane(s.toolbar).row, 0);  // another layer

    // Near the centre pane's left edge: a new left row in layer 0.
    const wxRect centre = s.f.manager.GetPanePart(s.content)->rect;
    // The band is a fifth of the pane's width but at most 40 pixels. A width of 500 gives 40 and
    // one of 150 gives 30.
    const int band = std::min(40, centre.width / 5);
    wxPaneInfo side = s.f.Pane(s.floating);
    // One pixel less than the band, its last column, so a band even slightly narrower would fail
    // here.
    ASSERT_TRUE(s.Drop(side, wxPoint(centre.x + band - 1, centre.y + centre.height / 2)));
    EXPECT_EQ(side.direction, wxPaneInfo::DockLeft);
    EXPECT_EQ(side.layer, 0);
    // Row 0 is the existing left pane at the outside, so a row opened next to the centre gets the
    // next number.
    EXPECT_EQ(side.row, 1);
    wxPaneInfo middle = s.f.Pane(s.floating);
    EXPECT_FALSE(s.Drop(middle, Centre(centre)));

    // Over the lower half of the left pane: after it in its row.
    const wxRect leftRect = s.f.manager.GetPanePart(s.left)->rect;
    wxPaneInfo joined = s.f.Pane(s.floating);
    // Three quarters of the way down is in the lower half and well away from the edges that would
    // open a new row. No layout has run since the first drop, so the rectangles still hold.
    ASSERT_TRUE(s.Drop(joined, wxPoint(leftRect.x + 50, leftRect.y + leftRect.height * 3 / 4)));
    EXPECT_EQ(joined.direction, wxPaneInfo::DockLeft);
    EXPECT_EQ(joined.row, s.f.Pane(s.left).row);
    EXPECT_EQ(joined.position, s.f.Pane(s.left).position + 1);
}

TEST(DockDrop, HintShowsWhereAFloatingPaneWouldLand)
{
    DropScene s;
    // The pointer is given in client coordinates, while the hint that results is in screen
    // coordinates, as the comparison below shows.
    s.f.manager.DrawHintRect(s.floating, wxPoint(3, 300), wxPoint(0, 0));
    const wxRect hint = s.f.manager.GetLastHint();
    ASSERT_GT(hint.width, 0);
    ASSERT_GT(hint.height, 0);
    // The new left layer lies outside the other layers' docks, inside the toolbar layer.
    EXPECT_EQ(hint.GetTopLeft(), s.f.ToScreen(wxPoint(0, s.f.Dock(wxPaneInfo::DockTop, 10, 0)->rect.height)));
    ASSERT_TRUE(s.f.manager.GetHintWindow());
    EXPECT_TRUE(s.f.manager.GetHintWindow()->IsShown());
    // The window must cover the very rectangle the manager remembers, otherwise the outline would
    // promise a different place.
    EXPECT_EQ(s.f.manager.GetHintWindow()->GetShownRect(), hint);

    s.f.manager.DrawHintRect(s.floating, Centre(s.f.Pane(s.content).rect), wxPoint(0, 0));
    EXPECT_TRUE(s.f.manager.GetLastHint().IsEmpty());
    // The hint window is only hidden and stays available for the next hint.
    EXPECT_FALSE(s.f.manager.GetHintWindow()->IsShown());

    // Without a border there is nothing to outline.
    s.f.Pane(s.floating).state &= ~static_cast<unsigned int>(wxPaneInfo::PaneBorder);
    s.f.manager.DrawHintRect(s.floating, wxPoint(3, 300), wxPoint(0, 0));
    // The pointer is at the spot that gave a hint at the start, so the missing border is the only
    // reason for having none now.
    EXPECT_TRUE(s.f.manager.GetLastHint().IsEmpty());
}
