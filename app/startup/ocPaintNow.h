// Painting a window the start-up has just shown, before the start-up goes on holding the main
// thread: a shown window is painted only as the window system's events come through, and until
// then the user sees a black rectangle where it stands.
#pragma once

class wxTopLevelWindow;

// Lets the window system map `window` and the toolkit paint it, for at most `limitMilliseconds`.
void ocPaintNow(wxTopLevelWindow* window, int limitMilliseconds);
