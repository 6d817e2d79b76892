// Windows judged as a user sees them: shown on the smallest screen the program is made for, framed,
// placed and sized by a window manager, their event loop run. The tests of this kind run on such a
// screen only (tests.cmake names them).
#pragma once

#include <wx/gdicmn.h>

#include <string>
#include <vector>

class ocFrame;
class wxTopLevelWindow;
class wxWindow;

namespace frametest
{
// Whether a window manager that follows the desktop conventions has taken the screen; waits for
// it a while, as it starts beside the test program.
bool WindowManagerRuns();

// Runs the event loop until `window` is shown, framed by the window manager and has kept its place
// and size for a moment; false when that did not happen within the time a busy machine needs, or
// the window went meanwhile.
bool ShownAndAtRest(wxTopLevelWindow* window);

// The window's rectangle on the screen with the window manager's frame around it.
wxRect FramedRect(wxTopLevelWindow* window);

// The part of the screen that windows may take: the screen less the desktop's panels.
wxRect WorkArea(wxWindow* window);

// What a user of the shown `window` cannot fully see or use: its frame reaching beyond the work
// area, its content given less room than its layout needs, each control (by label) reaching beyond
// the visible area of the window holding it, each button made smaller than it needs to show its
// label and each text, check box or radio button caption cut. Empty when nothing.
std::vector<std::string> WhatDoesNotFit(wxTopLevelWindow* window);

// Whether the window manager stacks `upper` above `lower`.
bool StackedAbove(wxTopLevelWindow* upper, wxTopLevelWindow* lower);

// What a user of `frame` misses of its toolbars: a toolbar whose View > Toolbar tick differs from
// what the user last chose (unless the window has no room for it and the status bar says so), and
// of each ticked toolbar, docked or floating, a toolbar not shown,
// one not whole inside its window, a floating window beyond the work area, or a tool not shown
// whole. Empty when nothing.
std::vector<std::string> ToolbarsAmiss(ocFrame* frame);

// Where `frame` shows the picture on the screen: the client area of the lower pane of its centre,
// the panorama window in the modes that show an image, without the strip of computed images above
// it or the pane's scroll bars.
wxRect PictureRect(ocFrame* frame);

// The toolkit's warnings and criticals while one lives: a widget given less room than it needs.
// They reach the log writer, which a process sets once; it passes everything on as before.
class ToolkitComplaints
{
public:
    ToolkitComplaints();
    ~ToolkitComplaints();
    // What was heard since the last call.
    std::vector<std::string> Take() { return std::move(m_heard); }
    void Hear(const std::string& complaint) { m_heard.push_back(complaint); }

private:
    std::vector<std::string> m_heard;
};
}  // namespace frametest
