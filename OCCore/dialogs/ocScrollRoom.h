// Scroll bars that show only where their window has room for them. A window squeezed below the
// least length the toolkit's bar needs (a small main window, a pane left a few pixels) would
// otherwise have its bar laid out in less than nothing; such a bar stays hidden until the window
// grows again, while the window still scrolls from the keyboard and the wheel.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/scrolwin.h>

OCCORE_API void ocKeepScrollBarsInRoom(wxScrolledWindow* window);
// Shows or hides the window's bars for `size`, the size it is about to get. The toolkit lays a
// window's bars out as soon as the window is given a new size, before anyone hears of it: a
// window given its sizes by a layout (a pane of a splitter, say) calls this first, so that a bar
// without room is hidden before it is laid out.
OCCORE_API void ocFitScrollBars(wxScrolledWindow* window, const wxSize& size);
