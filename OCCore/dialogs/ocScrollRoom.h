// Scroll bars that show only where their window has room for them. A window squeezed below the
// least length the toolkit's bar needs (a small main window, a pane left a few pixels) would
// otherwise have its bar laid out in less than nothing; such a bar stays hidden until the window
// grows again, while the window still scrolls from the keyboard and the wheel.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/scrolwin.h>

OCCORE_API void ocKeepScrollBarsInRoom(wxScrolledWindow* window);
