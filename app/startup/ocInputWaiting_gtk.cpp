#include "startup/ocInputWaiting.h"
#include "startup/ocGdkInput.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>

namespace
{
struct Scan
{
    int xinput = -1;  // the opcode of the X input extension, which brings the toolkit its pointer events
    bool input = false;
};

Bool NoteInput(Display*, XEvent* event, XPointer data)
{
    Scan& scan = *reinterpret_cast<Scan*>(data);
    switch (event->type)
    {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case FocusIn:
        scan.input = true;
        break;
    case GenericEvent:
        if (event->xgeneric.extension == scan.xinput)
            switch (event->xgeneric.evtype)
            {
            case XI_KeyPress:
            case XI_KeyRelease:
            case XI_ButtonPress:
            case XI_ButtonRelease:
            case XI_TouchBegin:
            case XI_TouchEnd:
            case XI_FocusIn:
                scan.input = true;
                break;
            default:
                break;
            }
        break;
    default:
        break;
    }
    // Every event stays where it is, for the toolkit.
    return False;
}

int InputExtension(Display* x)
{
    static int opcode = [x] {
        int code = -1, event = 0, error = 0;
        return XQueryExtension(x, "XInputExtension", &code, &event, &error) ? code : -1;
    }();
    return opcode;
}
}  // namespace

bool ocInputWaiting()
{
    // The toolkit reads ahead: what it has read but not yet handed on waits in its own queue.
    if (GdkEvent* next = gdk_event_peek())
    {
        const bool input = ocIsClickOrKey(next->type) || next->type == GDK_FOCUS_CHANGE;
        gdk_event_free(next);
        if (input)
            return true;
    }
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    Display* x = GDK_DISPLAY_XDISPLAY(display);
    // A round trip: all the server made for the program before it is then in the program's queue.
    XSync(x, False);
    Scan scan;
    scan.xinput = InputExtension(x);
    XEvent unused;
    XCheckIfEvent(x, &unused, NoteInput, reinterpret_cast<XPointer>(&scan));
    return scan.input;
}
