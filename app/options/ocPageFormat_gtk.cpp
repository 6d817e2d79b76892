// The platform's side of the page format: the toolkit underneath wxWidgets knows each paper's
// unprintable edges, and its printing starts every job from them.
#include "options/ocPageFormat.h"

#include <wx/cmndata.h>
#include <wx/gtk/print.h>

#include <gtk/gtk.h>

bool ocPageFormat::NativePaper(const wxPrintData& data, double* width, double* height, double edges[4])
{
    wxPrintData copy(data);
    copy.ConvertToNative();
    wxGtkPrintNativeData* native = dynamic_cast<wxGtkPrintNativeData*>(copy.GetNativeData());
    GtkPaperSize* paper = native && native->GetPrintConfig() ? gtk_print_settings_get_paper_size(native->GetPrintConfig())
                                                            : nullptr;
    if (!paper)
        return false;
    *width = gtk_paper_size_get_width(paper, GTK_UNIT_MM);
    *height = gtk_paper_size_get_height(paper, GTK_UNIT_MM);
    edges[0] = gtk_paper_size_get_default_left_margin(paper, GTK_UNIT_MM);
    edges[1] = gtk_paper_size_get_default_top_margin(paper, GTK_UNIT_MM);
    edges[2] = gtk_paper_size_get_default_right_margin(paper, GTK_UNIT_MM);
    edges[3] = gtk_paper_size_get_default_bottom_margin(paper, GTK_UNIT_MM);
    gtk_paper_size_free(paper);
    return *width > 0 && *height > 0;
}
