// The platform side of the window-system test hook on GTK: the toolkit's file dialog keeps its
// location field to itself, so the field is found among the dialog's widgets.
#include "startup/ocUiProbe.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <cstring>

namespace
{
void FindLocationField(GtkWidget* widget, gpointer found)
{
    GtkWidget** field = static_cast<GtkWidget**>(found);
    if (*field)
        return;
    if (GTK_IS_ENTRY(widget) && gtk_widget_get_mapped(widget) &&
        std::strcmp(G_OBJECT_TYPE_NAME(widget), "GtkFileChooserEntry") == 0)
    {
        *field = widget;
        return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), FindLocationField, found);
}
}  // namespace

wxString ocUiProbe::ChooserLocation(wxWindow* dialog)
{
    GtkWidget* field = nullptr;
    if (GtkWidget* root = static_cast<GtkWidget*>(dialog->GetHandle()))
        FindLocationField(root, &field);
    return field ? wxString::FromUTF8(gtk_entry_get_text(GTK_ENTRY(field))) : wxString();
}
