#include "options/ocPrintPreview.h"

#include "services/ocApp.h"

#include <wx/docview.h>

int ocPrintPreview::m_LastZoom = 70;

ocPrintPreview::ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintDialogData* data)
    : wxPrintPreview(printout, printoutForPrinting, data)
{
}

ocPrintPreview::~ocPrintPreview()
{
    if (app && app->m_mainFrame)
        app->m_mainFrame->Show(true);
}

void ocPrintPreview::SetZoom(int percent)
{
    m_LastZoom = percent;
    wxPrintPreview::SetZoom(percent);
}
