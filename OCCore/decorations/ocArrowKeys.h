// The nudge of the arrow keys shared by the decorations that move a point with them: one pixel, ten
// with Shift (unless the Menu key is held too).
#pragma once

#include "decorations/ocRect.h"

#include <wx/event.h>

namespace ocArrowKeys
{
// The step of an arrow key; false for any other key.
inline bool Step(const wxKeyEvent& event, ocPoint& step)
{
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
        step = ocPoint(-1, 0);
        break;
    case WXK_UP:
        step = ocPoint(0, -1);
        break;
    case WXK_RIGHT:
        step = ocPoint(1, 0);
        break;
    case WXK_DOWN:
        step = ocPoint(0, 1);
        break;
    default:
        return false;
    }
    // The command modifier (Ctrl here) is read from the event itself, so a key held elsewhere on
    // the display never changes the step.
    if (event.ShiftDown() && !event.ControlDown())
        step = ocPoint(step.x * 10, step.y * 10);
    return true;
}
} // namespace ocArrowKeys
