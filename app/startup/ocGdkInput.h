// Which of the toolkit's events are the user's own clicks and keys.
#pragma once

#include <gdk/gdk.h>

// A mouse button or a key went down or up, the wheel turned, or a touch began or ended.
inline bool ocIsClickOrKey(GdkEventType type)
{
    switch (type)
    {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_END:
        return true;
    default:
        return false;
    }
}
