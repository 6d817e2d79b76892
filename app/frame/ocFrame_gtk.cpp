// The platform side of showing the main frame, and of keeping a shown window on the screen, on GTK.
#include "frame/ocFrame.h"
#include "frame/ocOnScreen.h"

#include <wx/weakref.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

bool ocFrame::Show(bool show)
{
    // Until the window manager has told the size of its decorations, wx holds the first show back
    // and leaves the toolkit window at a placeholder of 2 x 1 pixels, in which the toolkit then
    // lays the menu bar out once and complains that its menus do not fit. The frame's own size is
    // the better first guess; wx sets the true size as soon as the decorations are known.
    if (show && !IsShown() && m_widget && !gtk_widget_get_realized(m_widget))
    {
        GtkAllocation allocation;
        gtk_widget_get_allocation(m_widget, &allocation);
        int width = 0;
        int height = 0;
        GTKDoGetSize(&width, &height);
        if (allocation.width <= 2 && width > 0 && height > 0)
        {
            allocation = GtkAllocation{0, 0, width, height};
            gtk_widget_set_allocation(m_widget, &allocation);
        }
    }
    return wxDocParentFrame::Show(show);
}

namespace
{
// The window manager's frame around `window`, as the sizes of its left and right sides together
// and of its top and bottom; false until the manager has told it, in a property of the window and
// in its own time. A screen without a manager that tells it frames nothing.
bool FrameOf(GdkWindow* window, wxSize& frame)
{
    GdkScreen* screen = gdk_window_get_screen(window);
    const GdkAtom extents = gdk_atom_intern_static_string("_NET_FRAME_EXTENTS");
    frame = wxSize(0, 0);
    if (!GDK_IS_X11_SCREEN(screen) || !gdk_x11_screen_supports_net_wm_hint(screen, extents))
        return true;
    GdkAtom type = GDK_NONE;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    // Asked for in bytes, four sides of four; given as the longs of X's 32-bit properties.
    const bool told = gdk_property_get(window, extents, gdk_atom_intern_static_string("CARDINAL"), 0, 4 * 4, FALSE,
                                       &type, &format, &length, &data) &&
                      data && format == 32 && length >= static_cast<gint>(4 * sizeof(long));
    if (told)
    {
        const long* sides = reinterpret_cast<const long*>(data);
        frame = wxSize(static_cast<int>(sides[0] + sides[1]), static_cast<int>(sides[2] + sides[3]));
    }
    g_free(data);
    return told;
}

GdkWindow* MappedWindow(GtkWidget* widget)
{
    return widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
}
}  // namespace

wxSize ocFrame::FramedSize() const
{
    // The toolkit window's own size, not wx's: wx counts the manager's frame in a size it has
    // asked for, before the window has it, and sometimes in one that it never gets.
    GdkWindow* window = MappedWindow(m_widget);
    wxSize frame;
    if (!window || !FrameOf(window, frame))
        return wxSize();
    return wxSize(gdk_window_get_width(window), gdk_window_get_height(window)) + frame;
}

void ocFrame::SetFramedSize(const wxSize& size)
{
    GdkWindow* window = MappedWindow(m_widget);
    wxSize frame;
    if (!window || !FrameOf(window, frame))
        return;
    // wx may hold that size already and leave the window as it is: the toolkit is told directly.
    gtk_window_resize(GTK_WINDOW(m_widget), size.x - frame.x, size.y - frame.y);
}

wxPoint ToolkitPlaceOf(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget && GTK_IS_WINDOW(widget) ? MappedWindow(widget) : nullptr;
    if (!gdk)
        return wxDefaultPosition;
    GdkRectangle framed;
    gdk_window_get_frame_extents(gdk, &framed);
    return wxPoint(framed.x, framed.y);
}

namespace
{
// A window just shown is checked a few times over while the window manager places it: until then
// the toolkit reports the place and size the window had, or none.
constexpr guint kPlaceCheckMilliseconds = 100;
constexpr int kPlaceChecks = 20;

struct PlaceWatch
{
    wxWeakRef<wxWindow> window;
    int checksLeft;
};

// Moves the shown `window` with its window manager's frame into the work area of its display; as
// KeepInWorkArea for a window not yet shown.
void KeepShownInWorkArea(wxWindow* window)
{
    GtkWidget* widget = window->GetHandle();
    GdkWindow* gdk = widget && GTK_IS_WINDOW(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (!gdk || !gdk_window_is_visible(gdk))
    {
        KeepInWorkArea(window);
        return;
    }
    GdkRectangle framed;
    gdk_window_get_frame_extents(gdk, &framed);
    const wxRect outer(framed.x, framed.y, framed.width, framed.height);
    const wxPoint shift = PlacedInside(WorkAreaOf(window), outer) - outer.GetPosition();
    if (shift == wxPoint())
        return;
    // The toolkit's own idea of the place: the framework's may lag behind the window manager's.
    int x = 0, y = 0;
    gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
    gtk_window_move(GTK_WINDOW(widget), x + shift.x, y + shift.y);
}

gboolean CheckShownPlace(gpointer data)
{
    PlaceWatch* watch = static_cast<PlaceWatch*>(data);
    if (watch->window && watch->window->IsShown() && watch->checksLeft-- > 0)
    {
        KeepShownInWorkArea(watch->window);
        return G_SOURCE_CONTINUE;
    }
    delete watch;
    return G_SOURCE_REMOVE;
}
}  // namespace

void ShowInWorkArea(wxWindow* window)
{
    KeepInWorkArea(window);
    window->Show(true);
    g_timeout_add(kPlaceCheckMilliseconds, CheckShownPlace, new PlaceWatch{window, kPlaceChecks});
}

