// The print preview of the program: every preview starts at the zoom last chosen in any preview,
// and the main frame, hidden while a preview window is open, comes back when the preview goes.
#pragma once

#include <wx/print.h>

class ocPrintPreview : public wxPrintPreview
{
public:
    ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintDialogData* data);
    ~ocPrintPreview() override;

    void SetZoom(int percent) override;

    static int m_LastZoom;
};
