// Dialogs whose controls can be taller than a small screen keep them in a scrolled body above
// their buttons: the body gives up the height the screen lacks and scrolls, and the buttons stay
// whole and in view.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/gdicmn.h>

#include <functional>

class wxScrolledWindow;
class wxTopLevelWindow;

class OCCORE_API ocScreenFit
{
public:
    // Fits `dialog` to its sizer, `body` cut down so that the dialog with the window manager's
    // frame around it fits `area`; the body keeps a few rows in view however small the area.
    static void FitBody(wxTopLevelWindow* dialog, wxScrolledWindow* body, const wxRect& area);
    // FitBody for the work area of the display the dialog opens on: after the dialog made its
    // controls again, as in another language, whose body then asks for no height at all.
    static void FitToScreen(wxTopLevelWindow* dialog, wxScrolledWindow* body);
    // Fits the body to the work area of the display the dialog opens on, now and again whenever
    // the window manager's frame around the shown dialog changes: its height is known only once
    // the manager framed the first window of a kind. `body` gives the body the dialog holds at the
    // time: a dialog makes its controls again in another language.
    static void KeepBodyOnScreen(wxTopLevelWindow* dialog, const std::function<wxScrolledWindow*()>& body);
};
