// The mouse held by a window from a press to its release, so that a drag that leaves the window
// still reaches it. A window that captures the mouse owns one as a member and takes and gives back
// the mouse only through it. It lets go on every way out of the press: its owner's Release on the
// button's release; the toolkit taking the mouse away (a modal window shown, the window hidden);
// LetGo, called by whatever takes the input from every window while it works; the button found up
// although its release went elsewhere; and the owner's end. Its owner is told of every end but its
// own Release, to drop the gesture the press began.
#pragma once

#include "services/ocCoreApi.h"

#include <functional>

class wxEvtHandler;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxWindow;

class OCCORE_API ocMouseCapture
{
public:
    // The capture of `window`; `lost` is called when it ends other than through Release.
    // `events` is where the window's mouse events are handled, when that is not the window itself
    // but a handler pushed on it.
    ocMouseCapture(wxWindow* window, std::function<void()> lost, wxEvtHandler* events = nullptr);
    ~ocMouseCapture();
    ocMouseCapture(const ocMouseCapture&) = delete;
    ocMouseCapture& operator=(const ocMouseCapture&) = delete;

    // Takes the mouse for the window, once its window exists; nothing when it holds it already.
    void Capture();
    // Gives the mouse back; nothing when it does not hold it.
    void Release();
    bool Held() const { return m_held; }

    // Takes the mouse from whichever window of the program holds it, telling that window as the
    // toolkit tells of a capture lost: for work that disables the windows while the button may
    // still be down, whose release would then reach no one.
    static void LetGo();

private:
    void OnLost(wxMouseCaptureLostEvent& event);
    void OnMouse(wxMouseEvent& event);
    // The press ends other than by its release: the owner is told.
    void Lost();

    wxWindow* m_window;
    std::function<void()> m_lost;
    wxEvtHandler* m_events;
    bool m_held = false;
};
