// Every window of the program that holds the mouse through a press lets go of it however the press
// ends, driven with the real pointer: a click, a double-click, a drag, a release away from the
// window, a window to answer coming up while the button is held, work that takes the input from
// every window while the button is let go. After each, the next click elsewhere reaches the window
// it is aimed at, and the project's list of images is as it was unless its strip was dragged in.
// The windows are those the program's source shows taking the mouse: one the sweep does not know
// fails it.
#include "ui_driver.h"
#include "views_fixture.h"

#include "dialogs/ocColorWheel.h"
#include "frame/docking/wxFrameManager.h"
#include "frame/ocFrame.h"
#include "views/ocFieldBox.h"
#include "views/ocHistogram.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "services/ocApp.h"
#include "support/octest.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace viewstest;

namespace
{
// The files of the program's source that take the mouse for a window, the one that does it for
// them aside.
std::set<std::string> CapturingSources()
{
    const std::regex takes(R"((\.|->)(CaptureMouse|Capture)\(\))");
    std::set<std::string> sources;
    for (const char* part : {"OCCore", "app"})
        for (const auto& entry : fs::recursive_directory_iterator(std::string(OC_SOURCE_DIR) + "/" + part))
        {
            const std::string path = fs::relative(entry.path(), OC_SOURCE_DIR).string();
            const std::string extension = entry.path().extension().string();
            if ((extension == ".cpp" || extension == ".h") && path != "OCCore/dialogs/ocMouseCapture.cpp" &&
                std::regex_search(octest::ReadFile(entry.path().string()), takes))
                sources.insert(path);
        }
    return sources;
}

// Screen places apart from the main frame: the small windows under test, the window a click after
// each press is aimed at, and a place where no window of the program lies.
const wxPoint kToolPlace(830, 20);
const wxRect kOtherWindow(1050, 780, 200, 150);
const wxPoint kNowhere(900, 990);

// Where the presses of one window go: the window, and the point pressed and the point a drag ends
// at, in its client coordinates.
struct Target
{
    wxWindow* window = nullptr;
    wxPoint at, to;
};

// A window to answer comes up while the button is held, as one the press's work opens; the button
// is let go while it is shown, and then it is answered.
void AnswerWhileHeld(wxWindow* parent)
{
    wxDialog dialog(parent, wxID_ANY, "Question", wxPoint(300, 200), wxSize(200, 100));
    wxTimer timer;
    bool letGo = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!letGo)
        {
            wxUIActionSimulator().MouseUp();
            letGo = true;
        }
        else if (!wxGetMouseState().LeftIsDown())
        {
            timer.Stop();
            dialog.EndModal(wxID_OK);
        }
    });
    timer.Start(50);
    dialog.ShowModal();
}

void LetGoWhenUp(wxUIActionSimulator& sim)
{
    sim.MouseUp();
    uitest::Pump([] { return !wxGetMouseState().LeftIsDown(); });
    uitest::Pump();
}

struct Gesture
{
    const char* name;
    // Whether the pointer moves while the button is down and comes up where it moved to.
    bool drags;
    // Whether the mouse is free as soon as the gesture ends, before the pointer moves again.
    bool freeAtOnce;
    std::function<void(uitest::Driver&, const Target&)> run;
};

const std::vector<Gesture>& Gestures()
{
    static const std::vector<Gesture> gestures = {
        {"a click", false, true, [](uitest::Driver& mouse, const Target& t) { mouse.Click(t.at); }},
        {"a double-click", false, true, [](uitest::Driver& mouse, const Target& t) { mouse.DoubleClick(t.at); }},
        {"a drag", true, true, [](uitest::Driver& mouse, const Target& t) { mouse.Drag(t.at, t.to); }},
        {"a release away from the window", true, true,
         [](uitest::Driver& mouse, const Target& t) {
             mouse.Move(t.at);
             mouse.Down();
             mouse.Move(t.to);
             mouse.Move(t.window->ScreenToClient(kNowhere));
             mouse.Up();
         }},
        {"a window to answer while the button is held", false, true,
         [](uitest::Driver& mouse, const Target& t) {
             mouse.Move(t.at);
             mouse.Down();
             mouse.Move(t.to);
             AnswerWhileHeld(wxGetTopLevelParent(t.window));
         }},
        {"work with every window disabled while the button is let go", false, true,
         [](uitest::Driver& mouse, const Target& t) {
             mouse.Move(t.at);
             mouse.Down();
             mouse.Move(t.to);
             app->ShowProgress(0, L"Working");
             LetGoWhenUp(mouse.Simulator());
             app->HideProgress();
             wxTheApp->ProcessIdle();
         }},
        // Taken from the windows by no work of the program's: the release is lost, and the mouse
        // is free once the pointer moves on.
        {"a release no window takes", false, false,
         [](uitest::Driver& mouse, const Target& t) {
             mouse.Move(t.at);
             mouse.Down();
             mouse.Move(t.to);
             wxWindowDisabler disabled;
             LetGoWhenUp(mouse.Simulator());
         }},
    };
    return gestures;
}

class MouseCaptureSweep : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        images = {MakeImage(doc, 300, 200, Rgb16{65535, 0, 0}), MakeImage(doc, 300, 200, Rgb16{0, 65535, 0}),
                  MakeImage(doc, 300, 200, Rgb16{0, 0, 65535})};
        (*frame)->Move(0, 0);
        other = new wxFrame(nullptr, wxID_ANY, "Other", kOtherWindow.GetPosition(), kOtherWindow.GetSize());
        wxPanel* panel = new wxPanel(other);
        panel->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            ++otherPresses;
            event.Skip();
        });
        other->Show();
        ASSERT_TRUE(Pump([this] { return other->IsShownOnScreen(); }));
    }

    void TearDown() override
    {
        EndTarget();
        other->Destroy();
        ViewFixture::TearDown();
    }

    std::vector<ocImage*> Order()
    {
        return std::vector<ocImage*>(doc->m_ImportedImages.begin(), doc->m_ImportedImages.end());
    }

    // A small top-level window of its own, beside the main frame, for a control under test.
    wxFrame* ToolFrame(const wxSize& size)
    {
        holder = new wxFrame(nullptr, wxID_ANY, "Tool", kToolPlace, size);
        return holder;
    }

    Target Shown(wxWindow* window, wxPoint at, wxPoint to)
    {
        if (holder)
            holder->Show();
        EXPECT_TRUE(Pump([window] { return window->IsShownOnScreen() && window->GetClientSize().x > 0; }));
        Flush();
        return Target{window, at, to};
    }

public:
    // The windows under test, each brought up for one press.

    // The imported images' strip in the lower pane: a press on the first thumbnail, dragged past
    // the third.
    Target Strip()
    {
        EXPECT_TRUE((*frame)->SetMode(PanoramaModeThumbnails, ChoiceKeep));
        ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>((*frame)->m_Splitter->GetWindow2());
        if (!strip)
            return Target();
        const ocRect first = strip->ImageRect(0), last = strip->ImageRect(2);
        return Shown(strip, wxPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2),
                     wxPoint(last.right + 4, (last.top + last.bottom) / 2));
    }

    // The picture with an image shown: a rubber band drawn over it.
    Target Picture()
    {
        EXPECT_TRUE((*frame)->SetMode(PanoramaModePanorama, ChoiceKeep));
        window = (*frame)->GetPanoramaWindow();
        Show(images[0]);
        return Shown(window, wxPoint(40, 40), wxPoint(160, 120));
    }

    // The histogram's drawing, where a drag sets the black level.
    Target Histogram()
    {
        ocHistogram* histogram = (*frame)->m_Histogram;
        histogram->Show(true);
        histogram->Move(kToolPlace);
        tool = histogram;
        wxWindow* panel = histogram->GetPanel();
        const wxSize size = panel->GetClientSize();
        return Shown(panel, wxPoint(size.x / 4, size.y / 2), wxPoint(size.x / 2, size.y / 2));
    }

    // A list of rows, through which a drag moves the selection.
    Target FieldBox()
    {
        ocFieldBox* list = new ocFieldBox(ToolFrame(wxSize(200, 160)), wxID_ANY, wxPoint(0, 0), wxSize(200, 160),
                                          wxLB_SINGLE);
        for (const char* row : {"one", "two", "three", "four", "five"})
            list->Append(row);
        return Shown(list, wxPoint(40, 8), wxPoint(40, 60));
    }

    // The colour tool's wheel, round which a drag turns the colour.
    Target ColorWheel()
    {
        ocColorWheel* wheel = new ocColorWheel(ToolFrame(wxSize(140, 140)), wxID_ANY, wxPoint(10, 10), wxSize(120, 120));
        return Shown(wheel, wxPoint(60, 60), wxPoint(90, 40));
    }

    // A frame with a pane docked along its top: a drag of the sash below the pane resizes it.
    Target DockSash()
    {
        wxFrame* docked = ToolFrame(wxSize(300, 300));
        manager = std::make_unique<wxFrameManager>(docked);
        wxPaneInfo centre;
        centre.CenterPane();
        centre.name = "centre";
        manager->AddPane(new wxPanel(docked), centre);
        wxPaneInfo top;
        top.direction = wxPaneInfo::DockTop;
        top.name = "top";
        for (wxSize& size : top.best_sizes)
            size = wxSize(100, 80);
        manager->AddPane(new wxPanel(docked, wxID_ANY, wxDefaultPosition, wxSize(100, 80)), top);
        manager->Update();
        const wxDockUIPartArray& parts = manager->GetParts();
        for (size_t i = 0; i < parts.GetCount(); ++i)
            if (parts[i].type == wxDockUIPart::PartDockSash)
            {
                const wxPoint sash(parts[i].rect.x + parts[i].rect.width / 2, parts[i].rect.y + parts[i].rect.height / 2);
                return Shown(docked, sash, sash + wxPoint(0, 40));
            }
        ADD_FAILURE() << "no sash below the docked pane";
        return Target();
    }

    // The main frame in the "What's this?" mode, which holds the mouse until a press anywhere:
    // pressed on its status bar.
    Target WhatsThis()
    {
        wxWindow* bar = (*frame)->GetStatusBar();
        const wxPoint at = (*frame)->ScreenToClient(bar->GetScreenRect().GetPosition() + wxPoint(40, 5));
        return Shown(frame->get(), at, at + wxPoint(60, -40));
    }

protected:
    // The windows made for the last target go.
    void EndTarget()
    {
        if (tool)
            tool->Show(false);
        tool = nullptr;
        if (manager)
            manager->UnInit();
        manager.reset();
        if (holder)
            holder->Destroy();
        holder = nullptr;
        Flush();
    }

    std::vector<ocImage*> images;
    wxFrame* other = nullptr;
    int otherPresses = 0;
    wxFrame* holder = nullptr;
    wxWindow* tool = nullptr;
    std::unique_ptr<wxFrameManager> manager;
};

struct Site
{
    const char* source;
    Target (MouseCaptureSweep::*show)();
    // Whether a drag there may reorder the project's images.
    bool reorders;
    // Whether the mouse is held before any press, by a mode that a press ends.
    bool mode;
};

const Site kSites[] = {
    {"app/views/ocThumbWindow_mouse.cpp", &MouseCaptureSweep::Strip, true, false},
    {"app/views/ocPanoramaWindow_mouse.cpp", &MouseCaptureSweep::Picture, false, false},
    {"app/views/ocHistogram.cpp", &MouseCaptureSweep::Histogram, false, false},
    {"app/views/ocFieldBox_mouse.cpp", &MouseCaptureSweep::FieldBox, false, false},
    {"app/dialogs/ocColorWheel.cpp", &MouseCaptureSweep::ColorWheel, false, false},
    {"app/frame/docking/wxFrameManager_mouse.cpp", &MouseCaptureSweep::DockSash, false, false},
    {"app/frame/ocFrame_help.cpp", &MouseCaptureSweep::WhatsThis, false, true},
};
}  // namespace

TEST_F(MouseCaptureSweep, EveryPlaceThatTakesTheMouseIsSwept)
{
    std::set<std::string> swept;
    for (const Site& site : kSites)
        swept.insert(site.source);
    for (const std::string& source : CapturingSources())
        EXPECT_TRUE(swept.count(source)) << source << " takes the mouse and is not swept";
}

TEST_F(MouseCaptureSweep, EveryPressLetsGoAndTheNextClickReachesTheWindowUnderIt)
{
    octest::HelpAsked help;
    for (const Site& site : kSites)
        for (const Gesture& gesture : Gestures())
        {
            SCOPED_TRACE(std::string(site.source) + ", " + gesture.name);
            const Target target = (this->*site.show)();
            ASSERT_TRUE(target.window);
            const std::vector<ocImage*> order = Order();
            uitest::Driver mouse(target.window);
            if (site.mode)
            {
                // The mode runs in a loop of its own, in whose idle time the user acts.
                bool acted = false;
                std::function<void(wxIdleEvent&)> act = [&](wxIdleEvent& idle) {
                    idle.Skip();
                    if (acted)
                        return;
                    acted = true;
                    gesture.run(mouse, target);
                };
                wxTheApp->Bind(wxEVT_IDLE, act);
                wxCommandEvent command(wxEVT_MENU, wxID_HELP_CONTEXT);
                (*frame)->GetEventHandler()->ProcessEvent(command);
                wxTheApp->Unbind(wxEVT_IDLE, act);
                EXPECT_TRUE(acted);
            }
            else
                gesture.run(mouse, target);
            Flush();
            if (gesture.freeAtOnce)
            {
                EXPECT_EQ(wxWindow::GetCapture(), nullptr) << "the mouse is still held";
            }

            const int before = otherPresses;
            uitest::Driver(other).Click(wxPoint(kOtherWindow.width / 2, kOtherWindow.height / 2));
            EXPECT_EQ(otherPresses, before + 1) << "the click after it went elsewhere";
            EXPECT_EQ(wxWindow::GetCapture(), nullptr);
            if (!(site.reorders && gesture.drags))
            {
                EXPECT_EQ(Order(), order) << "the images were reordered";
            }
            EndTarget();
        }
}
