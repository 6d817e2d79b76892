/*
 * Turns a printout into a scaled bitmap and lays it on a drawn sheet of paper in the preview
 * canvas. DetermineScaling reads paper and resolution from the print data and fixes the screen
 * pixels per printer dot; multiplied by the zoom, that one factor sizes the sheet, the bitmap and
 * the scrollbars, so they agree. Painting draws the empty sheet first and calls RenderPage only
 * when no bitmap is at hand; RenderPage puts the printout through a whole print job of one page.
 * The factory at the end hands out these previews.
 */
#include "options/ocPrintPreview.h"

#include "options/ocPageFormat.h"

#include "services/ocApp.h"

#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

// In percent. Static, so it outlives the preview that set it.
int ocPrintPreview::m_LastZoom = 50;

namespace
{
// Dots per inch of a display that does not tell its size.
const double kFallbackDPI = 96;
}  // namespace

ocPrintPreview::ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintDialogData* data)
    : wxGtkPrintPreview(printout, printoutForPrinting, data)
{
    // Virtual calls made while the base constructor runs stop at the base, so this class's
    // DetermineScaling has to be called from here.
    Start();
}

ocPrintPreview::ocPrintPreview(wxPrintout* printout, wxPrintout* printoutForPrinting, wxPrintData* data)
    : wxGtkPrintPreview(printout, printoutForPrinting, data)
{
    Start();
}

void ocPrintPreview::Start()
{
    m_currentZoom = m_LastZoom;
    m_topMargin = m_leftMargin = 10;
    DetermineScaling();
}

ocPrintPreview::~ocPrintPreview()
{
    if (app && app->m_mainFrame)
        app->m_mainFrame->Show(true);
}

int ocPrintPreview::GetDisplayDPI(const wxSize& pixels, const wxSize& millimetres, double* horizontal,
                                  double* vertical)
{
    // Returns before writing the outputs, which keep the caller's values. Otherwise 1920 pixels
    // over 508 mm give 1920 / 20 inches = 96.
    if (pixels.x <= 0 || pixels.y <= 0 || millimetres.x <= 0 || millimetres.y <= 0)
        return 1000;
    *horizontal = pixels.x / (millimetres.x / 25.4);
    *vertical = pixels.y / (millimetres.y / 25.4);
    return 0;
}

void ocPrintPreview::DetermineScaling()
{
    double screenX = kFallbackDPI, screenY = kFallbackDPI;
    if (GetDisplayDPI(wxDisplay(0u).GetGeometry().GetSize(), wxGetDisplaySizeMM(), &screenX, &screenY) != 0)
        screenX = screenY = kFallbackDPI;
    const int sx = ocPageFormat::Rint(screenX), sy = ocPageFormat::Rint(screenY);

    const ocPageFormat format = ocPageFormat::FromPrintData(m_printDialogData.GetPrintData());
    const int px = ocPageFormat::Rint(format.m_XResolution), py = ocPageFormat::Rint(format.m_YResolution);
    m_LeftOffset = format.LeftOffset();
    m_TopOffset = format.TopOffset();
    m_PaperWidth = format.PaperWidth();
    m_PaperHeight = format.PaperHeight();
    if (m_previewPrintout && px > 0 && py > 0)
    {
        m_previewPrintout->SetPageSizeMM(ocPageFormat::Rint(m_PaperWidth * 25.4 / px), ocPageFormat::Rint(m_PaperHeight * 25.4 / py));
        m_previewPrintout->SetPPIScreen(sx, sy);
        m_previewPrintout->SetPPIPrinter(px, py);
        m_previewPrintout->SetPageSizePixels(m_PaperWidth, m_PaperHeight);
        // Printout coordinates start at the imageable corner, so the paper's corner lies at minus
        // the offsets: with 150 unprintable dots at the left, the paper starts at x = -150.
        m_previewPrintout->SetPaperRectPixels(wxRect(-m_LeftOffset, -m_TopOffset, m_PaperWidth, m_PaperHeight));
    }
    m_pageWidth = format.PageWidth();
    m_pageHeight = format.PageHeight();
    // One mean factor for both directions: a 96 dpi screen and a 600 dpi printer give 0.16. An
    // unknown printer resolution gives 1 and avoids dividing by zero.
    m_previewScaleX = m_previewScaleY =
        px > 0 && py > 0 ? static_cast<float>((static_cast<double>(sx) / px + static_cast<double>(sy) / py) / 2) : 1;
}

double ocPrintPreview::PixelsPerDot() const
{
    // At 50 % and a preview scale of 0.16 this is 0.08, so a sheet of 5100 dots is 408 pixels
    // wide.
    return m_currentZoom / 100.0 * m_previewScaleX;
}

double ocPrintPreview::SheetWidth() const
{
    return m_PaperWidth * PixelsPerDot();
}

double ocPrintPreview::SheetHeight() const
{
    return m_PaperHeight * PixelsPerDot();
}

double ocPrintPreview::SheetLeft(wxPreviewCanvas* canvas) const
{
    // Centred while there is room, otherwise held at the margin: a 408 pixel sheet on an 800 pixel
    // canvas starts at 196, a 1000 pixel one at 10 instead of -100.
    return std::max<double>(m_leftMargin, (canvas->GetClientSize().x - SheetWidth()) * 0.5);
}

bool ocPrintPreview::RenderPage(int page)
{
    wxBusyCursor busy;
    if (!m_previewCanvas)
        return false;
    const double z = m_currentZoom / 100.0, s = m_previewScaleX;
    const int width = static_cast<int>(m_pageWidth * z * s);
    const int height = static_cast<int>(s * z * m_pageHeight);
    // A bitmap already present is drawn into at its own size; a new zoom gets a new one because
    // the base's SetZoom discards the old.
    if (!m_previewBitmap)
    {
        m_previewBitmap = new wxBitmap;
        if (width <= 0 || height <= 0 || !m_previewBitmap->Create(width, height) || !m_previewBitmap->IsOk())
        {
            delete m_previewBitmap;
            m_previewBitmap = nullptr;
            app->MessageBox(_("Sorry, not enough memory to create a preview."), wxOK, 0);
            return false;
        }
    }

    wxMemoryDC dc;
    dc.SelectObject(*m_previewBitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Device context and page size must be in place before OnPreparePrinting, because ocPrintout
    // compares the two to find its zoom. The size is now the imageable area, matching the bitmap,
    // not the paper.
    m_previewPrintout->SetDC(&dc);
    m_previewPrintout->SetPageSizePixels(m_pageWidth, m_pageHeight);
    // Once per preview: preparing may resample the image, and GetPageInfo knows the page count
    // only afterwards. Later zooms are picked up in OnBeginDocument.
    if (!m_printingPrepared)
    {
        m_previewPrintout->OnPreparePrinting();
        int from = 0, to = 0;
        m_previewPrintout->GetPageInfo(&m_minPage, &m_maxPage, &from, &to);
        m_printingPrepared = true;
        // The control bar learns the pages only from here: without it its page box stays empty
        // and its arrows have no range.
        if (wxPreviewFrame* frame = dynamic_cast<wxPreviewFrame*>(m_previewFrame))
            if (wxPreviewControlBar* bar = frame->GetControlBar())
                bar->SetPageInfo(m_minPage, m_maxPage);
    }
    m_previewPrintout->OnBeginPrinting();
    if (!m_previewPrintout->OnBeginDocument(m_printDialogData.GetFromPage(), m_printDialogData.GetToPage()))
    {
        app->MessageBox(_("Could not start document preview."), wxOK, 0);
        // The printout must not keep a pointer to the local device context, and the bitmap has to
        // be deselected before it is deleted.
        m_previewPrintout->SetDC(nullptr);
        dc.SelectObject(wxNullBitmap);
        delete m_previewBitmap;
        m_previewBitmap = nullptr;
        return false;
    }
    m_previewPrintout->OnPrintPage(page);
    m_previewPrintout->OnEndDocument();
    m_previewPrintout->OnEndPrinting();
    m_previewPrintout->SetDC(nullptr);
    dc.SelectObject(wxNullBitmap);

    const wxString status = m_maxPage != 0 ? wxString::Format(_("Page %d of %d"), page, m_maxPage)
                                           : wxString::Format(_("Page %d"), page);
    if (m_previewFrame && m_previewFrame->GetStatusBar())
        m_previewFrame->SetStatusText(status, 0);
    return true;
}

bool ocPrintPreview::DrawBlankPage(wxPreviewCanvas* canvas, wxDC& dc)
{
    const double x = SheetLeft(canvas), y = m_topMargin;
    const double width = SheetWidth(), height = SheetHeight();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    // Two black strips 4 pixels thick make the shadow below and to the right. The outlined white
    // sheet comes last and covers the right strip's inner edge.
    dc.DrawRectangle(static_cast<int>(x + 4), static_cast<int>(y + height + 1), static_cast<int>(width), 4);
    dc.DrawRectangle(static_cast<int>(x + width), static_cast<int>(y + 4), 4, static_cast<int>(height));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(static_cast<int>(x - 2), static_cast<int>(y - 1), static_cast<int>(width + 3),
                     static_cast<int>(height + 2));
    return true;
}

bool ocPrintPreview::PaintPage(wxPreviewCanvas* canvas, wxDC& dc)
{
    DrawBlankPage(canvas, dc);
    // The preview stays in front of the other windows.
    if (m_previewFrame)
        m_previewFrame->Raise();
    if (!m_previewBitmap)
        RenderPage(m_currentPage);
    if (!m_previewBitmap || !canvas)
        return false;
    const double perDot = PixelsPerDot();
    wxMemoryDC bitmap;
    bitmap.SelectObjectAsSource(*m_previewBitmap);
    // The bitmap holds only the imageable area, so it is set in from the sheet's corner: 150 dots
    // at 0.08 shift it 12 pixels.
    dc.Blit(static_cast<int>(SheetLeft(canvas) + m_LeftOffset * perDot),
            static_cast<int>(m_topMargin + perDot * m_TopOffset), m_previewBitmap->GetWidth(),
            m_previewBitmap->GetHeight(), &bitmap, 0, 0, wxCOPY, false);
    bitmap.SelectObject(wxNullBitmap);
    return true;
}

void ocPrintPreview::AdjustScrollbars(wxPreviewCanvas* canvas)
{
    if (!canvas)
        return;
    const wxSize wanted(static_cast<int>(SheetWidth() + 2 * m_leftMargin),
                        static_cast<int>(SheetHeight() + 2 * m_topMargin));
    // SetScrollbars below goes back to position 0, 0, so repeating it for an unchanged size would
    // lose the user's place on the sheet.
    if (canvas->GetVirtualSize() == wanted)
        return;
    canvas->SetScrollbars(10, 10, wanted.x / 10, wanted.y / 10, 0, 0, true);
    // Units of 10 pixels round the size down; the sheet and its margins still fit whole.
    canvas->SetVirtualSize(wanted);
}

void ocPrintPreview::SetZoom(int percent)
{
    wxGtkPrintPreview::SetZoom(percent);
    m_LastZoom = percent;
}

// ---------------------------------------------------------------------------------------------------
// The print factory: previews of our own, the platform's printing for the rest.

wxPrinterBase* ocPrintFactory::CreatePrinter(wxPrintDialogData* data)
{
    return new wxGtkPrinter(data);
}

// The preview owns both printouts and deletes them with itself, so the caller must pass two
// separate heap objects.
wxPrintPreviewBase* ocPrintFactory::CreatePrintPreview(wxPrintout* preview, wxPrintout* printout,
                                                       wxPrintDialogData* data)
{
    return new ocPrintPreview(preview, printout, data);
}

wxPrintPreviewBase* ocPrintFactory::CreatePrintPreview(wxPrintout* preview, wxPrintout* printout, wxPrintData* data)
{
    return new ocPrintPreview(preview, printout, data);
}

wxPrintDialogBase* ocPrintFactory::CreatePrintDialog(wxWindow* parent, wxPrintDialogData* data)
{
    return new wxGtkPrintDialog(parent, data);
}

wxPrintDialogBase* ocPrintFactory::CreatePrintDialog(wxWindow* parent, wxPrintData* data)
{
    return new wxGtkPrintDialog(parent, data);
}

wxPageSetupDialogBase* ocPrintFactory::CreatePageSetupDialog(wxWindow* parent, wxPageSetupDialogData* data)
{
    return new wxGtkPageSetupDialog(parent, data);
}

wxDCImpl* ocPrintFactory::CreatePrinterDCImpl(wxPrinterDC* owner, const wxPrintData& data)
{
    return new wxGtkPrinterDCImpl(owner, data);
}

bool ocPrintFactory::HasPrintSetupDialog()
{
    return false;
}

// Null matches the false from HasPrintSetupDialog; a caller has to ask that first.
wxDialog* ocPrintFactory::CreatePrintSetupDialog(wxWindow*, wxPrintData*)
{
    return nullptr;
}

bool ocPrintFactory::HasOwnPrintToFile()
{
    return true;
}

bool ocPrintFactory::HasPrinterLine()
{
    return true;
}

wxString ocPrintFactory::CreatePrinterLine()
{
    return wxString();
}

bool ocPrintFactory::HasStatusLine()
{
    return true;
}

wxString ocPrintFactory::CreateStatusLine()
{
    return wxString();
}

wxPrintNativeDataBase* ocPrintFactory::CreatePrintNativeData()
{
    return new wxGtkPrintNativeData;
}
