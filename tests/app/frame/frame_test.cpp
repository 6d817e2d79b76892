// The main frame's construction, its window state in the settings, closing, and the pictures of
// its tools.
#include "app/views/views_fixture.h"
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "startup/ocApplication.h"
#include "views/ocPanoramaWindow.h"

#include "dialogs/ocLocalizedDialog.h"
#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocTiming.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const wxString kMainWindow = "/Settings/Main window";

// A frame whose window state the test sets, since no window manager maximises or minimises it.
class StatedFrame : public ocFrame
{
public:
    StatedFrame() :
        ocFrame(octest::Application().m_docManager, nullptr, wxID_ANY, "The Oculith", wxPoint(30, 40), wxSize(800, 600),
                wxDEFAULT_FRAME_STYLE, "frame")
    {
    }
    bool IsMaximized() const override { return m_maximized; }
    bool IsIconized() const override { return m_iconized; }
    ocPanoramaWindow* GetPanoramaWindow() override { return m_window; }

    bool m_maximized = false;
    bool m_iconized = false;
    ocPanoramaWindow* m_window = nullptr;
};

// An image window that records where it is asked to scroll, showing `m_shows`.
class ScrollRecorder : public ocPanoramaWindow
{
public:
    explicit ScrollRecorder(wxWindow* parent) : ocPanoramaWindow(parent) {}
    ocImage* GetCurrentImage() override { return m_shows; }
    ocPoint GetScroll() override { return ocPoint(70, 90); }
    void ScrollTo(ocPoint point) override { m_scrolls.push_back(point); }

    ocImage* m_shows = nullptr;
    std::vector<ocPoint> m_scrolls;
};

std::map<std::string, long> StoredGeometry()
{
    std::map<std::string, long> stored;
    wxConfigBase* config = wxConfigBase::Get();
    for (const char* key : {"maximized", "left", "top", "width", "height"})
    {
        long value = 0;
        if (config->Read(kMainWindow + "/" + key, &value))
            stored[key] = value;
    }
    return stored;
}

class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!octest::Application().m_docManager)
            octest::Application().CreateDocumentManager();
        wxConfigBase::Get()->DeleteGroup(kMainWindow);
        wxConfigBase::Get()->DeleteGroup("/Settings/Import");
        // The frame reads its toolbar size when it builds its toolbars: small tools, 16 pixels.
        wxConfigBase::Get()->Write("/Settings/Toolbars/size", "small");
    }
};

TEST_F(Frame, BuildsItsControlsAndStoresNoGeometryWhileBeingBuilt)
{
    octest::MainFrame frame;
    EXPECT_FALSE(frame->m_Constructing);
    EXPECT_TRUE(StoredGeometry().empty());
    ASSERT_NE(frame->m_Splitter, nullptr);
    EXPECT_EQ(frame->m_Splitter->GetName(), "splitter");
    EXPECT_EQ(frame->m_Splitter->GetMinimumPaneSize(), 1);
    ASSERT_NE(frame->m_StatusBar, nullptr);
    EXPECT_EQ(frame->GetStatusBar(), frame->m_StatusBar);
    EXPECT_EQ(frame->m_StatusBar->GetId(), ocID_STATUS_BAR_WINDOW);
    EXPECT_EQ(frame->m_StatusBar->GetFieldsCount(), 2);
    EXPECT_EQ(frame->m_ZoomIndex, 15);
    EXPECT_EQ(ocFrame::m_ZoomTable[frame->m_ZoomIndex], 1.0);
    EXPECT_EQ(frame->m_MouseMode, 0);
    EXPECT_TRUE(frame->GetWindowStyle() & wxTAB_TRAVERSAL);
    EXPECT_TRUE(frame->GetIcon().IsOk());
    // The docking manager is the first handler of the frame's events.
    EXPECT_EQ(frame->GetEventHandler(), &frame->m_Manager);
    EXPECT_EQ(frame->m_Manager.GetFlags(), 25u);
}

TEST_F(Frame, ImportRotationAndItsToolPictureComeFromTheSettings)
{
    const int kNothing = -1;
    struct Case
    {
        int stored;
        bool lock;
        int rotation, index;
        const wchar_t* icon;
    } cases[] = {
        // A number that is no rotation imports as the entry the drop-down then shows.
        {kNothing, false, 0, 0, L"import_images"}, {1, false, 1, 1, L"import_right_90"},
        {3, true, 3, 2, L"import_left_90"},        {2, false, 2, 3, L"import_180"},
        {7, false, 0, 0, L"import_images"},        {INT_MAX, false, 0, 0, L"import_images"},
        {INT_MIN, false, 0, 0, L"import_images"},  {-3, false, 0, 0, L"import_images"},
    };
    for (const Case& c : cases)
    {
        if (c.stored == kNothing)
            wxConfigBase::Get()->DeleteEntry("/Settings/Import/rotation");
        else
            app->WriteProfileInt("Settings/Import", "rotation", c.stored);
        app->WriteProfileBool("Settings/Import", "lock rotation", c.lock);
        octest::MainFrame frame;
        EXPECT_EQ(frame->m_ImportRotation, c.rotation) << c.stored;
        EXPECT_EQ(frame->m_ImportRotationIndex, c.index) << c.stored;
        EXPECT_EQ(frame->m_LockRotation, c.lock) << c.stored;
        ASSERT_EQ(ocToolBar::ToolBarIcons.count(ocID_IMPORT_IMAGES), 1u);
        EXPECT_STREQ(ocToolBar::ToolBarIcons[ocID_IMPORT_IMAGES]->icon, c.icon) << c.stored;
        // The tool's picture in the toolbars' size.
        const wxImage shown = frame->GetBitmapForId(ocID_IMPORT_IMAGES).ConvertToImage();
        const wxImage expected = ocNamedBitmap::GetByName((wxString(c.icon) + "_16").wc_str()).ConvertToImage();
        ASSERT_TRUE(shown.IsOk());
        EXPECT_EQ(shown.GetWidth(), 16);
        EXPECT_EQ(memcmp(shown.GetData(), expected.GetData(), 16 * 16 * 3), 0) << c.stored;
    }
}

TEST_F(Frame, PicturesByCommandAndByName)
{
    octest::MainFrame frame;
    EXPECT_EQ(frame->GetBitmapForId(ocID_ZOOM_IN).GetWidth(), 16);
    frame->m_ToolbarSize = 2;
    EXPECT_EQ(frame->GetBitmapForId(ocID_ZOOM_IN).GetWidth(), 32);
    // A command no toolbar carries has no picture.
    EXPECT_FALSE(frame->GetBitmapForId(ocID_TIMERS).IsOk());
    // "approve" itself is not registered: its small picture stands in.
    const wxBitmap approve = ocFrame::GetBitmapResource("toolbar_bitmaps/approve.xpm");
    ASSERT_TRUE(approve.IsOk());
    EXPECT_EQ(approve.GetWidth(), 16);
    EXPECT_FALSE(ocFrame::GetBitmapResource("toolbar_bitmaps/nothing.xpm").IsOk());
    EXPECT_TRUE(ocFrame::GetIconResource("toolbar_bitmaps/approve.xpm").IsOk());
    EXPECT_FALSE(ocFrame::GetIconResource("toolbar_bitmaps/approve.png").IsOk());
}

TEST_F(Frame, WindowStateGoesToTheSettingsUnlessMinimised)
{
    StatedFrame* frame = new StatedFrame;
    auto send = [&](wxEvent& event)
    {
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    // Shown on a screen without a window manager, the frame's rectangle is its own.
    frame->Show();
    ASSERT_TRUE(viewstest::Pump([&] { return frame->IsShownOnScreen(); }));
    viewstest::Flush();
    const wxRect where = frame->GetScreenRect();

    // A size event: the place and size the window has on the screen, whatever size the event
    // carries (it leaves out a window manager's frame until the manager has told its size).
    wxSizeEvent size(wxSize(1000, 700), frame->GetId());
    send(size);
    EXPECT_EQ(StoredGeometry(), (std::map<std::string, long>{{"maximized", 0},
                                                             {"left", where.x},
                                                             {"top", where.y},
                                                             {"width", where.width},
                                                             {"height", where.height}}));

    // Maximised: a move stores only the state, a size event nothing; the normal geometry stays.
    frame->m_maximized = true;
    wxMaximizeEvent maximize(frame->GetId());
    send(maximize);
    EXPECT_EQ(StoredGeometry()["maximized"], 1);
    wxConfigBase::Get()->Write(kMainWindow + "/maximized", 0);
    wxMoveEvent move(wxPoint(5, 6), frame->GetId());
    send(move);
    wxSizeEvent maximal(wxSize(1280, 1024), frame->GetId());
    send(maximal);
    EXPECT_EQ(StoredGeometry(), (std::map<std::string, long>{{"maximized", 1},
                                                             {"left", where.x},
                                                             {"top", where.y},
                                                             {"width", where.width},
                                                             {"height", where.height}}));

    // Back to normal: a move stores the frame's place and size.
    frame->m_maximized = false;
    send(maximize);
    EXPECT_EQ(StoredGeometry()["maximized"], 0);
    wxConfigBase::Get()->DeleteGroup(kMainWindow);
    send(move);
    EXPECT_EQ(StoredGeometry(), (std::map<std::string, long>{{"maximized", 0},
                                                             {"left", where.x},
                                                             {"top", where.y},
                                                             {"width", where.width},
                                                             {"height", where.height}}));

    // Minimised, nothing is stored at all.
    wxConfigBase::Get()->DeleteGroup(kMainWindow);
    frame->m_iconized = true;
    send(size);
    send(move);
    send(maximize);
    EXPECT_TRUE(StoredGeometry().empty());
    delete frame;
}

TEST_F(Frame, MovingOrResizingTheWindowScrollsTheImageAgain)
{
    StatedFrame* frame = new StatedFrame;
    ScrollRecorder* window = new ScrollRecorder(frame);
    frame->m_window = window;
    auto send = [&](wxEvent& event)
    {
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    };
    wxSizeEvent size(wxSize(900, 650), frame->GetId());
    wxMoveEvent move(wxPoint(5, 6), frame->GetId());
    wxMaximizeEvent maximize(frame->GetId());
    auto sendAll = [&] {
        window->m_scrolls.clear();
        for (wxEvent* event : std::initializer_list<wxEvent*>{&size, &move, &maximize})
            send(*event);
        return window->m_scrolls.size();
    };
    // Without an image there is nothing to scroll.
    EXPECT_EQ(sendAll(), 0u);

    ocImage shown;
    window->m_shows = &shown;
    EXPECT_EQ(sendAll(), 3u);
    for (const ocPoint& scroll : window->m_scrolls)
        EXPECT_EQ(scroll, ocPoint(70, 90));
    frame->m_maximized = true;
    EXPECT_EQ(sendAll(), 3u);
    // Minimised, no window is touched.
    frame->m_iconized = true;
    EXPECT_EQ(sendAll(), 0u);
    frame->m_window = nullptr;
    delete frame;
}

TEST_F(Frame, ClosingWaitsForUnappliedChangesAndRunningWork)
{
    octest::MainFrame frame;
    // True when the close goes on to the framework's handling (which closes the project and the
    // frame), false when it is refused.
    auto closes = [&]
    {
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
        close.SetEventObject(frame.get());
        close.SetCanVeto(true);
        frame->OnCloseWindow(close);
        EXPECT_NE(close.GetVeto(), close.GetSkipped());
        return close.GetSkipped();
    };
    {
        octest::ChangedDialog changed;
        EXPECT_FALSE(closes());
    }
    app->ShowProgress(0, L"Working");
    EXPECT_FALSE(closes());
    // The progress dialog goes when the work is over and the program is idle again.
    app->HideProgress();
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(closes());

    // Exit, preferences and about wait for the same two things.
    auto enabled = [&](int id)
    {
        wxUpdateUIEvent update(id);
        update.Enable(true);
        frame->GetEventHandler()->ProcessEvent(update);
        return update.GetEnabled();
    };
    EXPECT_TRUE(enabled(wxID_EXIT));
    {
        octest::ChangedDialog changed;
        for (int id : {wxID_EXIT, wxID_PREFERENCES, wxID_ABOUT})
            EXPECT_FALSE(enabled(id)) << id;
    }
    app->ShowProgress(0, L"Working");
    EXPECT_FALSE(enabled(wxID_ABOUT));
    app->HideProgress();
    wxTheApp->ProcessIdle();
}

TEST_F(Frame, KeepsItsOwnDefaultItem)
{
    octest::MainFrame frame;
    wxWindow* first = frame->m_Splitter;
    EXPECT_EQ(frame->SetDefaultItem(first), nullptr);
    EXPECT_EQ(frame->GetDefaultItem(), first);
    EXPECT_EQ(frame->SetDefaultItem(frame->m_StatusBar), first);
    EXPECT_EQ(frame->GetDefaultItem(), frame->m_StatusBar);
}

TEST_F(Frame, TheRecentFileListLetsGoOfTheMenusOfAFrameThatGoes)
{
    std::optional<octest::MainFrame> frame;
    frame.emplace();
    wxFileHistory* history = octest::Application().m_docManager->GetFileHistory();
    ASSERT_NE(history, nullptr);
    const wxList menus = history->GetMenus();
    wxMenuBar* bar = (*frame)->GetMenuBar();
    EXPECT_TRUE(menus.Member(bar->GetMenu(static_cast<size_t>(bar->FindMenu(_("&File"))))));
    // The manager outlives the frame; a menu it kept would be updated after being deleted.
    frame.reset();
    EXPECT_EQ(history->GetMenus().GetCount(), menus.GetCount() - 1);
}

TEST_F(Frame, TimersCommandShowsTheTimingWindowWhichGoesWithTheFrame)
{
    std::optional<octest::MainFrame> frame;
    frame.emplace();
    octest::Application().CreateTimingWindow();
    ocTiming* timing = pTiming->GetWindow();
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->GetParent(), frame->get());
    EXPECT_EQ(timing->GetId(), ocTiming::ID_TIMING);
    EXPECT_FALSE(timing->IsShown());
    wxCommandEvent timers(wxEVT_MENU, ocID_TIMERS);
    (*frame)->GetEventHandler()->ProcessEvent(timers);
    EXPECT_TRUE(timing->IsShown());
    // The frame takes the timing window along; the stage timers stay.
    frame.reset();
    EXPECT_EQ(pTiming->GetWindow(), nullptr);
}
}  // namespace

// A window made smaller than its toolbars and its panes' scroll bars need is laid out without the
// toolkit complaining, empty, with a project and with pictures in its panes, and comes back whole.
TEST_F(Frame, ShrinkingTheWindowFarLeavesTheToolkitNothingToComplainAbout)
{
    octest::MainFrame frame;
    frame->Show();
    // Each size is laid out by the toolkit as the user would see it, and what it said is kept.
    auto complaintsOnTheWay = [&] {
        ::testing::internal::CaptureStderr();
        for (const wxSize& size : {wxSize(200, 200), wxSize(300, 400), wxSize(120, 90), wxSize(800, 600)})
        {
            frame->SetSize(size);
            for (int i = 0; i < 10; ++i)
            {
                wxMilliSleep(20);
                wxTheApp->Yield(true);
            }
        }
        std::string complaints;
        std::istringstream said(::testing::internal::GetCapturedStderr());
        for (std::string line; std::getline(said, line);)
            if (line.find("Gtk-CRITICAL") != std::string::npos || line.find("Gtk-WARNING") != std::string::npos)
                complaints += line + "\n";
        return complaints;
    };
    EXPECT_EQ(complaintsOnTheWay(), "");
    ocPanoramaDoc* doc = octest::NewProject();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(complaintsOnTheWay(), "");
    octest::ImportHill(doc);
    EXPECT_EQ(complaintsOnTheWay(), "");
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
}
