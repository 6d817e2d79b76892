#include "startup/ocPaintNow.h"
#include "startup/ocGdkInput.h"

#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <vector>

namespace
{
gboolean Drawn(GtkWidget*, cairo_t*, gpointer drawn)
{
    *static_cast<bool*>(drawn) = true;
    return FALSE;
}

// What the user does meanwhile waits for the event loop, as it would have without the painting:
// a close or a click handled in the middle of the start-up would act on a program half built.
bool IsUserInput(const GdkEvent* event)
{
    switch (event->type)
    {
    case GDK_DELETE:
    case GDK_MOTION_NOTIFY:
    case GDK_TOUCH_UPDATE:
    case GDK_DRAG_ENTER:
    case GDK_DROP_START:
        return true;
    default:
        return ocIsClickOrKey(event->type);
    }
}

void PassOn(GdkEvent* event, gpointer)
{
    gtk_main_do_event(event);
}

void HoldUserInput(GdkEvent* event, gpointer held)
{
    if (IsUserInput(event))
        static_cast<std::vector<GdkEvent*>*>(held)->push_back(gdk_event_copy(event));
    else
        gtk_main_do_event(event);
}
}  // namespace

void ocPaintNow(wxTopLevelWindow* window, int limitMilliseconds)
{
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget)
        return;
    // After the window's own drawing, its children's included.
    bool drawn = false;
    const gulong handler = g_signal_connect_after(widget, "draw", G_CALLBACK(Drawn), &drawn);
    std::vector<GdkEvent*> held;
    gdk_event_handler_set(HoldUserInput, &held, nullptr);
    const gint64 end = g_get_monotonic_time() + gint64(limitMilliseconds) * 1000;
    // No event loop runs yet: the toolkit's own main context is turned by hand.
    while (!drawn && g_get_monotonic_time() < end)
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    gdk_event_handler_set(PassOn, nullptr, nullptr);
    g_signal_handler_disconnect(widget, handler);
    for (GdkEvent* event : held)
    {
        gdk_event_put(event);
        gdk_event_free(event);
    }
    gdk_display_flush(gtk_widget_get_display(widget));
}
