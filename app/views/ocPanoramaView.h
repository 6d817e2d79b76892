// The view of a project document. The program has one main frame, so a view binds its document
// to that frame instead of opening a window, passes the document's updates on to the image
// windows, which do the drawing, keeps the frame's title, and carries the printing commands with
// the printer settings shared by every project.
#pragma once

#include <wx/docview.h>

class ocColorProfile;
class ocFrame;
class ocPanoramaDoc;
class wxPageSetupDialogData;

class ocPanoramaView : public wxView
{
    wxDECLARE_DYNAMIC_CLASS(ocPanoramaView);
    wxDECLARE_EVENT_TABLE();

public:
    ocPanoramaView() = default;
    ~ocPanoramaView() override;

    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    // The frame's title: the program's name, the project's name and the project notes' title.
    void OnChangeFilename() override;
    bool OnCreate(wxDocument* doc, long flags) override;
    // A printout of the frame's current image; null, after a message, without one.
    wxPrintout* OnCreatePrintout() override;

    // The colour profile of the default printer, made on first use; `reset` makes it anew (a
    // pointer had before is no longer valid).
    static ocColorProfile* GetPrinterProfile(bool reset);

    // The shared page-setup record; made on first use and kept for the run.
    static wxPageSetupDialogData* m_PageSetupData;
    static ocColorProfile* m_PrinterProfilePtr;

    void OnPageLayout(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnPrintImage(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnUpdatePageLayout(wxUpdateUIEvent& event);
    void OnUpdatePageSetup(wxUpdateUIEvent& event);
    void OnUpdatePrintImage(wxUpdateUIEvent& event);
    void OnUpdatePrintPreview(wxUpdateUIEvent& event);

    // The document's paper settings into the shared record, and back.
    static void LoadPrintSettings(ocPanoramaDoc* doc, wxPageSetupDialogData& record);
    static void TakePrintSettings(ocPanoramaDoc* doc, const wxPrintData& data);
    // The project's margins in whole millimetres.
    static void SetMargins(ocPanoramaDoc* doc, wxPageSetupDialogData& record);

private:
    ocPanoramaDoc* Doc();
    ocFrame* Frame();
    static wxPageSetupDialogData& SharedRecord();
    // After a change of printer settings: the printer's profile anew, and the windows repainted
    // when they proof against it.
    void PrinterChanged();
};
