// A real frame with a docking manager for the docking tests: panes are plain panels of known best
// sizes, events the manager sends are counted, and the event loop is pumped until the X server
// has caught up.
#pragma once

#include "frame/docking/wxFrameManager.h"
#include "startup/ocApplication.h"
#include "support/app/octest_app.h"
#include "support/wx_print.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <functional>
#include <ostream>

namespace docktest
{
// The dock art's pane border and caption height, in pixels.
const int Border = 1;
const int Caption = 17;

// Lets pending events run; with a condition, until it holds. A loaded X server can take seconds
// to deliver what a test caused, so the bound is time, not a count of rounds.
inline bool Pump(const std::function<bool()>& until = nullptr)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    for (int i = 0;; ++i)
    {
        wxTheApp->Yield(true);
        if (until && until())
            return true;
        if (!until && i >= 5)
            return true;
        if (wxGetLocalTimeMillis() > deadline)
            return until ? until() : true;
        wxMilliSleep(2);
    }
}

// Simulated pointer input that waits, after each step, until the X server has the pointer where
// it was sent or the button in its new state, then lets the events that causes run: a busy
// machine delivers synthetic input late, and a drag whose motion arrives after the release is a
// different drag.
class Pointer
{
public:
    void MoveTo(const wxPoint& screen)
    {
        m_sim.MouseMove(screen);
        EXPECT_TRUE(Pump([&] { return wxGetMousePosition() == screen; }))
            << "the pointer did not reach " << screen.x << "," << screen.y;
        Pump();
    }
    void Press(wxMouseButton button = wxMOUSE_BTN_LEFT)
    {
        m_sim.MouseDown(button);
        EXPECT_TRUE(Pump([button] { return IsDown(button); })) << "the press did not arrive";
        Pump();
    }
    void Release(wxMouseButton button = wxMOUSE_BTN_LEFT)
    {
        m_sim.MouseUp(button);
        EXPECT_TRUE(Pump([button] { return !IsDown(button); })) << "the release did not arrive";
        Pump();
    }

private:
    static bool IsDown(wxMouseButton button)
    {
        const wxMouseState state = wxGetMouseState();
        return button == wxMOUSE_BTN_RIGHT ? state.RightIsDown() : state.LeftIsDown();
    }
    wxUIActionSimulator m_sim;
};

class DockFrame
{
public:
    explicit DockFrame(const wxSize& client = wxSize(600, 600), const wxPoint& where = wxPoint(100, 100))
    {
        // The program's main window is a document frame, and the application watches for one.
        ocApplication& application = octest::Application();
        if (!application.m_docManager)
            application.CreateDocumentManager();
        frame = new wxDocParentFrame(application.m_docManager, nullptr, wxID_ANY, wxS("docking"), where, wxDefaultSize);
        application.m_mainFrame = static_cast<wxDocParentFrame*>(frame);
        frame->SetClientSize(client);
        manager.SetFrame(frame);
        frame->Bind(wxEVT_AUI_PERSPECTIVE, [this](wxFrameManagerEvent&) { ++perspectives; });
        frame->Show();
        Pump([this, client] { return frame->IsShownOnScreen() && frame->GetClientSize() == client; });
    }
    ~DockFrame()
    {
        manager.UnInit();
        if (octest::Application().m_mainFrame == frame)
            octest::Application().m_mainFrame = nullptr;
        frame->Destroy();
        Pump();
    }

    // A panel managed as a pane; its best size for every side is `best`.
    wxPanel* Add(wxPaneInfo info, const wxSize& best = wxSize(100, 100))
    {
        wxPanel* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, best);
        for (wxSize& size : info.best_sizes)
            if (size == wxDefaultSize)
                size = best;
        EXPECT_TRUE(manager.AddPane(panel, info));
        return panel;
    }
    wxPaneInfo& Pane(wxWindow* window) { return manager.GetPane(window); }

    // The first part of `type` (of `pane` when given).
    wxDockUIPart* Part(int type, const wxPaneInfo* pane = nullptr)
    {
        wxDockUIPartArray& parts = manager.GetParts();
        for (size_t i = 0; i < parts.GetCount(); ++i)
            if (parts[i].type == type && (!pane || parts[i].pane == pane))
                return &parts[i];
        return nullptr;
    }
    int CountParts(int type)
    {
        int n = 0;
        wxDockUIPartArray& parts = manager.GetParts();
        for (size_t i = 0; i < parts.GetCount(); ++i)
            n += parts[i].type == type;
        return n;
    }
    wxDockInfo* Dock(int direction, int layer, int row)
    {
        wxDockInfoArray& docks = manager.GetDocks();
        for (size_t i = 0; i < docks.GetCount(); ++i)
            if (docks[i].direction == direction && docks[i].layer == layer && docks[i].row == row)
                return &docks[i];
        return nullptr;
    }
    wxPoint ToScreen(const wxPoint& client) const { return frame->ClientToScreen(client); }

    // Presses at `from`, drags in small steps to `to` and releases (client coordinates).
    void Drag(const wxPoint& from, const wxPoint& to, int steps = 6)
    {
        Pointer pointer;
        pointer.MoveTo(ToScreen(from));
        pointer.Press();
        for (int i = 1; i <= steps; ++i)
            pointer.MoveTo(ToScreen(from + (to - from) * i / steps));
        pointer.Release();
    }
    void Click(const wxPoint& at) { Drag(at, at, 0); }

    wxFrame* frame;
    wxFrameManager manager;
    int perspectives = 0;
};

// A pane info with the given place and state.
inline wxPaneInfo Place(int direction, int layer = 0, int row = 0, int position = 0,
                        unsigned int state = wxPaneInfo::PaneDefaultState)
{
    wxPaneInfo info;
    info.direction = direction;
    info.layer = layer;
    info.row = row;
    info.position = position;
    info.state = state;
    return info;
}

// A toolbar-like pane: fixed, gripper, border, docks top and bottom only.
inline wxPaneInfo ToolbarPlace(int direction, int layer, int row, int position)
{
    wxPaneInfo info = Place(direction, layer, row, position,
                            wxPaneInfo::PaneToolbar | wxPaneInfo::PaneGripper | wxPaneInfo::PaneBorder |
                                wxPaneInfo::PaneTopDockable | wxPaneInfo::PaneBottomDockable |
                                wxPaneInfo::PaneFloatable | wxPaneInfo::PaneCloseButton);
    return info;
}
}  // namespace docktest
