// The toolkit side of scroll bars that show only where their window has room for them.
#include "dialogs/ocScrollRoom.h"

#include <gtk/gtk.h>

namespace
{
// The least size of the window's bar for `orient`, as the toolkit's theme draws it; nothing for a
// window without one.
wxSize LeastBar(wxWindow* window, int orient)
{
    GtkWidget* widget = window->GetHandle();
    if (!widget || !GTK_IS_SCROLLED_WINDOW(widget))
        return wxSize();
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
    GtkWidget* bar = orient == wxVERTICAL ? gtk_scrolled_window_get_vscrollbar(scrolled)
                                          : gtk_scrolled_window_get_hscrollbar(scrolled);
    if (!bar)
        return wxSize();
    GtkRequisition least{0, 0};
    gtk_widget_get_preferred_size(bar, &least, nullptr);
    return wxSize(least.width, least.height);
}

wxScrollbarVisibility Fits(bool room)
{
    return room ? wxSHOW_SB_DEFAULT : wxSHOW_SB_NEVER;
}
}  // namespace

void ocFitScrollBars(wxScrolledWindow* window, const wxSize& size)
{
    if (!window->GetHandle() || !GTK_IS_SCROLLED_WINDOW(window->GetHandle()))
        return;
    const wxSize across = LeastBar(window, wxHORIZONTAL), down = LeastBar(window, wxVERTICAL);
    // Each bar's least length beside the other bar's thickness, and its own thickness.
    window->ShowScrollbars(Fits(size.x >= across.x + down.x && size.y >= across.y),
                           Fits(size.y >= down.y + across.y && size.x >= down.x));
}

void ocKeepScrollBarsInRoom(wxScrolledWindow* window)
{
    window->Bind(wxEVT_SIZE, [window](wxSizeEvent& event) {
        event.Skip();
        ocFitScrollBars(window, window->GetSize());
    });
}
