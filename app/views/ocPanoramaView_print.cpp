// The view's printing commands: page layout, page setup, print and print preview. The printer
// choice and its native settings live in one page-setup record shared by every project; paper
// and orientation belong to the project and are copied into the record before each command and
// back after it.
#include "views/ocPanoramaView.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocOnScreen.h"
#include "options/ocPageLayout.h"
#include "options/ocPrintPreview.h"
#include "options/ocPrintout.h"

#include "dialogs/ocLocalizedDialog.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <cmath>
#include <memory>

wxBEGIN_EVENT_TABLE(ocPanoramaView, wxView)
    EVT_MENU(ocID_PAGE_LAYOUT, ocPanoramaView::OnPageLayout)
    EVT_MENU(wxID_PRINT_SETUP, ocPanoramaView::OnPageSetup)
    EVT_MENU(wxID_PRINT, ocPanoramaView::OnPrintImage)
    EVT_MENU(wxID_PREVIEW, ocPanoramaView::OnPrintPreview)
    EVT_UPDATE_UI(ocID_PAGE_LAYOUT, ocPanoramaView::OnUpdatePageLayout)
    EVT_UPDATE_UI(wxID_PRINT_SETUP, ocPanoramaView::OnUpdatePageSetup)
    EVT_UPDATE_UI(wxID_PRINT, ocPanoramaView::OnUpdatePrintImage)
    EVT_UPDATE_UI(wxID_PREVIEW, ocPanoramaView::OnUpdatePrintPreview)
wxEND_EVENT_TABLE()

wxPageSetupDialogData* ocPanoramaView::m_PageSetupData = nullptr;
ocColorProfile* ocPanoramaView::m_PrinterProfilePtr = nullptr;

// PrinterChanged resets the profile after each change of printer settings, so fetch the pointer
// again for each use instead of storing it.
ocColorProfile* ocPanoramaView::GetPrinterProfile(bool reset)
{
    if (reset)
    {
        delete m_PrinterProfilePtr;
        m_PrinterProfilePtr = nullptr;
    }
    if (!m_PrinterProfilePtr)
        m_PrinterProfilePtr = new ocColorProfile(cmPrinterDeviceClass, 0);
    return m_PrinterProfilePtr;
}

// The record keeps its address once made: OnPageSetup assigns into it rather than replacing it, so
// the print data pointer that OnPrintImage gives its printout stays good.
wxPageSetupDialogData& ocPanoramaView::SharedRecord()
{
    if (!m_PageSetupData)
        m_PageSetupData = new wxPageSetupDialogData;
    return *m_PageSetupData;
}

void ocPanoramaView::LoadPrintSettings(ocPanoramaDoc* doc, wxPageSetupDialogData& record)
{
    wxPrintData& data = record.GetPrintData();
    data.SetPaperSize(wxSize(doc->m_PaperWidth, doc->m_PaperHeight));
    data.SetPaperId(static_cast<wxPaperSize>(doc->m_PaperId));
    data.SetBin(static_cast<wxPrintBin>(doc->m_PaperBin));
    // Only the value 1 means landscape; any other number is taken as portrait.
    data.SetOrientation(doc->m_Landscape == 1 ? wxLANDSCAPE : wxPORTRAIT);
    // The page-setup record holds a paper size of its own beside the one in its print data. Both
    // are set so that they agree.
    record.SetPaperSize(wxSize(doc->m_PaperWidth, doc->m_PaperHeight));
    // Setting the size may have chosen another paper id.
    data.SetPaperId(static_cast<wxPaperSize>(doc->m_PaperId));
}

void ocPanoramaView::TakePrintSettings(ocPanoramaDoc* doc, const wxPrintData& data)
{
    doc->m_PaperWidth = data.GetPaperSize().x;
    doc->m_PaperHeight = data.GetPaperSize().y;
    doc->m_PaperId = data.GetPaperId();
    doc->m_PaperBin = data.GetBin();
    doc->m_Landscape = data.GetOrientation() == wxLANDSCAPE ? 1 : 0;
}

void ocPanoramaView::SetMargins(ocPanoramaDoc* doc, wxPageSetupDialogData& record)
{
    // Units of 1 scale by 10, all others by 25.4. A margin of 1.5 thus gives 15 in the first case,
    // and 0.5 gives 12.7, rounded to 13, in the second.
    const double factor = doc->m_PrintUnits == 1 ? 10.0 : 25.4;
    auto mm = [factor](double v) { return static_cast<int>(std::nearbyint(v * factor)); };
    record.SetMarginTopLeft(wxPoint(mm(doc->m_PrintMarginLeft), mm(doc->m_PrintMarginTop)));
    record.SetMarginBottomRight(wxPoint(mm(doc->m_PrintMarginRight), mm(doc->m_PrintMarginBottom)));
}

// The profile is rebuilt before the update goes out, so windows that repaint for soft proofing
// already find the new one. The update reaches them through OnUpdate.
void ocPanoramaView::PrinterChanged()
{
    GetPrinterProfile(true);
    ocPanoramaDoc* doc = Doc();
    if (doc && doc->m_EnableSoftProofing)
        doc->UpdateAllViews(nullptr, nullptr);
}

// The caller owns the printout and must set its m_PrintData before using it; the image is only
// pointed to. An image without a document gives an empty title.
wxPrintout* ocPanoramaView::OnCreatePrintout()
{
    ocFrame* frame = Frame();
    ocImage* image = frame ? frame->GetCurrentImage() : nullptr;
    if (!image)
    {
        app->MessageBox(Cor_Message(_("This command prints the current image. You must choose an image by "
                                      "double-clicking its thumbnail before using this command.")),
                        wxOK, 0);
        return nullptr;
    }
    wxString title;
    if (image->m_Document)
        image->m_Document->GetPrintableName(title);
    return new ocPrintout(image, title);
}

void ocPanoramaView::OnPageLayout(wxCommandEvent&)
{
    ocPanoramaDoc* doc = Doc();
    if (!doc)
        return;
    // This dialog gets the shared record itself, whereas OnPageSetup hands its dialog a copy.
    ocPageLayout dialog(doc, &SharedRecord(), nullptr, wxDefaultPosition);
    if (dialog.ShowModal() == wxID_OK)
        PrinterChanged();
}

void ocPanoramaView::OnPageSetup(wxCommandEvent&)
{
    ocPanoramaDoc* doc = Doc();
    if (!doc)
        return;
    // The dialog works on a copy, so cancelling leaves both the shared record and the document as
    // they were.
    wxPageSetupDialogData copy(SharedRecord());
    LoadPrintSettings(doc, copy);
    SetMargins(doc, copy);
    // The margins are the project's own and are not read back below, so their controls are
    // switched off here, as are those for orientation.
    copy.EnableMargins(false);
    copy.EnableOrientation(false);
    wxPageSetupDialog dialog(GetFrame(), &copy);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxPageSetupDialogData& record = SharedRecord();
    record = dialog.GetPageSetupDialogData();
    // The dialog's result carries the chosen size in the record; copying it into the print data
    // keeps the two sizes equal for later prints.
    record.GetPrintData().SetPaperSize(record.GetPaperSize());
    doc->m_PaperWidth = record.GetPaperSize().x;
    doc->m_PaperHeight = record.GetPaperSize().y;
    doc->m_PaperId = record.GetPrintData().GetPaperId();
    doc->m_PaperBin = record.GetPrintData().GetBin();
    doc->m_Landscape = record.GetPrintData().GetOrientation() == wxLANDSCAPE ? 1 : 0;
    PrinterChanged();
}

void ocPanoramaView::OnPrintImage(wxCommandEvent&)
{
    ocPanoramaDoc* doc = Doc();
    // wxPrinter does not take over the printout it prints, so it is freed here on every way out.
    std::unique_ptr<wxPrintout> printout(OnCreatePrintout());
    if (!printout || !doc)
        return;
    wxPageSetupDialogData& record = SharedRecord();
    // The printout points into the shared record, so it also sees the paper settings that
    // LoadPrintSettings writes there next.
    static_cast<ocPrintout*>(printout.get())->m_PrintData = &record.GetPrintData();
    LoadPrintSettings(doc, record);
    // The dialog data holds a copy of the print data. What the user picks in the print dialog
    // therefore reaches the record only when it is fetched from the printer after a successful
    // print.
    wxPrintDialogData dialogData(record.GetPrintData());
    wxPrinter printer(&dialogData);
    // A cancelled or failed print keeps the settings the document had.
    if (!printer.Print(GetFrame(), printout.get(), true))
    {
        // A cancelled print also makes Print return false, but it gets no message; only a real
        // printer error does.
        if (wxPrinter::GetLastError() == wxPRINTER_ERROR)
            app->MessageBox(Cor_Message(_("The image could not be printed.")), wxOK | wxICON_ERROR, 0);
        return;
    }
    record.SetPrintData(printer.GetPrintDialogData().GetPrintData());
    PrinterChanged();
    TakePrintSettings(doc, record.GetPrintData());
}

void ocPanoramaView::OnPrintPreview(wxCommandEvent&)
{
    ocFrame* frame = Frame();
    ocPanoramaDoc* doc = Doc();
    if (!frame || !doc)
        return;
    if (!frame->GetCurrentImage())
    {
        app->MessageBox(Cor_Message(_("This command previews the current image. You must choose an image by "
                                      "double-clicking its thumbnail before using this command.")),
                        wxOK, 0);
        return;
    }
    // A wx preview shows its pages with the first printout and prints from its window with the
    // second. It owns both.
    wxPrintout* first = OnCreatePrintout();
    if (!first)
        return;
    wxPrintout* second = OnCreatePrintout();
    wxPageSetupDialogData& record = SharedRecord();
    LoadPrintSettings(doc, record);
    wxPrintDialogData dialogData(record.GetPrintData());
    ocPrintPreview* preview = new ocPrintPreview(first, second, &dialogData);
    // The printouts outlive this method, and the local dialog data does not, so they must point at
    // the print data held inside the preview.
    wxPrintData* previewData = &preview->GetPrintDialogData().GetPrintData();
    static_cast<ocPrintout*>(first)->m_PrintData = previewData;
    if (second)
        static_cast<ocPrintout*>(second)->m_PrintData = previewData;
    if (!preview->IsOk())
    {
        // Deleting the preview also deletes its two printouts, so they are not freed separately.
        delete preview;
        app->MessageBox(_("Sorry, print preview needs a printer to be installed."), wxOK, 0);
        return;
    }
    // The preview frame takes over the preview and deletes it when it goes.
    wxPreviewFrame* window = new wxPreviewFrame(preview, frame, frame->GetTitle() + " - " + _("Print preview"),
                                                frame->GetPosition(), frame->GetSize(), wxDEFAULT_FRAME_STYLE, "frame");
    window->Centre(wxBOTH);
    // Initialize creates the canvas and the control bar, so the calls that fetch them must come
    // after it.
    window->Initialize();
    // The page scrolls: the window asks for no more of it than a third of the screen, so that on a
    // small screen its controls keep their room and the page the rest.
    const wxRect screen = WorkAreaOf(frame);
    preview->GetCanvas()->SetMinSize(wxSize(screen.width / 3, screen.height / 3));
    window->Layout();
    preview->SetZoom(ocPrintPreview::m_LastZoom);
    // The zoom control is set separately so that it shows the zoom the preview really has.
    if (wxPreviewControlBar* bar = window->GetControlBar())
        bar->SetZoomControl(ocPrintPreview::m_LastZoom);
    window->Show(true);
    window->Raise();
    // The main frame is hidden last, once the preview window is up.
    frame->Show(false);
}

// The four update handlers share one condition: while UnappliedChangesExcept(nullptr) reports
// true, the printing commands are greyed out.
void ocPanoramaView::OnUpdatePageLayout(wxUpdateUIEvent& event)
{
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}

void ocPanoramaView::OnUpdatePageSetup(wxUpdateUIEvent& event)
{
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}

void ocPanoramaView::OnUpdatePrintImage(wxUpdateUIEvent& event)
{
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}

void ocPanoramaView::OnUpdatePrintPreview(wxUpdateUIEvent& event)
{
    event.Enable(!ocLocalizedDialog::UnappliedChangesExcept(nullptr));
}
