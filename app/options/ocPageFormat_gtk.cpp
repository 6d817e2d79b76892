// The platform's side of the page format: the toolkit underneath wxWidgets knows each paper's
// unprintable edges, and its printing starts every job from them.
#include "options/ocPageFormat.h"

#include <wx/cmndata.h>
#include <wx/dc.h>
#include <wx/gtk/print.h>
#include <wx/print.h>

#include <gtk/gtk.h>

namespace
{
// The printer device keeps the job's settings, and with them the job's context, to itself.
struct JobSettings : wxGtkPrinterDCImpl
{
    static wxPrintData& Of(wxGtkPrinterDCImpl& printer)
    {
        wxPrintData& (wxGtkPrinterDCImpl::*settings)() = &JobSettings::GetPrintData;
        return (printer.*settings)();
    }
};

// The page setup of the job a printout prints in; null outside a job.
GtkPageSetup* JobPageSetup(const wxPrintout& printout)
{
    wxDC* dc = printout.GetDC();
    auto* printer = dc ? dynamic_cast<wxGtkPrinterDCImpl*>(dc->GetImpl()) : nullptr;
    auto* native = printer ? dynamic_cast<wxGtkPrintNativeData*>(JobSettings::Of(*printer).GetNativeData()) : nullptr;
    GtkPrintContext* context = native ? native->GetPrintContext() : nullptr;
    return context ? gtk_print_context_get_page_setup(context) : nullptr;
}
}  // namespace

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

void ocPageFormat::NativeOrigin(const wxPrintout& printout, double* x, double* y)
{
    *x = *y = 0;
    GtkPageSetup* setup = JobPageSetup(printout);
    if (!setup || gtk_page_setup_get_orientation(setup) != GTK_PAGE_ORIENTATION_LANDSCAPE)
        return;
    // The toolkit moves the origin into the margins of the turned sheet, whose left edge was its
    // bottom and whose top was its left; wxWidgets moves it back by the margins as they are named.
    const double left = gtk_page_setup_get_left_margin(setup, GTK_UNIT_MM);
    *x = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_MM) - left;
    *y = left - gtk_page_setup_get_top_margin(setup, GTK_UNIT_MM);
}
