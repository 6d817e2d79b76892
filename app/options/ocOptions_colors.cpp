// The "Colors" page: the colours in which selected, active and inactive decorations are drawn.
#include "options/ocOptionsPages.h"

#include "dialogs/ocColorWell.h"
#include "services/CoreGlobals.h"
#include "services/ocApp.h"

#include <wx/colordlg.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocColorOptions, ocOptionsPage);

wxBEGIN_EVENT_TABLE(ocColorOptions, ocOptionsPage)
    EVT_BUTTON(ID_SELECTED, ocColorOptions::OnSelecteddecoration)
    EVT_BUTTON(ID_ACTIVE, ocColorOptions::OnActivedecoration)
    EVT_BUTTON(ID_INACTIVE, ocColorOptions::OnInactivedecoration)
wxEND_EVENT_TABLE()

ocColorOptions::ocColorOptions()
    : ocOptionsPage(ID), m_SelectedWell(nullptr), m_ActiveWell(nullptr), m_InactiveWell(nullptr)
{
}

ocColorOptions::ocColorOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_SelectedWell(nullptr), m_ActiveWell(nullptr), m_InactiveWell(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

void ocColorOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(10);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 2, 5, 10);
    // Adds a label and its well as one grid row and returns the well, so the order of the calls is
    // the order on screen.
    auto row = [&](const wxString& label, int id) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        ocColorWell* well = new ocColorWell(this, id, wxDefaultPosition, wxSize(25, 25), wxSUNKEN_BORDER);
        grid->Add(well, 0);
        return well;
    };
    m_SelectedWell = row(_("Selected decorations"), ID_SELECTED);
    m_ActiveWell = row(_("Active decorations"), ID_ACTIVE);
    m_InactiveWell = row(_("Inactive decorations"), ID_INACTIVE);
    top->Add(grid, 0, wxALL, 10);
    SetSizer(top);
}

void ocColorOptions::InitDialog()
{
    // The copies are taken before the base call, because that call shows them in the wells; the
    // other way round the wells would get the previous values.
    m_Active = colorActive;
    m_Inactive = colorInactive;
    m_Selected = colorSelected;
    ocOptionsPage::InitDialog();
}

// `force` has no effect here: wells hold no half-typed entry that would need keeping, so they are
// simply set again.
bool ocColorOptions::TransferDataToWindow(bool)
{
    m_SelectedWell->SetColor(m_Selected);
    m_ActiveWell->SetColor(m_Active);
    m_InactiveWell->SetColor(m_Inactive);
    return true;
}

bool ocColorOptions::Validate()
{
    // The transfer runs only if the base check, which enters typed values, succeeds.
    return ocOptionsPage::Validate() && TransferDataFromWindow();
}

bool ocColorOptions::Apply()
{
    if (!Validate())
        return false;
    // Paired by index with DecorationColors, so the order must match that table and not the order
    // on screen: chosen[2], the selected colour, goes to DecorationColors[2].
    const wxColour chosen[] = {m_Active, m_Inactive, m_Selected};
    for (size_t i = 0; i < WXSIZEOF(chosen); ++i)
    {
        // The first call changes the colour in the running program, the second stores it under the
        // entry's key in the profile.
        SetDecorationColor(DecorationColors[i], chosen[i]);
        app->WriteProfileColor(DecorationColorSection, DecorationColors[i].key, chosen[i]);
    }
    return true;
}

// Serves all three buttons: the caller passes a well together with the copy it displays. The
// chooser opens on the well's present colour, and cancelling leaves the copy, the well and the
// modified mark as they were.
void ocColorOptions::ChooseColor(ocColorWell* well, wxColour* color)
{
    ocApp::ColourData.SetColour(well->GetColor());
    wxColourDialog chooser(this, &ocApp::ColourData);
    if (chooser.ShowModal() != wxID_OK)
        return;
    *color = chooser.GetColourData().GetColour();
    // The application-wide data is kept, so custom colours the user defined are offered again by
    // the next chooser.
    ocApp::ColourData = chooser.GetColourData();
    well->SetColor(*color);
    // Only marks the page; the program's colours stay unchanged until Apply.
    SetModified(true);
}

void ocColorOptions::OnSelecteddecoration(wxCommandEvent&)
{
    ChooseColor(m_SelectedWell, &m_Selected);
}

void ocColorOptions::OnActivedecoration(wxCommandEvent&)
{
    ChooseColor(m_ActiveWell, &m_Active);
}

void ocColorOptions::OnInactivedecoration(wxCommandEvent&)
{
    ChooseColor(m_InactiveWell, &m_Inactive);
}
