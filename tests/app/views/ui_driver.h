// Input and screen helpers of the view tests: the event loop pumped until the X server has caught up, the
// mouse and keys driven through the toolkit's input simulator in a window's client coordinates,
// and the pixels a window shows read back from the screen.
#pragma once

#include "support/wx_print.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>
#include <initializer_list>
#include <ostream>

namespace uitest
{
// Lets pending events run; with a condition, until it holds (or a generous number of rounds).
inline bool Pump(const std::function<bool()>& until = nullptr, int rounds = 300)
{
    for (int i = 0; i < rounds; ++i)
    {
        wxTheApp->Yield(true);
        if (until && until())
            return true;
        if (!until && i >= 5)
            return true;
        wxMilliSleep(2);
    }
    return until ? until() : true;
}

// Mouse and keys on one window, in its client coordinates.
class Driver
{
public:
    explicit Driver(wxWindow* window) : m_window(window) {}

    void Move(const wxPoint& at)
    {
        m_sim.MouseMove(m_window->ClientToScreen(at));
        Pump([&] { return wxGetMousePosition() == m_window->ClientToScreen(at); });
        Pump();
    }
    void Down()
    {
        m_sim.MouseDown();
        Pump([] { return wxGetMouseState().LeftIsDown(); });
        Pump();
    }
    void Up()
    {
        m_sim.MouseUp();
        Pump([] { return !wxGetMouseState().LeftIsDown(); });
        Pump();
    }
    // A click at `at` with `modifiers` (WXK_SHIFT, WXK_CONTROL) held.
    void Click(const wxPoint& at, std::initializer_list<int> modifiers = {})
    {
        Move(at);
        Hold(modifiers, true);
        Down();
        Up();
        Hold(modifiers, false);
    }
    void DoubleClick(const wxPoint& at)
    {
        Move(at);
        m_sim.MouseDblClick();
        Pump([] { return !wxGetMouseState().LeftIsDown(); });
        Pump();
    }
    // Presses at `from`, moves in steps to `to` and releases there, modifiers held throughout.
    void Drag(const wxPoint& from, const wxPoint& to, std::initializer_list<int> modifiers = {}, int steps = 4)
    {
        Move(from);
        Hold(modifiers, true);
        Down();
        for (int i = 1; i <= steps; ++i)
            Move(from + (to - from) * i / steps);
        Up();
        Hold(modifiers, false);
    }
    void Key(int code, std::initializer_list<int> modifiers = {})
    {
        m_window->SetFocus();
        Pump([&] { return wxWindow::FindFocus() == m_window; });
        Hold(modifiers, true);
        m_sim.KeyDown(code);
        m_sim.KeyUp(code);
        Pump();
        Hold(modifiers, false);
    }
    void Hold(std::initializer_list<int> modifiers, bool down)
    {
        for (int key : modifiers)
        {
            if (down)
                m_sim.KeyDown(key);
            else
                m_sim.KeyUp(key);
            Pump();
        }
    }
    wxUIActionSimulator& Simulator() { return m_sim; }

private:
    wxWindow* m_window;
    wxUIActionSimulator m_sim;
};

// What the screen shows of the window's client area, once its repaints have run.
inline wxImage Shown(wxWindow* window)
{
    window->Refresh();
    window->Update();
    Pump();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // Read from the window itself: the screen's drawable keeps what it first read.
        wxMemoryDC memory(bitmap);
        wxClientDC shown(window);
        memory.Blit(0, 0, size.x, size.y, &shown, 0, 0);
    }
    return bitmap.ConvertToImage();
}

inline wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}
}  // namespace uitest
