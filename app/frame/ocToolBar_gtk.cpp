// The platform side of the toolbar on GTK: the toolkit's tool buttons take the mouse presses
// themselves and it cannot say which tool lies under a point, so the tool buttons' presses are
// handed to the toolbar window first and the tools' places are read from their widgets.
#include "frame/ocToolBar.h"

#include <gtk/gtk.h>

namespace
{
const char* const RoutedKey = "oc-routed-to-toolbar";

GtkToolbar* ToolbarWidget(const wxToolBar* bar)
{
    GtkWidget* widget = static_cast<GtkWidget*>(bar->GetHandle());
    if (widget && GTK_IS_TOOLBAR(widget))
        return GTK_TOOLBAR(widget);
    if (widget && GTK_IS_BIN(widget))
    {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
        if (child && GTK_IS_TOOLBAR(child))
            return GTK_TOOLBAR(child);
    }
    return nullptr;
}

gboolean OnToolButton(GtkWidget*, GdkEventButton* event, gpointer data)
{
    // The toolkit's extra double-click presses are not presses of their own.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE)
        return FALSE;
    // Right presses reach the toolbar through the toolkit's own right-click report.
    if (event->button != 1)
        return FALSE;
    const wxEventType type = event->type == GDK_BUTTON_PRESS ? wxEVT_LEFT_DOWN : wxEVT_LEFT_UP;
    ocToolBar* bar = static_cast<ocToolBar*>(data);
    return bar->HandleToolButton(type, wxPoint(int(event->x_root), int(event->y_root))) ? TRUE : FALSE;
}
}  // namespace

wxRect ocToolBar::ItemRect(int index) const
{
    GtkToolbar* toolbar = ToolbarWidget(this);
    if (!toolbar || index < 0 || index >= gtk_toolbar_get_n_items(toolbar))
        return wxRect();
    GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(toolbar, index));
    int left = 0, top = 0;
    // A tool the toolbar has no room for goes into its overflow menu and is no child shown.
    if (!item || !gtk_widget_get_visible(item) || !gtk_widget_get_child_visible(item) ||
        !gtk_widget_translate_coordinates(item, static_cast<GtkWidget*>(GetHandle()), 0, 0, &left, &top))
        return wxRect();
    GtkAllocation area;
    gtk_widget_get_allocation(item, &area);
    return wxRect(left, top, area.width, area.height);
}

wxToolBarToolBase* ocToolBar::ToolAt(int x, int y) const
{
    int index = 0;
    for (wxToolBarToolsList::compatibility_iterator node = m_tools.GetFirst(); node; node = node->GetNext(), ++index)
        if (ItemRect(index).Contains(x, y))
            return node->GetData();
    return nullptr;
}

wxRect ocToolBar::ToolRect(const wxToolBarToolBase* tool) const
{
    const int index = m_tools.IndexOf(const_cast<wxToolBarToolBase*>(tool));
    return index == wxNOT_FOUND ? wxRect() : ItemRect(index);
}

void ocToolBar::RouteToolPresses()
{
    GtkToolbar* toolbar = ToolbarWidget(this);
    if (!toolbar)
        return;
    const int items = gtk_toolbar_get_n_items(toolbar);
    for (int i = 0; i < items; ++i)
    {
        GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, i);
        GtkWidget* button = item ? gtk_bin_get_child(GTK_BIN(item)) : nullptr;
        if (!button || !GTK_IS_BUTTON(button) || g_object_get_data(G_OBJECT(button), RoutedKey))
            continue;
        g_object_set_data(G_OBJECT(button), RoutedKey, this);
        g_signal_connect(button, "button-press-event", G_CALLBACK(OnToolButton), this);
        g_signal_connect(button, "button-release-event", G_CALLBACK(OnToolButton), this);
    }
}
