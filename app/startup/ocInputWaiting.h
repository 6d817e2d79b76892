// The user's input on its way to the program: a click or a key the window system has taken from
// the user and holds for the program, which the program has not yet read.
#pragma once

// Whether a mouse button or a key went down or up, or one of the program's windows got the keyboard
// back (from a dialog of the toolkit's just closed, say), and waits for the program to take it. Asks the
// window system for everything it holds for the program first, so that input made before the call
// counts, whatever the program was doing meanwhile.
bool ocInputWaiting();
