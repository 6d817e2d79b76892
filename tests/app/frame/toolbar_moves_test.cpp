// The toolbars as a user moves them about the main window on the small screen under a window
// manager: dragged by their grippers through the rows, torn off and floated, floated back into a
// row, and the program started again; after every step each ticked toolbar shows all its tools,
// docked or floating, and the ticks stay as the user set them.
#include "dock_fixture.h"
#include "small_screen.h"

#include "frame/docking/wxFloatingPane.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"

#include <wx/config.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace docktest;

namespace
{
class SmallScreenToolbars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(frametest::WindowManagerRuns()) << "no window manager on the test's screen";
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        Start();
    }
    void TearDown() override
    {
        m_frame.reset();
        wxConfigBase::Get()->DeleteGroup(wxS("/Settings/Toolbars"));
        ocToolBar::ReadStatesFromStore();
    }

    // The program's start: the frame made from the stored layout, then shown; `beforeShown` looks
    // at it in between.
    void Start(const std::function<void()>& beforeShown = nullptr)
    {
        m_frame.reset();
        m_frame = std::make_unique<octest::MainFrame>();
        if (beforeShown)
            beforeShown();
        Frame()->Show();
        ASSERT_TRUE(frametest::ShownAndAtRest(Frame()));
        Settle();
    }
    ocFrame* Frame() const { return m_frame->get(); }

    // Lets the windows come to rest after a step: the floating ones are framed and placed by the
    // window manager in their own time.
    void Settle()
    {
        Pump();
        for (ocToolBarState* state : ocToolBar::ToolBars)
            if (wxTopLevelWindow* floating = FloatingFrame(state))
            {
                EXPECT_TRUE(frametest::ShownAndAtRest(floating)) << state->m_name;
            }
        Pump();
    }
    wxTopLevelWindow* FloatingFrame(ocToolBarState* state) const
    {
        if (!state->m_window)
            return nullptr;
        return dynamic_cast<wxTopLevelWindow*>(Frame()->m_Manager.GetPane(state->m_window).frame);
    }
    std::vector<ocToolBarState*> Ticked() const
    {
        std::vector<ocToolBarState*> ticked;
        for (ocToolBarState* state : ocToolBar::ToolBars)
            if (state->m_visible)
                ticked.push_back(state);
        return ticked;
    }

    // Where a toolbar is taken hold of, on the screen: a docked one by its gripper, a floating one
    // by its window's title.
    wxPoint Handle(ocToolBarState* state)
    {
        if (wxTopLevelWindow* floating = FloatingFrame(state))
            return floating->GetScreenPosition() + wxPoint(30, 6);
        wxPaneInfo& pane = Frame()->m_Manager.GetPane(state->m_window);
        wxDockUIPartArray& parts = Frame()->m_Manager.GetParts();
        for (size_t i = 0; i < parts.GetCount(); ++i)
            if (parts[i].type == wxDockUIPart::PartGripper && parts[i].pane == &pane)
                return Frame()->ClientToScreen(parts[i].rect.GetPosition() + wxPoint(parts[i].rect.width / 2, 4));
        return wxDefaultPosition;
    }

    // Takes hold of the toolbar and drags it through `path` (points in the frame's client area),
    // releasing it at the last point.
    void Drag(ocToolBarState* state, const std::vector<wxPoint>& path)
    {
        const wxPoint from = Handle(state);
        ASSERT_NE(from, wxDefaultPosition) << state->m_name << " has no handle";
        Pointer pointer;
        pointer.MoveTo(from);
        pointer.Press();
        wxPoint at = from;
        for (const wxPoint& client : path)
        {
            const wxPoint to = Frame()->ClientToScreen(client);
            for (int i = 1; i <= 4; ++i)
                pointer.MoveTo(at + (to - at) * i / 4);
            at = to;
        }
        pointer.Release();
        Settle();
    }

    std::unique_ptr<octest::MainFrame> m_frame;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}
}  // namespace

// The Standard toolbar dragged from the top row down through the others into the picture floats
// with all its tools, and stays ticked.
TEST_F(SmallScreenToolbars, ATornOffToolbarDraggedThroughTheRowsFloatsWhole)
{
    ocToolBarState* standard = ocToolBar::GetByName(wxS("Standard"));
    ASSERT_TRUE(standard && standard->m_visible);
    const wxPoint start = Frame()->ScreenToClient(Handle(standard));
    const wxSize client = Frame()->GetClientSize();
    std::vector<wxPoint> path;
    for (int y = start.y; y < client.y / 2; y += 12)
        path.push_back(wxPoint(start.x + 20, y));
    Drag(standard, path);
    EXPECT_TRUE(FloatingFrame(standard)) << "the toolbar did not float";
    EXPECT_EQ(Lines(frametest::ToolbarsAmiss(Frame())), "");
}

// Seeded random sequences of drags through the rows and the picture, of floating toolbars taken
// back into the rows, and of new starts: after each step every ticked toolbar shows whole.
TEST_F(SmallScreenToolbars, EveryTickedToolbarShowsWholeAfterEachMoveAndRestart)
{
    const std::vector<ocToolBarState*> ticked = Ticked();
    ASSERT_FALSE(ticked.empty());
    for (unsigned seed : {1u, 2u, 3u})
    {
        std::mt19937 random(seed);
        std::ostringstream steps;
        for (int step = 0; step < 10; ++step)
        {
            const std::vector<ocToolBarState*> now = Ticked();
            ASSERT_EQ(now.size(), ticked.size());
            if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
            {
                steps << " restart;";
                Start();
            }
            else
            {
                ocToolBarState* state = now[std::uniform_int_distribution<size_t>(0, now.size() - 1)(random)];
                const wxSize client = Frame()->GetClientSize();
                // Through the rows along the top, where toolbars dock, and dropped there or
                // anywhere in the window, the picture included, where they float.
                std::uniform_int_distribution<int> across(10, client.x - 10), rows(2, 140), anywhere(2, client.y - 2);
                std::vector<wxPoint> path;
                for (int i = 0; i < 3; ++i)
                    path.push_back(wxPoint(across(random), i == 2 && random() % 2 ? anywhere(random) : rows(random)));
                steps << " " << state->m_name << (FloatingFrame(state) ? " floating" : " docked") << " to "
                      << path.back().x << "," << path.back().y << ";";
                Drag(state, path);
            }
            EXPECT_EQ(Lines(frametest::ToolbarsAmiss(Frame())), "") << "seed " << seed << ":" << steps.str();
            if (HasFailure())
                return;
        }
    }
}

// A toolbar left floating comes up with the next start above the main window, and stays above it
// when the user clicks into the main window.
TEST_F(SmallScreenToolbars, AFloatingToolbarComesUpAboveTheMainWindowAfterARestart)
{
    ocToolBarState* standard = ocToolBar::GetByName(wxS("Standard"));
    ASSERT_TRUE(standard);
    Drag(standard, {wxPoint(300, Frame()->GetClientSize().y / 2)});
    ASSERT_TRUE(FloatingFrame(standard));
    EXPECT_FALSE(wxConfigBase::Get()->ReadBool(wxS("/Settings/Toolbars/Standard/docked"), true))
        << "the tear-off was not stored";
    // The toolbars' states are read again from the store at the start.
    Start([&] {
        wxTopLevelWindow* early = FloatingFrame(ocToolBar::GetByName(wxS("Standard")));
        ASSERT_TRUE(early);
        EXPECT_FALSE(early->IsShown()) << "shown before the main window";
    });
    wxTopLevelWindow* floating = FloatingFrame(ocToolBar::GetByName(wxS("Standard")));
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->IsShownOnScreen());
    EXPECT_TRUE(frametest::StackedAbove(floating, Frame())) << "under the main window";

    // A click into the main window, away from the floating one.
    const wxRect away = floating->GetScreenRect();
    const wxRect client(Frame()->GetScreenPosition(), Frame()->GetClientSize());
    const wxPoint click(away.x > client.x + client.width / 2 ? client.x + 40 : client.GetRight() - 40,
                        client.y + client.height / 2);
    Pointer pointer;
    pointer.MoveTo(click);
    pointer.Press();
    pointer.Release();
    Settle();
    EXPECT_TRUE(frametest::StackedAbove(floating, Frame())) << "under the main window after a click into it";
    EXPECT_EQ(Lines(frametest::ToolbarsAmiss(Frame())), "");
}

namespace
{
// The ticked toolbars in the order a user reads them: row by row down the window, each row
// from left to right.
std::vector<std::string> ReadingOrder()
{
    std::vector<std::pair<wxPoint, std::string>> places;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_visible && state->m_window)
        {
            const wxPoint at = state->m_window->GetScreenPosition();
            places.push_back({wxPoint(at.y, at.x), state->m_name.utf8_string()});
        }
    std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
        return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
    });
    std::vector<std::string> names;
    for (const auto& place : places)
        names.push_back(place.second);
    return names;
}
}  // namespace

// Toolbars stored in rows of another order than their list's come back in the stored order, with
// each start; one stored along the left side, where toolbars do not go, lies along the top whole.
TEST_F(SmallScreenToolbars, AStoredLayoutComesBackInItsRowOrder)
{
    wxConfigBase* store = wxConfigBase::Get();
    const std::vector<std::string> order = {"Tools", "Image", "Import export", "Standard", "View"};
    for (size_t row = 0; row < order.size(); ++row)
    {
        const wxString group = wxS("/Settings/Toolbars/") + wxString::FromUTF8(order[row]) + wxS("/");
        store->Write(group + wxS("visible"), true);
        store->Write(group + wxS("docked"), true);
        store->Write(group + wxS("dock at"), order[row] == "View" ? wxS("left") : wxS("top"));
        store->Write(group + wxS("row"), static_cast<long>(row));
        store->Write(group + wxS("position"), 0L);
    }
    for (int start = 0; start < 2; ++start)
    {
        Start();
        EXPECT_EQ(ReadingOrder(), order) << "start " << start;
        EXPECT_EQ(Lines(frametest::ToolbarsAmiss(Frame())), "") << "start " << start;
        const wxRect view = ocToolBar::GetByName(wxS("View"))->m_window->GetScreenRect();
        EXPECT_LE(view.GetBottom(), frametest::PictureRect(Frame()).GetTop()) << "start " << start << ": View is not above the picture";
    }
}
