/*
 * Lets the user edit the kind, colour and picture file of two caps and keeps the result in the
 * settings. InitDialog fills both cap members from the profile, validators carry the type label
 * and file name between them and the controls, and OnOk writes them back. The colour has no
 * validator, so it is set by hand in both the cap and its well. The update handlers judge by the
 * stored labels, so a changed type must first be transferred into the members.
 */
#include "dialogs/ocCaps.h"

#include "dialogs/ocColorWell.h"
#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocCaps, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocCaps, ocLocalizedDialog)
    EVT_COMBOBOX(ocCaps::ID_TOP_TYPE, ocCaps::OnTopTypeSelected)
    EVT_UPDATE_UI(ocCaps::ID_TOP_COLOR, ocCaps::OnTopColorUpdate)
    EVT_BUTTON(ocCaps::ID_TOP_COLOR, ocCaps::OnTopColor)
    EVT_TEXT_ENTER(ocCaps::ID_TOP_FILENAME, ocCaps::OnTopFilenameEnter)
    EVT_UPDATE_UI(ocCaps::ID_TOP_FILENAME, ocCaps::OnTopFilenameUpdate)
    EVT_BUTTON(ocCaps::ID_TOP_BROWSE, ocCaps::OnTopBrowse)
    EVT_UPDATE_UI(ocCaps::ID_TOP_BROWSE, ocCaps::OnTopBrowseUpdate)
    EVT_COMBOBOX(ocCaps::ID_BOTTOM_TYPE, ocCaps::OnBottomTypeSelected)
    EVT_UPDATE_UI(ocCaps::ID_BOTTOM_COLOR, ocCaps::OnBottomColorUpdate)
    EVT_BUTTON(ocCaps::ID_BOTTOM_COLOR, ocCaps::OnBottomColor)
    EVT_TEXT_ENTER(ocCaps::ID_BOTTOM_FILENAME, ocCaps::OnBottomFilenameEnter)
    EVT_UPDATE_UI(ocCaps::ID_BOTTOM_FILENAME, ocCaps::OnBottomFilenameUpdate)
    EVT_BUTTON(ocCaps::ID_BOTTOM_BROWSE, ocCaps::OnBottomBrowse)
    EVT_UPDATE_UI(ocCaps::ID_BOTTOM_BROWSE, ocCaps::OnBottomBrowseUpdate)
    EVT_BUTTON(wxID_OK, ocCaps::OnOk)
wxEND_EVENT_TABLE()

namespace
{
const char* const kSection = "Settings/Top and bottom caps";

// The type labels are compared in the user's language, as the type choice shows them.
bool LabelIs(const ocImageCap& cap, const char* english)
{
    // The validator stores the label as the type box shows it, so `english` must be the exact text
    // given to _() in CreateCapGroup. A label that matches neither compared text leaves the
    // colour, file name and browse controls disabled.
    return cap.m_Label == wxGetTranslation(english);
}
}  // namespace

wxString ocCaps::m_CapsFolder;
// Counts from zero, so 2 preselects the third picture filter until the user accepts a file under
// another one.
int ocCaps::m_CapsFilterIndex = 2;

ocCaps::ocCaps(wxWindow* parent)
    : ocLocalizedDialog(ID_DIALOG),
      m_TopColorWell(nullptr),
      m_BottomColorWell(nullptr)
{
    Create(parent, ID_DIALOG, "Top and bottom caps");
}

// Children need an existing parent window, so the base creates the dialog before CreateControls
// runs. Fitting comes last because it measures the finished controls, and it overrides `size`.
bool ocCaps::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                    long style)
{
    m_TopColorWell = nullptr;
    m_BottomColorWell = nullptr;
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    if (wxSizer* sizer = GetSizer())
    {
        sizer->Fit(this);
        sizer->SetSizeHints(this);
    }
    CentreOnParent(wxBOTH);
    return true;
}

void ocCaps::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(CreateCapGroup(_("Top cap"), m_TopCap, ID_TOP_TYPE, ID_TOP_COLOR, ID_TOP_FILENAME, ID_TOP_BROWSE,
                            &m_TopColorWell),
             0, wxEXPAND | wxALL, 5);
    top->Add(CreateCapGroup(_("Bottom cap"), m_BottomCap, ID_BOTTOM_TYPE, ID_BOTTOM_COLOR, ID_BOTTOM_FILENAME,
                            ID_BOTTOM_BROWSE, &m_BottomColorWell),
             0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    wxButton* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

// The validators keep pointers to cap.m_Label and cap.m_FileName, so `cap` must stay at the same
// address as long as the controls live; both callers pass members of the dialog. The new well is
// handed back through `well` for later colour changes.
wxSizer* ocCaps::CreateCapGroup(const wxString& title, ocImageCap& cap, int typeId, int colorId, int fileId,
                                int browseId, ocColorWell** well)
{
    wxStaticBoxSizer* group = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, title), wxHORIZONTAL);

    const wxString types[] = {_("Mirror ball"), _("Fill with color"), _("Image")};
    wxComboBox* type = new wxComboBox(this, typeId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                      WXSIZEOF(types), types, wxCB_READONLY, wxGenericValidator(&cap.m_Label));
    group->Add(type, 0, wxALIGN_TOP | wxALL, 5);

    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Border or fill color")), 0, wxALIGN_CENTER_VERTICAL);
    *well = new ocColorWell(this, colorId, wxDefaultPosition, wxSize(20, 20), wxSUNKEN_BORDER);
    (*well)->SetColor(cap.m_Color);
    grid->Add(*well, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Image filename")), 0, wxALIGN_CENTER_VERTICAL);
    wxBoxSizer* file = new wxBoxSizer(wxHORIZONTAL);
    file->Add(new ocTextCtrl(this, fileId, wxEmptyString, wxDefaultPosition, wxSize(240, -1), wxTE_PROCESS_ENTER,
                             wxTextValidator(wxFILTER_NONE, &cap.m_FileName)),
              1, wxALIGN_CENTER_VERTICAL);
    file->Add(new wxButton(this, browseId, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    grid->Add(file, 1, wxEXPAND);

    group->Add(grid, 1, wxEXPAND | wxALL, 5);
    return group;
}

// The caps are read into temporaries and assigned, which keeps the member addresses the validators
// point to. This comes before the base initialisation, where wxWidgets by default moves validator
// data into the controls; the wells must be set here.
void ocCaps::InitDialog()
{
    ocImageCap topCap(this, kSection, wxS("top"), nullptr);
    ocImageCap bottomCap(this, kSection, wxS("bottom"), nullptr);
    m_TopCap = topCap;
    m_BottomCap = bottomCap;
    m_TopColorWell->SetColor(m_TopCap.m_Color);
    m_BottomColorWell->SetColor(m_BottomCap.m_Color);
    ocLocalizedDialog::InitDialog();
}

// The chooser's data is shared through ocApp, so custom colours defined in it are offered again
// next time; they are copied back on OK only. An accepted colour goes to both places, as OnOk
// saves the cap while the next call starts from the well.
void ocCaps::ChooseColor(ocImageCap& cap, ocColorWell* well)
{
    if (!TransferDataFromWindow())
        return;
    ocApp::ColourData.SetColour(well->GetColor());
    wxColourDialog chooser(this, &ocApp::ColourData);
    if (chooser.ShowModal() != wxID_OK)
        return;
    ocApp::ColourData = chooser.GetColourData();
    cap.m_Color = ocApp::ColourData.GetColour();
    well->SetColor(cap.m_Color);
}

// The window is read first because the final transfer rewrites the controls of both caps from the
// members, and typed text not yet stored would be lost. A cancelled choice returns the current
// name, so the assignment then changes nothing.
void ocCaps::Browse(ocImageCap& cap, const wxString& title)
{
    if (!TransferDataFromWindow())
        return;
    const wxString chosen = BrowseFor(title, cap.m_FileName);
    if (!chosen.empty())
        cap.m_FileName = chosen;
    TransferDataToWindow(true);
}

// With "/a/cap.jpg" as `current` and "/b" remembered, the chooser opens in "/b" and proposes
// "cap.jpg"; with nothing remembered it opens in "/a". Folder and filter are remembered from an
// accepted choice alone.
wxString ocCaps::BrowseFor(wxString title, wxString current)
{
    // The toolkit takes the proposed file by name only; without a remembered folder the chooser
    // opens where the current file lies.
    wxString folder, name, ext;
    Cor_SplitPath(current, &folder, &name, &ext);
    ocFileDialog chooser(this, title, m_CapsFolder.empty() ? folder : m_CapsFolder, name + ext,
                         ocImageCap::PictureFilter(), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    chooser.SetFilterIndex(m_CapsFilterIndex);
    int answer;
    {
        // Blocks the application's other top-level windows while the chooser runs. The block ends
        // before the answer is used, so they are enabled again on both return paths.
        wxWindowDisabler others(&chooser);
        answer = chooser.ShowModal();
    }
    if (answer != wxID_OK)
        return current;
    m_CapsFolder = chooser.GetDirectory();
    m_CapsFilterIndex = chooser.GetFilterIndex();
    return chooser.GetPath();
}

wxBitmap ocCaps::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon ocCaps::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

// Stores the new label at once so that the update handlers see it: "Image" enables the file name
// and Browse and disables the well, "Mirror ball" disables all three.
void ocCaps::OnTopTypeSelected(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocCaps::OnTopColorUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_TopCap, "Fill with color"));
}

void ocCaps::OnTopColor(wxCommandEvent&)
{
    ChooseColor(m_TopCap, m_TopColorWell);
}

void ocCaps::OnTopFilenameEnter(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocCaps::OnTopFilenameUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_TopCap, "Image"));
}

void ocCaps::OnTopBrowse(wxCommandEvent&)
{
    Browse(m_TopCap, _("Image file for top cap"));
}

void ocCaps::OnTopBrowseUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_TopCap, "Image"));
}

// The transfer covers the whole dialog, so the top cap's fields are stored along with the bottom
// ones.
void ocCaps::OnBottomTypeSelected(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocCaps::OnBottomColorUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_BottomCap, "Fill with color"));
}

void ocCaps::OnBottomColor(wxCommandEvent&)
{
    ChooseColor(m_BottomCap, m_BottomColorWell);
}

void ocCaps::OnBottomFilenameEnter(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocCaps::OnBottomFilenameUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_BottomCap, "Image"));
}

void ocCaps::OnBottomBrowse(wxCommandEvent&)
{
    Browse(m_BottomCap, _("Image file for bottom cap"));
}

void ocCaps::OnBottomBrowseUpdate(wxUpdateUIEvent& event)
{
    event.Enable(LabelIs(m_BottomCap, "Image"));
}

// The settings are written before the base closes the dialog; a failed transfer writes nothing.
void ocCaps::OnOk(wxCommandEvent& event)
{
    if (!TransferDataFromWindow())
        return;
    // InitDialog reads with the same section and the same two names, so both places must change
    // together.
    m_TopCap.WriteProfile(kSection, wxS("top"));
    m_BottomCap.WriteProfile(kSection, wxS("bottom"));
    event.Skip();
}
