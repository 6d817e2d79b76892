/*
 * Runs the page setup dialog on working copies of a document's print options and the shared page
 * setup data, and writes them back only when OK passes its checks. Validators tie the controls to
 * the members, so a handler first pulls the window into the members, adjusts them, redraws through
 * ShowLayout and, where it changed values itself, pushes them back to the window. Margins are held
 * in the unit chosen in m_Units (0 inches, 1 centimetres) and are converted wherever they meet
 * inches or printer dots. The diagram and both OK checks take the sheet from PageFormat, which
 * derives it afresh from the print settings and the chosen orientation.
 */
#include "options/ocPageLayout.h"

#include "dialogs/ocDialogLayout.h"
#include "options/ocPageFormat.h"

#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/printdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocPageLayout, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocPageLayout, ocLocalizedDialog)
    EVT_RADIOBUTTON(ID_PORTRAIT, ocPageLayout::OnOrientation)
    EVT_RADIOBUTTON(ID_LANDSCAPE, ocPageLayout::OnOrientation)
    EVT_RADIOBUTTON(ID_FIT_PAGE, ocPageLayout::OnLayout)
    EVT_RADIOBUTTON(ID_FULL_SIZE, ocPageLayout::OnLayout)
    EVT_RADIOBUTTON(ID_FIT_HEIGHT, ocPageLayout::OnLayout)
    EVT_RADIOBUTTON(ID_FIT_WIDTH, ocPageLayout::OnLayout)
    EVT_TEXT_ENTER(ID_LEFT, ocPageLayout::OnMarginEnter)
    EVT_TEXT_ENTER(ID_RIGHT, ocPageLayout::OnMarginEnter)
    EVT_TEXT_ENTER(ID_TOP, ocPageLayout::OnMarginEnter)
    EVT_TEXT_ENTER(ID_BOTTOM, ocPageLayout::OnMarginEnter)
    EVT_RADIOBUTTON(ID_INCHES, ocPageLayout::OnUnits)
    EVT_RADIOBUTTON(ID_CM, ocPageLayout::OnUnits)
    EVT_UPDATE_UI(ID_OVERLAP, ocPageLayout::OnMultiPageUpdate)
    EVT_UPDATE_UI(ID_MARKS, ocPageLayout::OnMultiPageUpdate)
    EVT_BUTTON(ID_PRINTER, ocPageLayout::OnPrinter)
    EVT_BUTTON(wxID_OK, ocPageLayout::OnOk)
wxEND_EVENT_TABLE()

namespace
{
const double kCmPerInch = 2.54;
}  // namespace

// Both doc and data are dereferenced here and written again in OnOk, so neither may be null and
// both must outlive the dialog.
ocPageLayout::ocPageLayout(ocPanoramaDoc* doc, wxPageSetupDialogData* data, wxWindow* parent,
                           const wxPoint& position)
    : ocLocalizedDialog(ID_DIALOG),
      m_Doc(doc),
      m_PageSetupData(*data),
      m_SharedData(data),
      m_Landscape(doc->m_Landscape),
      m_FitMode(doc->m_PrintLayout),
      m_Units(doc->m_PrintUnits),
      m_Overlap(doc->m_PrintOverlap),
      m_RegistrationMarks(doc->m_PrintRegistrationMarks),
      m_Left(doc->m_PrintMarginLeft),
      m_Right(doc->m_PrintMarginRight),
      m_Top(doc->m_PrintMarginTop),
      m_Bottom(doc->m_PrintMarginBottom)
{
    // The document's orientation wins over the one in the shared settings, so the printer dialog
    // opened later starts from the same orientation as the radio buttons.
    m_PageSetupData.GetPrintData().SetOrientation(m_Landscape == 1 ? wxLANDSCAPE : wxPORTRAIT);
    Create(parent, ID_DIALOG, "Page setup", position, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
}

bool ocPageLayout::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                          long style)
{
    // ShowLayout tests m_LayoutPicture before using it, so the pointers are null until
    // CreateControls fills them.
    m_Diagram = nullptr;
    m_LayoutPicture = nullptr;
    m_FirstOrientation = m_FirstLayout = m_FirstUnits = nullptr;
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    // The controls and their sizer must exist before the dialog is fitted to them, and centring
    // comes last because it depends on the final size.
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

// Radio buttons form groups by creation order: wxRB_GROUP starts a group and the buttons after it
// join in. The validator sits on the first button alone and the member holds the position in the
// group, so adding or reordering buttons changes what stored values mean. For the layout these are
// 0 fit page, 1 full size, 2 fit height and 3 fit width, which CheckMargins and OnMultiPageUpdate
// rely on.
void ocPageLayout::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    wxBoxSizer* pictures = new wxBoxSizer(wxHORIZONTAL);
    m_Diagram = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(160, 123), wxBORDER_NONE);
    // The panel receives the paint event but the dialog handles it, so the handler has to draw on
    // m_Diagram and not on this.
    m_Diagram->Bind(wxEVT_PAINT, &ocPageLayout::OnDiagramPaint, this);
    pictures->Add(m_Diagram, 1, wxEXPAND | wxALL, 5);
    // This picture only fills the place; ShowLayout at the end of this method replaces it with the
    // one for the current layout and orientation.
    m_LayoutPicture = new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("miscellaneous_bitmaps/portrait.xpm"),
                                         wxDefaultPosition, wxSize(123, 123));
    pictures->Add(m_LayoutPicture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(pictures, 1, wxEXPAND);

    wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* orientation = ocDialogLayout::CreateGroup(this, _("Orientation"), wxVERTICAL);
    m_FirstOrientation = new wxRadioButton(this, ID_PORTRAIT, _("Portrait"), wxDefaultPosition, wxDefaultSize,
                                           wxRB_GROUP, ocRadioValidator(&m_Landscape, 0, false));
    orientation->Add(m_FirstOrientation, 0, wxALL, 3);
    orientation->Add(new wxRadioButton(this, ID_LANDSCAPE, _("Landscape")), 0, wxALL, 3);
    left->Add(orientation, 0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer* layout = ocDialogLayout::CreateGroup(this, _("Layout"), wxVERTICAL);
    m_FirstLayout = new wxRadioButton(this, ID_FIT_PAGE, _("Fit page"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                      ocRadioValidator(&m_FitMode, 0, false));
    layout->Add(m_FirstLayout, 0, wxALL, 3);
    layout->Add(new wxRadioButton(this, ID_FULL_SIZE, _("Full size")), 0, wxALL, 3);
    layout->Add(new wxRadioButton(this, ID_FIT_HEIGHT, _("Fit height")), 0, wxALL, 3);
    layout->Add(new wxRadioButton(this, ID_FIT_WIDTH, _("Fit width")), 0, wxALL, 3);
    left->Add(layout, 0, wxEXPAND | wxALL, 5);
    columns->Add(left, 0, wxEXPAND);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* margins = ocDialogLayout::CreateGroup(this, _("Margins"), wxVERTICAL);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 5);
    const struct
    {
        int id;
        const char* label;
        double* value;
    } fields[] = {{ID_LEFT, "Left:", &m_Left},
                  {ID_RIGHT, "Right:", &m_Right},
                  {ID_TOP, "Top:", &m_Top},
                  {ID_BOTTOM, "Bottom:", &m_Bottom}};
    for (const auto& field : fields)
    {
        // The table holds the untranslated labels, so each is looked up at run time here.
        grid->Add(ocDialogLayout::CreateFieldLabel(this, wxGetTranslation(field.label)), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        // Each field writes straight into its margin member, in the current unit, with zero as the
        // lowest value.
        grid->Add(ocDialogLayout::CreateNumberField(
                      this, field.id, ocNumberValidator(field.value, ocVALIDATE_MINIMUM, 0.0, "%.4g", nullptr), 70),
                  0, wxALIGN_CENTER_VERTICAL);
    }
    margins->Add(grid, 0, wxALL, 5);
    wxBoxSizer* units = new wxBoxSizer(wxHORIZONTAL);
    m_FirstUnits = new wxRadioButton(this, ID_INCHES, _("inches"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                     ocRadioValidator(&m_Units, 0, false));
    units->Add(m_FirstUnits, 0, wxALL, 3);
    units->Add(new wxRadioButton(this, ID_CM, _("cm")), 0, wxALL, 3);
    margins->Add(units, 0, wxALL, 2);
    right->Add(margins, 0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer* multi = ocDialogLayout::CreateGroup(this, _("Multi-page printing"), wxVERTICAL);
    multi->Add(new wxCheckBox(this, ID_OVERLAP, _("Overlap pages by drawing in margins"), wxDefaultPosition,
                              wxDefaultSize, 0, wxGenericValidator(&m_Overlap)),
               0, wxALL, 3);
    multi->Add(new wxCheckBox(this, ID_MARKS, _("Draw registration marks in margins"), wxDefaultPosition,
                              wxDefaultSize, 0, wxGenericValidator(&m_RegistrationMarks)),
               0, wxALL, 3);
    right->Add(multi, 0, wxEXPAND | wxALL, 5);
    columns->Add(right, 1, wxEXPAND);
    top->Add(columns, 0, wxEXPAND);

    top->Add(new wxButton(this, ID_PRINTER, _("Select printer and paper size...")), 0, wxALL, 5);

    wxStdDialogButtonSizer* row = new wxStdDialogButtonSizer;
    row->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    row->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    wxButton* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    row->AddButton(ok);
    // Realize puts the buttons in the platform's order and must follow the last AddButton.
    row->Realize();
    top->Add(row, 0, wxEXPAND | wxALL, 5);

    ShowLayout();
}

// Knows a single name, the starting picture of CreateControls; every other name yields the null
// bitmap.
wxBitmap ocPageLayout::GetBitmapResource(const wxString& name)
{
    return name == "miscellaneous_bitmaps/portrait.xpm" ? LayoutPicture(1, false) : wxNullBitmap;
}

wxIcon ocPageLayout::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

// Draws from the members, not the controls, so callers transfer the window's data first if the
// user may have changed it.
void ocPageLayout::ShowLayout()
{
    if (m_LayoutPicture)
        m_LayoutPicture->SetBitmap(LayoutPicture(m_FitMode, m_Landscape == 1));
    // Refreshing the dialog also invalidates its children, which is how the diagram panel gets
    // repainted; Update then paints at once instead of waiting for the event loop.
    Refresh(true);
    Update();
}

// Works on a copy of the print data and sets the orientation from m_Landscape, so the result
// follows the radio buttons. A4 in landscape at 600 dots per inch gives a sheet of 7016 by 4961
// dots.
ocPageFormat ocPageLayout::PageFormat()
{
    wxPrintData data = m_PageSetupData.GetPrintData();
    data.SetOrientation(m_Landscape == 1 ? wxLANDSCAPE : wxPORTRAIT);
    return ocPageFormat::FromPrintData(data);
}

// ---------------------------------------------------------------------------------------------------
// The page diagram

void ocPageLayout::OnDiagramPaint(wxPaintEvent&)
{
    // A paint handler has to create its wxPaintDC even when nothing is drawn, as when DrawDiagram
    // returns early.
    wxPaintDC dc(m_Diagram);
    DrawDiagram(dc, m_Diagram->GetClientSize());
}

// Scales the sheet to the panel with k in pixels per inch. For A4 portrait in a panel of 160 by
// 123 pixels, m is 119 and the sheet is 8.27 by 11.69 inches, so k is about 10.18, W is 84 and x0
// is 37.
void ocPageLayout::DrawDiagram(wxDC& dc, const wxSize& size)
{
    const ocPageFormat format = PageFormat();
    const int w = size.x, h = size.y;
    // The resolutions and paper sizes are divisors below, so none may be zero; a panel of 9 pixels
    // or less has no room for a sheet.
    if (format.m_XResolution <= 0 || format.m_YResolution <= 0 || format.PaperWidth() <= 0 ||
        format.PaperHeight() <= 0 || w <= 9 || h <= 9)
        return;
    const double unit = m_Units == 1 ? kCmPerInch : 1;
    const double left = m_Left / unit, right = m_Right / unit, top = m_Top / unit, bottom = m_Bottom / unit;
    // Both paper sides are measured against the same length, so turning the sheet leaves the scale
    // unchanged.
    const double m = std::min(w, h) - 4;
    const double paperWidth = format.PaperWidth() / format.m_XResolution;
    const double paperHeight = format.PaperHeight() / format.m_YResolution;
    const double k = std::min(m / paperWidth, m / paperHeight);
    const int W = static_cast<int>(paperWidth * k), H = static_cast<int>(paperHeight * k);
    const int x0 = (w - W - 2) / 2, y0 = (h - H - 2) / 2;

    // The shadow is drawn first so that the sheet covers all of it but a strip at the right and
    // bottom.
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    dc.SetPen(wxPen(shadow, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(shadow, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(x0 + 4, y0 + 4, W, H);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x0, y0, W, H);

    // Clipping one pixel inside the outline keeps large margins from drawing over the sheet's
    // border or the shadow.
    wxRect inside(x0 + 1, y0 + 1, W - 2, H - 2);
    if (inside.IsEmpty())
        return;
    dc.SetClippingRegion(inside);
    dc.SetPen(wxPen(*wxLIGHT_GREY, 1, wxPENSTYLE_LONG_DASH));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With k at 10.18 and margins of 1 inch, the dashed frame starts 10 pixels in and is 20 pixels
    // narrower than the sheet.
    dc.DrawRectangle(x0 + static_cast<int>(left * k), y0 + static_cast<int>(top * k),
                     W - static_cast<int>(k * (left + right)), H - static_cast<int>(k * (top + bottom)));
    dc.DestroyClippingRegion();
}

// ---------------------------------------------------------------------------------------------------
// Orientation, layout and units

void ocPageLayout::OnOrientation(wxCommandEvent&)
{
    // The transfer overwrites m_Landscape, so the old value is saved first. Without the
    // comparison, choosing the current orientation again would turn the margins once more.
    const int previous = m_Landscape;
    TransferDataFromWindow();
    if (m_Landscape == previous)
        return;
    // The margins turn with the paper: its top goes to the left in landscape.
    const double left = m_Left, right = m_Right, top = m_Top, bottom = m_Bottom;
    // The two branches undo each other. Left 1, right 2, top 3, bottom 4 becomes left 3, right 4,
    // top 2, bottom 1 in landscape, and turning back restores the first set.
    if (m_Landscape == 1)
    {
        m_Left = top;
        m_Top = right;
        m_Right = bottom;
        m_Bottom = left;
    }
    else
    {
        m_Left = bottom;
        m_Bottom = right;
        m_Right = top;
        m_Top = left;
    }
    // Keeps the stored settings in step, since OnPrinter opens with them and OnOk hands them to
    // the shared data.
    m_PageSetupData.GetPrintData().SetOrientation(m_Landscape == 1 ? wxLANDSCAPE : wxPORTRAIT);
    ShowLayout();
    TransferDataToWindow();
}

void ocPageLayout::OnLayout(wxCommandEvent&)
{
    TransferDataFromWindow();
    ShowLayout();
}

// A typed margin reaches the diagram on Enter, or when another handler transfers the window's
// data.
void ocPageLayout::OnMarginEnter(wxCommandEvent&)
{
    TransferDataFromWindow();
    ShowLayout();
}

void ocPageLayout::OnUnits(wxCommandEvent&)
{
    // After the transfer m_Units is already the new unit while the margins are still numbers in
    // the old one, so they must be converted before anything is drawn or checked. One inch becomes
    // 2.54 on switching to centimetres.
    const int previous = m_Units;
    TransferDataFromWindow();
    if (m_Units == previous)
        return;
    const double factor = m_Units == 1 ? kCmPerInch : 1 / kCmPerInch;
    for (double* margin : {&m_Left, &m_Right, &m_Top, &m_Bottom})
        *margin *= factor;
    ShowLayout();
    TransferDataToWindow();
}

// Fit page has no use for overlap or marks, so their boxes are greyed out. Their values are kept,
// and CheckMargins ignores them in that mode.
void ocPageLayout::OnMultiPageUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_FitMode != 0);
}

void ocPageLayout::OnPrinter(wxCommandEvent&)
{
    // The printer dialog edits a copy, so cancelling it changes nothing. Margins and orientation
    // are disabled there because this dialog sets them.
    wxPageSetupDialogData data(m_PageSetupData);
    data.EnableMargins(false);
    data.EnableOrientation(false);
    wxPageSetupDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_PageSetupData = dialog.GetPageSetupDialogData();
    // PageFormat reads only the print data, so the paper size from the page setup data is copied
    // into it.
    m_PageSetupData.GetPrintData().SetPaperSize(m_PageSetupData.GetPaperSize());
    // PageFormat puts m_Landscape over the stored orientation, so an orientation that came back
    // from the dialog has to be read into it.
    m_Landscape = m_PageSetupData.GetPrintData().GetOrientation() == wxLANDSCAPE ? 1 : 0;
    ShowLayout();
    TransferDataToWindow();
}

// ---------------------------------------------------------------------------------------------------
// OK

bool ocPageLayout::CheckPrintableArea()
{
    // Measures against the whole sheet, not the imageable area, which CheckMargins handles. A4
    // portrait at 600 dots per inch is 4961 dots wide, so side margins of 4 and 4.5 inches take
    // 5100 and are refused; margins that use up the sheet exactly are refused too.
    const ocPageFormat format = PageFormat();
    const double unit = m_Units == 1 ? kCmPerInch : 1;
    const int across = format.PaperWidth() - ocPageFormat::Rint((m_Left + m_Right) * format.m_XResolution / unit);
    const int down = format.PaperHeight() - ocPageFormat::Rint((m_Top + m_Bottom) * format.m_YResolution / unit);
    if (across > 0 && down > 0)
        return true;
    app->MessageBox(Cor_Message(_("The margins leave no room to print on the paper: the left and right margins "
                                  "together must be narrower than the paper, and the top and bottom margins together "
                                  "shorter than it.")),
                    wxOK | wxICON_EXCLAMATION, 0);
    return false;
}

// Returns true when every margin is large enough or the user accepts them as they are. On No it
// raises the small ones and returns false, so the dialog stays open with the new values showing.
bool ocPageLayout::CheckMargins()
{
    const ocPageFormat format = PageFormat();
    const double unit = m_Units == 1 ? kCmPerInch : 1;
    const double xPerUnit = format.m_XResolution / unit;
    const double yPerUnit = format.m_YResolution / unit;

    // Room, in inches, that overlap and marks need beyond the unprintable edges: pages stack
    // downwards under full size and fit width, and run across under full size and fit height.
    double x = 0, y = 0;
    // Overlap needs room along the direction in which pages follow each other, marks along the
    // other. Fit width with both at 600 dots per inch asks for 240 dots at each side and 120 at
    // top and bottom; full size adds up both blocks, and fit page enters neither.
    if (m_FitMode == 1 || m_FitMode == 3)
    {
        y += m_Overlap ? 0.2 : 0;
        x += m_RegistrationMarks ? 0.4 : 0;
    }
    if (m_FitMode == 1 || m_FitMode == 2)
    {
        x += m_Overlap ? 0.2 : 0;
        y += m_RegistrationMarks ? 0.4 : 0;
    }
    const int xRoom = static_cast<int>(std::ceil(x * format.m_XResolution));
    const int yRoom = static_cast<int>(std::ceil(y * format.m_YResolution));
    // Each minimum is the unprintable edge plus that room, in dots. The right and bottom edges are
    // what remains of the sheet after the near offset and the page: 5100 wide with a page of 4900
    // and an offset of 100 leaves 100.
    const struct
    {
        double* margin;
        int minimum;
        double perUnit;
    } sides[] = {
        {&m_Left, format.LeftOffset() + xRoom, xPerUnit},
        {&m_Right, xRoom + (format.PaperWidth() - format.PageWidth() - format.LeftOffset()), xPerUnit},
        {&m_Top, format.TopOffset() + yRoom, yPerUnit},
        {&m_Bottom, yRoom + (format.PaperHeight() - format.PageHeight() - format.TopOffset()), yPerUnit},
    };
    // Rounding up forgives the digits lost in a field formatted with %.4g. A minimum of 74 dots at
    // 600 per inch is 0.12333 inches; read back as 0.1233 it gives 73.98, which still counts as
    // 74.
    auto tooSmall = [](const auto& side) { return std::ceil(*side.margin * side.perUnit) < side.minimum; };
    if (std::none_of(std::begin(sides), std::end(sides), tooSmall))
        return true;

    const wxString question =
        x > 0 || y > 0 ? _("One or more margins is outside the printable page or is too small to show overlap and/or "
                           "registration marks.\n\nContinue?  \"No\" fixes margins and returns you to the dialog.")
                       : _("One or more margins is outside the printable page.\n\nContinue?  \"No\" fixes margins and "
                           "returns you to the dialog.");
    if (app->MessageBox(Cor_Message(question), wxYES | wxNO | wxICON_QUESTION, 0) != wxID_NO)
        return true;
    // The table points at the members, so this corrects them in place and leaves margins that are
    // large enough alone.
    for (const auto& side : sides)
        if (tooSmall(side))
            *side.margin = side.minimum / side.perUnit;
    ShowLayout();
    TransferDataToWindow();
    return false;
}

void ocPageLayout::OnOk(wxCommandEvent& event)
{
    // The order matters: the checks read the members, so the fields must be validated and
    // transferred first, and CheckMargins may put a question to the user, so it comes last.
    // Returning without Skip keeps the dialog open, with the document and shared data untouched.
    if (!Validate() || !TransferDataFromWindow() || !CheckPrintableArea() || !CheckMargins())
        return;
    *m_SharedData = m_PageSetupData;
    m_Doc->m_Landscape = m_Landscape;
    m_Doc->m_PrintLayout = m_FitMode;
    m_Doc->m_PrintUnits = m_Units;
    m_Doc->m_PrintOverlap = m_Overlap;
    m_Doc->m_PrintRegistrationMarks = m_RegistrationMarks;
    m_Doc->m_PrintMarginLeft = m_Left;
    m_Doc->m_PrintMarginRight = m_Right;
    m_Doc->m_PrintMarginTop = m_Top;
    m_Doc->m_PrintMarginBottom = m_Bottom;
    m_Doc->Modify(true);
    // Skipping lets the dialog's standard OK handling run, which closes it.
    event.Skip();
}
