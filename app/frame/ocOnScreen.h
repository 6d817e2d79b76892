// Keeping the program's windows on the screen: each lies within the work area of the display it is
// most on, so that nothing of it, least of all its buttons, is out of the user's reach.
#pragma once

#include <wx/gdicmn.h>
#include <wx/modalhook.h>

class wxWindow;

// The work area of the display `window` is most on (its parent's before it is placed).
wxRect WorkAreaOf(wxWindow* window);

// Where `rect`, when no larger than `area`, lies inside it after the least move.
wxPoint PlacedInside(const wxRect& area, const wxRect& rect);

// Moves `window` into the work area of its display (of its parent's before it is placed), shrinking
// it where it is larger; whether it moved or shrank.
bool KeepInWorkArea(wxWindow* window);

// Where the shown top-level `window` lies with its window manager's frame, as the toolkit finds it
// now; wxDefaultPosition for a window not shown.
wxPoint ToolkitPlaceOf(wxWindow* window);

// Shows `window` inside the work area of its display, and keeps it there with its window manager's
// frame while the manager places it: a window that grew while hidden, as in a language of longer
// words, or that the program moved as it showed, would otherwise come up past the screen's edge.
void ShowInWorkArea(wxWindow* window);

// While it lives, every modal dialog is kept within the work area as it opens: one the window
// manager would place where it fits is placed by the program instead.
class ocDialogsOnScreen : public wxModalDialogHook
{
public:
    ocDialogsOnScreen() { Register(); }
    ~ocDialogsOnScreen() override { Unregister(); }
    ocDialogsOnScreen(const ocDialogsOnScreen&) = delete;
    ocDialogsOnScreen& operator=(const ocDialogsOnScreen&) = delete;

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};
