// Layout strings: written in their fixed format, read back into the same layout, and refused or
// stopped where the text does not fit the manager.
#include "dock_fixture.h"

using namespace docktest;

namespace
{
// The name is the key under which the layout text finds a pane again, so each pane in one frame
// gets a different one. The row is zero unless given.
wxPaneInfo Named(const wxString& name, const wxString& caption, int direction, int row = 0)
{
    wxPaneInfo info = Place(direction, 0, row);
    info.name = name;
    info.caption = caption;
    return info;
}
}  // namespace

TEST(DockPerspective, PaneEntryIsWrittenInItsFixedFormat)
{
    DockFrame f;
    f.Add(Named(wxS("main"), wxS("Image|A"), wxPaneInfo::DockLeft));
    // Saved before the first Update there is no dock yet, so the text ends with the pane's entry.
    // The bar in the caption is written with a backslash before it, since a bare bar would end the
    // entry.
    const wxString text = f.manager.SavePerspective();
    EXPECT_EQ(text, wxS("layout1|name=main;caption=Image\\|A;state=16779260;dir=4;layer=0;row=0;pos=0;prop=100000;"
                        "minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;floatw=-1;floath=-1|"));
    f.manager.Update();
    // Update creates the dock, and its size follows the panes, keyed by direction, layer and row:
    // 4,0,0 is the left dock.
    EXPECT_TRUE(f.manager.SavePerspective().EndsWith(wxS("|dock_size(4,0,0)=102|")));
}

TEST(DockPerspective, SaveAndLoadGiveBackTheSameLayout)
{
    DockFrame f;
    wxPaneInfo centre;
    centre.CenterPane();
    centre.name = wxS("content");
    wxPanel* content = f.Add(centre);
    wxPanel* left = f.Add(Named(wxS("left;1"), wxS("Left; pane"), wxPaneInfo::DockLeft));
    wxPanel* top = f.Add(Named(wxS("top|2"), wxS("Top | pane"), wxPaneInfo::DockTop));
    wxPanel* bottom = f.Add(Named(wxS("bottom"), wxS("ends in \\"), wxPaneInfo::DockBottom, 1));
    f.Pane(bottom).min_size = wxSize(40, 50);
    f.Pane(bottom).max_size = wxSize(400, 300);
    f.Pane(top).float_pos = wxPoint(30, 40);
    f.Pane(top).float_size = wxSize(200, 100);
    f.manager.Update();
    // The dock exists only after the Update above. The second Update lays the panes out with the
    // new size, so that the saved text and the recorded rectangles agree.
    f.Dock(wxPaneInfo::DockLeft, 0, 0)->size = 180;
    f.manager.Update();
    const wxString saved = f.manager.SavePerspective();
    std::map<wxWindow*, wxRect> rects;
    for (wxWindow* w : {(wxWindow*)content, (wxWindow*)left, (wxWindow*)top, (wxWindow*)bottom})
        rects[w] = f.Pane(w).rect;

    // Scramble everything the text holds, then read it back.
    f.Pane(left).direction = wxPaneInfo::DockRight;
    f.Pane(left).caption = wxS("changed");
    f.Pane(top).layer = 3;
    f.Pane(top).proportion = 7;
    f.Pane(bottom).state |= wxPaneInfo::PaneHidden;
    f.Pane(bottom).min_size = wxDefaultSize;
    f.manager.Update();
    // This dock exists only because the left pane was moved. If the load kept it, the text saved
    // afterwards would have an extra dock_size entry and differ.
    f.Dock(wxPaneInfo::DockRight, 0, 0)->size = 60;

    ASSERT_TRUE(f.manager.LoadPerspective(saved));
    EXPECT_EQ(f.manager.SavePerspective(), saved);
    EXPECT_EQ(f.Pane(left).caption, wxS("Left; pane"));
    EXPECT_EQ(f.Pane(top).caption, wxS("Top | pane"));
    EXPECT_EQ(f.Pane(bottom).caption, wxS("ends in \\"));
    EXPECT_EQ(f.Pane(bottom).max_size, wxSize(400, 300));
    EXPECT_EQ(f.Pane(top).float_size, wxSize(200, 100));
    // Buttons are not in the text: the load must neither lose nor double them.
    EXPECT_EQ(f.Pane(left).buttons.GetCount(), 1u);
    // Rectangles are not in the text either, so they match only if the load lays the panes out
    // again.
    for (auto& [window, rect] : rects)
        EXPECT_EQ(f.Pane(window).rect, rect) << f.Pane(window).name;
    EXPECT_EQ(f.Dock(wxPaneInfo::DockLeft, 0, 0)->size, 180);
}

TEST(DockPerspective, KeysIgnoreCaseAndOtherVersionsAreRefused)
{
    DockFrame f;
    wxPanel* a = f.Add(Named(wxS("a"), wxS("A"), wxPaneInfo::DockLeft));
    f.manager.Update();
    // The version is checked before anything is touched: the pane is neither moved nor hidden.
    EXPECT_FALSE(f.manager.LoadPerspective(wxS("layout2|NAME=a;dir=2|"), false));
    EXPECT_EQ(f.Pane(a).direction, wxPaneInfo::DockLeft);
    EXPECT_FALSE(f.Pane(a).state & wxPaneInfo::PaneHidden);

    // Spaces around keys and values are dropped, and the unknown key is skipped.
    ASSERT_TRUE(f.manager.LoadPerspective(wxS(" layout1 |NAME=a; Dir = 2 ;State=16779260;junk=1|"), true));
    EXPECT_EQ(f.Pane(a).direction, wxPaneInfo::DockRight);
    // A key left out does not keep its old value: "A" becomes empty.
    EXPECT_EQ(f.Pane(a).caption, wxS(""));
    EXPECT_TRUE(f.Dock(wxPaneInfo::DockRight, 0, 0));
}

TEST(DockPerspective, UnknownPaneStopsTheLoadAndAnEmptyLayoutHidesAll)
{
    DockFrame f;
    wxPanel* a = f.Add(Named(wxS("a"), wxS("A"), wxPaneInfo::DockLeft));
    wxPanel* b = f.Add(Named(wxS("b"), wxS("B"), wxPaneInfo::DockTop));
    f.manager.Update();
    // Entries are applied in order after all panes are hidden: "a" moves and shows, "ghost" ends
    // the load, and "b" stays hidden.
    EXPECT_FALSE(f.manager.LoadPerspective(
        wxS("layout1|name=a;state=16779260;dir=3|name=ghost;dir=1|name=b;state=16779260;dir=1|dock_size(3,0,0)=90|"),
        true));
    EXPECT_EQ(f.Pane(a).direction, wxPaneInfo::DockBottom);
    EXPECT_FALSE(f.Pane(a).state & wxPaneInfo::PaneHidden);
    EXPECT_TRUE(f.Pane(b).state & wxPaneInfo::PaneHidden);
    // The old docks are gone, and the load ended before the dock_size entry and the layout that
    // would make new ones.
    EXPECT_EQ(f.manager.GetDocks().GetCount(), 0u);

    ASSERT_TRUE(f.manager.LoadPerspective(wxS("layout1|"), false));
    EXPECT_TRUE(f.Pane(a).state & wxPaneInfo::PaneHidden);
    EXPECT_TRUE(f.Pane(b).state & wxPaneInfo::PaneHidden);
    EXPECT_EQ(f.manager.GetDocks().GetCount(), 0u);
}
