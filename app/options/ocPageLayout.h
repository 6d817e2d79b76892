// The "Page setup" dialog: orientation, how the image is fitted to the paper, the margins from
// the paper's edge and their unit, and whether the pages of a printout overlap and carry
// registration marks. It shows the paper with its margins and a picture of the layout, checks the
// margins against the printer's unprintable edges and the room overlap and marks need, and on OK
// stores the layout in the project and the paper and printer in the shared page setup.
#pragma once

#include "dialogs/ocLocalizedDialog.h"

#include <wx/cmndata.h>

class ocPageFormat;
class ocPanoramaDoc;
class wxPaintEvent;
class wxPanel;
class wxRadioButton;
class wxStaticBitmap;

class ocPageLayout : public ocLocalizedDialog
{
    wxDECLARE_DYNAMIC_CLASS(ocPageLayout);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 12271,
        ID_PORTRAIT = 12256,
        ID_LANDSCAPE = 12257,
        ID_FIT_PAGE = 12258,
        ID_FULL_SIZE = 12259,
        ID_FIT_HEIGHT = 12260,
        ID_FIT_WIDTH = 12261,
        ID_LEFT = 12262,
        ID_RIGHT = 12263,
        ID_TOP = 12264,
        ID_BOTTOM = 12265,
        ID_INCHES = 12266,
        ID_CM = 12267,
        ID_OVERLAP = 12268,
        ID_MARKS = 12269,
        ID_PRINTER = 12270,
    };

    ocPageLayout() = default;
    // Edits a copy of `data` and the document's layout; OK writes both back.
    ocPageLayout(ocPanoramaDoc* doc, wxPageSetupDialogData* data, wxWindow* parent, const wxPoint& position);

    bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE) override;
    void CreateControls() override;
    // The picture of the fit mode and orientation, and the page diagram drawn again.
    void ShowLayout();
    static wxBitmap GetBitmapResource(const wxString& name);
    static wxIcon GetIconResource(const wxString& name);
    static bool ShowToolTips() { return true; }
    // The picture of a fit mode (0 fit page, 1 full size, 2 fit height, 3 fit width) in an
    // orientation.
    static wxBitmap LayoutPicture(int fitMode, bool landscape);

    // The page diagram: the paper scaled into a w x h area, its shadow and the margins.
    void DrawDiagram(wxDC& dc, const wxSize& size);

    ocPanoramaDoc* m_Doc = nullptr;
    wxPageSetupDialogData m_PageSetupData;
    wxPageSetupDialogData* m_SharedData = nullptr;
    int m_Landscape = 0;
    int m_FitMode = 0;
    int m_Units = 0;
    bool m_Overlap = true;
    bool m_RegistrationMarks = true;
    double m_Left = 0;
    double m_Right = 0;
    double m_Top = 0;
    double m_Bottom = 0;

protected:
    void OnDiagramPaint(wxPaintEvent& event);
    void OnOrientation(wxCommandEvent& event);
    void OnLayout(wxCommandEvent& event);
    void OnMarginEnter(wxCommandEvent& event);
    void OnUnits(wxCommandEvent& event);
    void OnMultiPageUpdate(wxUpdateUIEvent& event);
    void OnPrinter(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

private:
    // The page format of the dialog's paper in the orientation shown.
    ocPageFormat PageFormat();
    // False, with a message, when the margins leave no room to print across or down the paper.
    bool CheckPrintableArea();
    // False when the user has the margins repaired and stays in the dialog.
    bool CheckMargins();

    wxPanel* m_Diagram = nullptr;
    wxStaticBitmap* m_LayoutPicture = nullptr;
    wxRadioButton* m_FirstOrientation = nullptr;
    wxRadioButton* m_FirstLayout = nullptr;
    wxRadioButton* m_FirstUnits = nullptr;
};
