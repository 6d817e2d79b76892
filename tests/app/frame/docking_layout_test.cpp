// Panes added to a real frame are laid out in the rectangles their docks, layers, rows and
// positions call for.
#include "dock_fixture.h"

#include "frame/docking/wxFloatingPane.h"

#include <wx/toolbar.h>

#include <map>
#include <vector>

using namespace docktest;

namespace
{
// Asked of the art provider in use, so the expected positions follow its sash thickness.
int Sash(DockFrame& f)
{
    return f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricSashSize);
}

// Fails a test on any toolkit assertion instead of showing a dialog.
class AssertionsFail : public ::testing::Environment
{
    // Runs once, before the first test of the program. The handler it sets is global, so it also
    // covers tests in other files linked into the same program.
    void SetUp() override
    {
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            // A non-fatal failure: the running test is marked as failed but carries on after the
            // assertion.
            ADD_FAILURE() << "wx assertion " << cond.utf8_string() << " " << msg.utf8_string() << " at "
                          << file.utf8_string() << ":" << line;
        });
    }
};
// The initialiser registers the environment before `main` runs. GoogleTest takes ownership of it,
// so it must not be deleted here, and the variable exists only to make the call happen.
const auto* const g_assertions = ::testing::AddGlobalTestEnvironment(new AssertionsFail);
}  // namespace

TEST(DockLayout, EmptyFrameIsOneBackgroundAndACentrePaneFillsIt)
{
    DockFrame f;
    f.manager.Update();
    // Checked fatally, since the next lines read the first part and would go past the end of an
    // empty list.
    ASSERT_EQ(f.manager.GetParts().GetCount(), 1u);
    EXPECT_EQ(f.manager.GetParts()[0].type, wxDockUIPart::PartBackground);
    EXPECT_EQ(f.manager.GetParts()[0].rect, wxRect(0, 0, 600, 600));

    wxPaneInfo centre;
    centre.CenterPane();
    wxPanel* content = f.Add(centre);
    f.manager.Update();
    // The centre pane loses one border on each side and nothing else: it has no caption, and with
    // no docks around it there is no sash.
    EXPECT_EQ(f.Pane(content).rect, wxRect(Border, Border, 600 - 2 * Border, 600 - 2 * Border));
    EXPECT_EQ(content->GetRect(), f.Pane(content).rect);
    for (int type : {wxDockUIPart::PartCaption, wxDockUIPart::PartPaneButton, wxDockUIPart::PartDockSash,
                     wxDockUIPart::PartPaneSash})
        EXPECT_EQ(f.CountParts(type), 0) << "part type " << type;
}

TEST(DockLayout, LeftDockOfTwoPanesHasOnePaneSashAndAnInnerDockSash)
{
    DockFrame f;
    const int sash = Sash(f);
    wxPaneInfo centre;
    centre.CenterPane();
    wxPanel* content = f.Add(centre);
    // Both panes share side, layer and row, and differ only in position. That puts them in one
    // dock, one above the other.
    wxPanel* upper = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 0));
    wxPanel* lower = f.Add(Place(wxPaneInfo::DockLeft, 0, 0, 1));
    f.Add(ToolbarPlace(wxPaneInfo::DockBottom, 0, 0, 0), wxSize(200, 24));
    f.manager.Update();

    const int dockWidth = 100 + 2 * Border;  // captions add nothing to a vertical dock
    wxDockInfo* left = f.Dock(wxPaneInfo::DockLeft, 0, 0);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->size, dockWidth);
    EXPECT_FALSE(left->fixed);

    // No dock lies above, so the left dock starts at the frame's corner. The pane's rectangle is
    // the window's own area, which begins below the border and the caption.
    EXPECT_EQ(f.Pane(upper).rect.GetTopLeft(), wxPoint(Border, Border + Caption));
    EXPECT_EQ(f.Pane(upper).rect.width, 100);
    wxDockUIPart* paneSash = f.Part(wxDockUIPart::PartPaneSash);
    ASSERT_TRUE(paneSash);
    EXPECT_EQ(f.CountParts(wxDockUIPart::PartPaneSash), 1);
    // A pane sash belongs to the pane before it, here the upper one.
    EXPECT_EQ(paneSash->pane, &f.Pane(upper));
    // `GetBottom()` is the last row inside the rectangle, hence the 1 added to reach the first row
    // below. The pane's lower border comes next, and then the sash.
    EXPECT_EQ(paneSash->rect.y, f.Pane(upper).rect.GetBottom() + 1 + Border);
    EXPECT_EQ(paneSash->rect.height, sash);
    EXPECT_EQ(f.Pane(lower).rect.y, paneSash->rect.y + sash + Border + Caption);

    // The left dock's one sash lies on its inner side; the toolbar dock has none.
    EXPECT_EQ(f.CountParts(wxDockUIPart::PartDockSash), 1);
    wxDockUIPart* dockSash = f.Part(wxDockUIPart::PartDockSash);
    EXPECT_EQ(dockSash->dock, left);
    // The dock covers the columns from 0 to `dockWidth - 1`, so its sash starts at `dockWidth`.
    // The centre pane follows after the sash and its own border.
    EXPECT_EQ(dockSash->rect.x, dockWidth);
    EXPECT_EQ(f.Pane(content).rect.x, dockWidth + sash + Border);
    // A dock that holds just a toolbar is fixed, which is why it got no sash above.
    EXPECT_TRUE(f.Dock(wxPaneInfo::DockBottom, 0, 0)->fixed);
}

TEST(DockLayout, DockThicknessIsLimitedToAThirdRaisedToTenAndToItsMinimum)
{
    DockFrame f;
    wxPanel* tall = f.Add(Place(wxPaneInfo::DockTop, 0, 0), wxSize(100, 500));
    // This state leaves out the border and the caption, so the dock's thickness is the pane's
    // height alone and the limit of ten can be read directly.
    wxPanel* thin = f.Add(Place(wxPaneInfo::DockBottom, 0, 0, 0, wxPaneInfo::PaneResizable), wxSize(100, 4));
    f.manager.Update();
    // The pane asks for 500 plus its trimmings, but a third of the 600 pixel frame is 200. At the
    // bottom, 4 is raised to 10.
    EXPECT_EQ(f.Dock(wxPaneInfo::DockTop, 0, 0)->size, 200);
    EXPECT_EQ(f.Dock(wxPaneInfo::DockBottom, 0, 0)->size, 10);

    // A minimum (with border and caption) outweighs the third, at every layout.
    f.Pane(tall).min_size = wxSize(50, 250);
    // Set below the minimum on purpose, to show that a layout corrects the size of a dock that
    // already exists and not only that of a new one.
    f.Dock(wxPaneInfo::DockTop, 0, 0)->size = 40;
    f.manager.Update();
    EXPECT_EQ(f.Dock(wxPaneInfo::DockTop, 0, 0)->min_size, 250 + 2 * Border + Caption);
    // The minimum is above the 200 that a third of the frame would allow, and it still wins.
    EXPECT_EQ(f.Dock(wxPaneInfo::DockTop, 0, 0)->size, 250 + 2 * Border + Caption);
    EXPECT_EQ(f.Pane(tall).rect.height, 250);
    EXPECT_EQ(f.Pane(thin).rect.height, 10);
}

TEST(DockLayout, ToolbarsAtOnePositionArePushedAlongAndKeepTheirPlaces)
{
    DockFrame f;
    wxPanel* first = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0), wxSize(150, 24));
    // Both toolbars ask for position 0. The one added first keeps it and the other is moved along.
    wxPanel* second = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 0), wxSize(80, 24));
    f.manager.Update();
    const int firstLength = 150 + 2 * Border + f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
    EXPECT_EQ(f.Pane(first).position, 0);
    // The second toolbar starts where the first one ends, counting the first one's borders and
    // gripper as well as its window. The moved position is written back into the record.
    EXPECT_EQ(f.Pane(second).position, firstLength);
    EXPECT_EQ(f.Pane(second).rect.x, firstLength + Border + 9);
    EXPECT_EQ(f.Pane(first).rect.y, f.Pane(second).rect.y);

    // A gap before a toolbar is kept as background.
    f.Pane(second).position = 400;
    f.manager.Update();
    // 400 is beyond the end of the first toolbar, so nothing pushes the second one and its
    // position is left as it was set.
    EXPECT_EQ(f.Pane(second).position, 400);
    EXPECT_EQ(f.Pane(second).rect.x, 400 + Border + 9);
}

namespace
{
// Every shown toolbar lies whole inside the frame's client area.
void ExpectInside(DockFrame& f, const std::vector<wxPanel*>& bars, const char* when)
{
    // A rectangle made from a size starts at 0,0. That matches the toolbars' rectangles, which are
    // relative to the frame's client area.
    const wxRect client(f.frame->GetClientSize());
    for (size_t i = 0; i < bars.size(); ++i)
    {
        // These checks do not stop the test, so every toolbar is looked at and each one outside is
        // named with its index.
        EXPECT_TRUE(bars[i]->IsShown()) << when << ": toolbar " << i << " hidden";
        EXPECT_TRUE(client.Contains(bars[i]->GetRect()))
            << when << ": toolbar " << i << " at " << ::testing::PrintToString(bars[i]->GetRect());
    }
}
}  // namespace

// A toolbar is never squeezed below its size nor left out: a row longer than the window wraps,
// and a toolbar stored past its row's end is pulled back into the row.
TEST(DockLayout, ToolbarsPastTheRowsEndWrapOrArePulledBackInside)
{
    DockFrame f(wxSize(600, 400));
    std::vector<wxPanel*> bars;
    // Three windows of 250 pixels need 750 before any trimmings, more than the 600 there are. Two
    // fit in the row and the third has to wrap.
    for (int i = 0; i < 3; ++i)
        bars.push_back(f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, i), wxSize(250, 24)));
    f.manager.Update();
    Pump();
    ExpectInside(f, bars, "600 wide");
    for (wxPanel* bar : bars)
        EXPECT_EQ(bar->GetSize(), wxSize(250, 24));
    EXPECT_EQ(f.Pane(bars[0]).row, 0);
    EXPECT_EQ(f.Pane(bars[1]).row, 0);
    EXPECT_EQ(f.Pane(bars[2]).row, 1);
    // The wrapped toolbar begins its new row at 0 and does not keep the position it asked for.
    EXPECT_EQ(f.Pane(bars[2]).position, 0);
    EXPECT_GT(bars[2]->GetPosition().y, bars[0]->GetPosition().y);

    // Stored at its row's end, as an old layout may have it.
    f.Pane(bars[2]).position = 580;
    f.manager.Update();
    Pump();
    ExpectInside(f, bars, "pulled back");
    const int length = 250 + 2 * Border + f.manager.GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
    EXPECT_EQ(f.Pane(bars[2]).row, 1);
    // The end of a toolbar at 580 would lie far outside, so it is moved left until it ends at 600.
    // The position is the row's width less the toolbar's full length, trimmings included.
    EXPECT_EQ(f.Pane(bars[2]).position, 600 - length);

    // A narrower window wraps the row again; nothing is ever hidden.
    f.frame->SetClientSize(wxSize(400, 400));
    // Nothing calls `Update()` here: the change of the frame's size must bring on the layout. Two
    // toolbars of 250 no longer fit in 400, so the second one moves down.
    ASSERT_TRUE(Pump([&] { return f.Pane(bars[1]).row == 1; })) << "the narrower row did not wrap";
    ExpectInside(f, bars, "400 wide");
}

// A toolbar longer than the window is shown squeezed into it, at its row's start.
TEST(DockLayout, AToolbarLongerThanTheWindowIsShownInsideIt)
{
    DockFrame f(wxSize(600, 400));
    // 700 pixels cannot fit in 600 at any position, so the stored 200 is given up for 0 and the
    // window is made narrower.
    wxPanel* longBar = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 0, 200), wxSize(700, 24));
    wxPanel* shortBar = f.Add(ToolbarPlace(wxPaneInfo::DockTop, 10, 1, 0), wxSize(200, 24));
    f.manager.Update();
    Pump();
    EXPECT_EQ(f.Pane(longBar).position, 0);
    ExpectInside(f, {longBar, shortBar}, "600 wide");
    EXPECT_GT(shortBar->GetPosition().y, longBar->GetRect().GetBottom());

    f.frame->SetClientSize(wxSize(900, 400));
    // The squeeze must not replace the toolbar's best size. Once there is room for it, the full
    // 700 pixels come back without a call to `Update()`.
    ASSERT_TRUE(Pump([&] { return longBar->GetSize().x == 700; })) << "the long toolbar stayed squeezed";
    ExpectInside(f, {longBar, shortBar}, "900 wide");
}

TEST(DockLayout, RowsAreRenumberedAndRowZeroLiesOutermost)
{
    DockFrame f;
    // The keys are the rows asked for, so `top[5]` still means the pane added with row 5 after the
    // layout has given it another number.
    std::map<int, wxPanel*> top, right, bottom;
    for (int row : {0, 2, 5})
        top[row] = f.Add(Place(wxPaneInfo::DockTop, 0, row), wxSize(100, 40));
    for (int row : {0, 1})
    {
        right[row] = f.Add(Place(wxPaneInfo::DockRight, 0, row), wxSize(60, 100));
        bottom[row] = f.Add(Place(wxPaneInfo::DockBottom, 0, row), wxSize(100, 40));
    }
    f.manager.Update();

    // Gaps are closed while the order is kept: rows 0, 2 and 5 become 0, 1 and 2. The new numbers
    // are written into the panes' records, and no dock is left under the old number 5.
    EXPECT_EQ(f.Pane(top[0]).row, 0);
    EXPECT_EQ(f.Pane(top[2]).row, 1);
    EXPECT_EQ(f.Pane(top[5]).row, 2);
    ASSERT_TRUE(f.Dock(wxPaneInfo::DockTop, 0, 2));
    EXPECT_FALSE(f.Dock(wxPaneInfo::DockTop, 0, 5));
    EXPECT_LT(f.Pane(top[0]).rect.y, f.Pane(top[2]).rect.y);
    EXPECT_LT(f.Pane(top[2]).rect.y, f.Pane(top[5]).rect.y);
    // On the right and at the bottom the outermost row has the larger coordinate, so the
    // comparisons run the other way from those for the top.
    EXPECT_GT(f.Pane(right[0]).rect.x, f.Pane(right[1]).rect.x);
    EXPECT_GT(f.Pane(bottom[0]).rect.y, f.Pane(bottom[1]).rect.y);
    // `GetRight()` is the last column inside the rectangle. In a frame of 600 columns the last is
    // 599, and the border takes its share from there.
    EXPECT_EQ(f.Pane(right[0]).rect.GetRight(), 600 - 1 - Border);
}

TEST(DockLayout, HigherLayersWrapLowerOnes)
{
    DockFrame f;
    // Were both docks in one layer, their order would depend on the side. The layer numbers 0 and
    // 1 settle it here, and the higher one takes its space first.
    wxPanel* inner = f.Add(Place(wxPaneInfo::DockLeft, 0, 0), wxSize(80, 100));
    wxPanel* outer = f.Add(Place(wxPaneInfo::DockTop, 1, 0), wxSize(100, 40));
    f.manager.Update();
    // The layer-1 top dock spans the whole width above the layer-0 left dock.
    EXPECT_EQ(f.Pane(outer).rect.x, Border);
    EXPECT_EQ(f.Pane(outer).rect.width, 600 - 2 * Border);
    // The left dock gets only the height left over below the outer dock.
    EXPECT_GT(f.Pane(inner).rect.y, f.Pane(outer).rect.GetBottom());
}

TEST(DockLayout, HiddenPaneTakesNoSpaceAndComesBackToItsPlace)
{
    DockFrame f;
    wxPaneInfo centre;
    centre.CenterPane();
    wxPanel* content = f.Add(centre);
    wxPanel* left = f.Add(Place(wxPaneInfo::DockLeft, 0, 0));
    f.manager.Update();
    // Copies and not references, because the next layouts write new rectangles into the same
    // records.
    const wxRect leftRect = f.Pane(left).rect, contentRect = f.Pane(content).rect;

    f.Pane(left).state |= wxPaneInfo::PaneHidden;
    f.manager.Update();
    EXPECT_FALSE(left->IsShown());
    // The same rectangle as in a frame without any docks: the hidden pane's dock gives up its sash
    // along with its space.
    EXPECT_EQ(f.Pane(content).rect, wxRect(Border, Border, 600 - 2 * Border, 600 - 2 * Border));

    f.Pane(left).state &= ~static_cast<unsigned int>(wxPaneInfo::PaneHidden);
    f.manager.Update();
    EXPECT_TRUE(left->IsShown());
    EXPECT_EQ(f.Pane(left).rect, leftRect);
    EXPECT_EQ(f.Pane(content).rect, contentRect);
}

TEST(DockLayout, AddPaneCompletesTheRecordAndRefusesNullAndDuplicates)
{
    DockFrame f;
    // Narrower than the minimum set below but higher than it, 70 by 30 against 90 by 10, so that
    // only the width has to be raised.
    wxPanel* panel = new wxPanel(f.frame, wxID_ANY, wxDefaultPosition, wxSize(70, 30));
    wxPaneInfo info;
    info.min_size = wxSize(90, 10);
    ASSERT_TRUE(f.manager.AddPane(panel, info));
    const wxPaneInfo& pane = f.Pane(panel);
    // Each question mark stands for exactly one character, so this checks the length of the
    // generated name, 32. The next line checks that it holds only lower case hex digits.
    EXPECT_TRUE(pane.name.Matches(wxS("????????????????????????????????")));
    EXPECT_TRUE(pane.name.find_first_not_of(wxS("0123456789abcdef")) == wxString::npos) << pane.name;
    EXPECT_EQ(pane.proportion, 100000);
    // No button was given, so the pane gets a close button by default.
    ASSERT_EQ(pane.buttons.GetCount(), 1u);
    EXPECT_EQ(pane.buttons[0].id, wxPaneButton::ButtonClose);
    for (const wxSize& best : pane.best_sizes)
        EXPECT_EQ(best, wxSize(90, panel->GetClientSize().y));  // raised to the minimum width
    // The floating size stays unset, although the best sizes have been filled in.
    EXPECT_EQ(pane.float_size, wxDefaultSize);

    EXPECT_FALSE(f.manager.AddPane(nullptr, wxPaneInfo()));
    wxPaneInfo again;
    // The window handed over is new, but the record already names a managed one. That is enough
    // for the pane to be refused.
    again.window = panel;
    EXPECT_FALSE(f.manager.AddPane(new wxPanel(f.frame), again));

    wxToolBar* toolbar = new wxToolBar(f.frame, wxID_ANY);
    toolbar->AddTool(1, wxS("a"), wxBitmap(16, 16));
    // `Realize()` has to come first, as a wxWidgets toolbar has no proper best size until its
    // tools are laid out.
    toolbar->Realize();
    ASSERT_TRUE(f.manager.AddPane(toolbar, wxPaneInfo()));
    // A real toolbar is measured by its best size and not by its client size, and it gets one more
    // pixel of height.
    const wxSize expected = toolbar->GetBestSize() + wxSize(0, 1);
    for (const wxSize& best : f.Pane(toolbar).best_sizes)
        EXPECT_EQ(best, expected);

    // A failed search still returns a record, one without a window. Callers must test `window` to
    // know whether anything was found.
    EXPECT_FALSE(f.manager.GetPane(wxS("no such pane")).window);
    EXPECT_FALSE(f.manager.GetPane(new wxPanel(f.frame)).window);
}

TEST(DockLayout, InsertPaneMakesRoomAtItsLevel)
{
    DockFrame f;
    wxPanel* a = f.Add(Place(wxPaneInfo::DockTop, 0, 0, 0));
    wxPanel* b = f.Add(Place(wxPaneInfo::DockTop, 0, 1, 0));
    wxPanel* floating = f.Add(Place(wxPaneInfo::DockTop, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneFloating));
    wxPanel* fresh = new wxPanel(f.frame);
    // Opening a row at 0 moves the docked panes from that row inward: `a` goes from 0 to 1 and `b`
    // from 1 to 2. The floating pane at the same place is left alone.
    ASSERT_TRUE(f.manager.InsertPane(fresh, Place(wxPaneInfo::DockTop, 0, 0, 0), wxFrameManager::InsertLevelRow));
    EXPECT_EQ(f.Pane(a).row, 1);
    EXPECT_EQ(f.Pane(b).row, 2);
    // No `Update()` is called in this test, so the numbers are those `InsertPane` wrote, before a
    // layout could renumber the rows.
    EXPECT_EQ(f.Pane(floating).row, 0);
    EXPECT_EQ(f.Pane(fresh).row, 0);

    // Level 0 shifts positions; a managed window only takes the new place.
    ASSERT_TRUE(f.manager.InsertPane(b, Place(wxPaneInfo::DockTop, 0, 1, 0), wxFrameManager::InsertLevelPane));
    // `a` was at row 1, position 0, just where `b` is put, so it moves on to position 1 while `b`
    // leaves row 2 for that place.
    EXPECT_EQ(f.Pane(a).position, 1);
    EXPECT_EQ(f.Pane(b).row, 1);
    EXPECT_EQ(f.Pane(b).position, 0);
    // Level 2 moves layers out.
    ASSERT_TRUE(f.manager.InsertPane(fresh, Place(wxPaneInfo::DockTop, 0, 0, 0), wxFrameManager::InsertLevelLayer));
    // Inserting a layer moves `a` out to layer 1. The managed pane `fresh` keeps the layer asked
    // for and does not move itself.
    EXPECT_EQ(f.Pane(a).layer, 1);
    EXPECT_EQ(f.Pane(fresh).layer, 0);
}

TEST(DockLayout, EveryDockedPaneHearsItsSideAtEachLayout)
{
    DockFrame f;
    std::map<wxWindow*, std::vector<int>> heard;
    auto listen = [&heard](wxWindow* w) {
        // Each listener is bound to the pane's own window, so a record under `heard[w]` proves
        // that the event reached that window and not merely the frame.
        w->Bind(wxEVT_AUI_LAYOUT, [&heard, w](wxFrameManagerEvent& e) {
            ASSERT_TRUE(e.pane);
            EXPECT_EQ(e.pane->window, w);
            heard[w].push_back(e.direction);
        });
    };
    wxPanel* right = f.Add(Place(wxPaneInfo::DockRight));
    wxPanel* hidden = f.Add(Place(wxPaneInfo::DockBottom, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneHidden));
    wxPaneInfo floatInfo = Place(wxPaneInfo::DockLeft, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneFloating);
    floatInfo.float_pos = wxPoint(800, 100);
    floatInfo.float_size = wxSize(150, 120);
    wxPanel* floating = f.Add(floatInfo);
    for (wxWindow* w : {(wxWindow*)right, (wxWindow*)hidden, (wxWindow*)floating})
        listen(w);
    f.manager.Update();
    // The second layout tells a notice sent at each layout from one sent only when a pane is first
    // placed.
    f.manager.Update();
    EXPECT_EQ(heard[right], (std::vector<int>{2, 2}));
    // A hidden pane is told its side as well, once for each layout, although it takes up no space.
    EXPECT_EQ(heard[hidden], (std::vector<int>{3, 3}));
    // Once from this manager before its frame is made, then as the centre of the frame's own.
    EXPECT_EQ(heard[floating], (std::vector<int>{0, 5}));
    ASSERT_TRUE(f.Pane(floating).frame);
    EXPECT_EQ(floating->GetParent(), f.Pane(floating).frame);
}

TEST(DockLayout, DetachingAFloatingPaneClosesItsFrameAndKeepsTheWindow)
{
    DockFrame f;
    wxPaneInfo info = Place(wxPaneInfo::DockLeft, 0, 0, 0, wxPaneInfo::PaneDefaultState | wxPaneInfo::PaneFloating);
    info.float_pos = wxPoint(800, 200);
    info.float_size = wxSize(160, 90);
    wxPanel* panel = f.Add(info);
    f.manager.Update();
    Pump();
    wxWindow* floatingFrame = f.Pane(panel).frame;
    ASSERT_TRUE(floatingFrame);
    // The lookup also works the other way round: given the floating frame, it finds the window
    // inside.
    EXPECT_EQ(f.manager.GetPaneWindow(floatingFrame), panel);
    EXPECT_EQ(floatingFrame->GetClientSize(), wxSize(160, 90));

    ASSERT_TRUE(f.manager.DetachPane(panel));
    // The first call removed the record, so a second one finds nothing and reports failure.
    EXPECT_FALSE(f.manager.DetachPane(panel));
    EXPECT_EQ(panel->GetParent(), f.frame);
    // The frame is hidden at once but deleted later. No events have been handled since, so the
    // pointer may still be followed here.
    EXPECT_FALSE(floatingFrame->IsShown());
    // The window itself lives on as a child of the main frame, and only its record is gone.
    EXPECT_FALSE(f.Pane(panel).window);
    f.manager.Update();
    Pump();
    // The old frame is gone after the layout and the event loop have run. From here on the pointer
    // serves only for comparison.
    EXPECT_TRUE(wxTopLevelWindows.Find(floatingFrame) == nullptr);
}
