// The print preview of the program: the page shown at its true size (at 100 % an inch of paper is
// an inch on the main display), the whole sheet drawn with the printout's imageable area placed on
// it at the printer's unprintable offsets. Every preview starts at the zoom last chosen in any
// preview, and the main frame, hidden while a preview window is open, comes back when it goes.
// The print factory makes these previews and leaves everything else to the platform's printing.
#pragma once

#include <wx/gtk/print.h>
#include <wx/print.h>

class ocPrintPreview : public wxGtkPrintPreview
{
public:
    ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintDialogData* data);
    ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintData* data);
    ~ocPrintPreview() override;

    bool PaintPage(wxPreviewCanvas* canvas, wxDC& dc) override;
    bool DrawBlankPage(wxPreviewCanvas* canvas, wxDC& dc) override;
    void AdjustScrollbars(wxPreviewCanvas* canvas) override;
    bool RenderPage(int page) override;
    void SetZoom(int percent) override;
    void DetermineScaling() override;

    // Dots per inch of a display of `pixels` whose visible image measures `millimetres`: 0, or
    // 1000 when the display does not tell its size.
    static int GetDisplayDPI(const wxSize& pixels, const wxSize& millimetres, double* horizontal, double* vertical);

    // The sheet on the canvas at the current zoom, in screen pixels.
    double SheetWidth() const;
    double SheetHeight() const;

    // In printer dots.
    int m_PaperWidth = 0;
    int m_PaperHeight = 0;
    int m_LeftOffset = 0;
    int m_TopOffset = 0;

    static int m_LastZoom;

private:
    void Start();
    // Zoom times preview scale: screen pixels per printer dot.
    double PixelsPerDot() const;
    // Where the sheet's left edge lies on the canvas.
    double SheetLeft(wxPreviewCanvas* canvas) const;
};

class ocPrintFactory : public wxPrintFactory
{
public:
    wxPrinterBase* CreatePrinter(wxPrintDialogData* data) override;
    wxPrintPreviewBase* CreatePrintPreview(wxPrintout* preview, wxPrintout* printout,
                                           wxPrintDialogData* data) override;
    wxPrintPreviewBase* CreatePrintPreview(wxPrintout* preview, wxPrintout* printout, wxPrintData* data) override;
    wxPrintDialogBase* CreatePrintDialog(wxWindow* parent, wxPrintDialogData* data) override;
    wxPrintDialogBase* CreatePrintDialog(wxWindow* parent, wxPrintData* data) override;
    wxPageSetupDialogBase* CreatePageSetupDialog(wxWindow* parent, wxPageSetupDialogData* data) override;
    wxDCImpl* CreatePrinterDCImpl(wxPrinterDC* owner, const wxPrintData& data) override;
    bool HasPrintSetupDialog() override;
    wxDialog* CreatePrintSetupDialog(wxWindow* parent, wxPrintData* data) override;
    bool HasOwnPrintToFile() override;
    bool HasPrinterLine() override;
    wxString CreatePrinterLine() override;
    bool HasStatusLine() override;
    wxString CreateStatusLine() override;
    wxPrintNativeDataBase* CreatePrintNativeData() override;
};
