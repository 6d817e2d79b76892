// The platform side of showing the main frame on GTK.
#include "frame/ocFrame.h"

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
