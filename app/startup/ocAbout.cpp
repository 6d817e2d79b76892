/*
 * Shows the About dialog and composes its list of build identities. The constructor runs Create,
 * which makes the controls through CreateControls and then sizes and centres the window round
 * them. DetailsText gathers the identities of the program, the core, the extensions and the
 * components, and FormatBuildString, with the help of ParseBuildString, makes a line of each. It
 * goes over the rows twice, first for the shared column widths and then for the text. The text is
 * set once, at creation; OnMoreClick merely shows or hides it.
 */
#include "startup/ocAbout.h"

#include "startup/ocApplication.h"

#include "dialogs/ocBitmap.h"
#include "dialogs/ocRLE.h"
#include "dialogs/ocTextCtrl.h"
#include "services/CoreGlobals.h"
#include "services/Cor_Format.h"
#include "services/ocExtensionInfo.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocAbout, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocAbout, ocLocalizedDialog)
    EVT_BUTTON(ID_MORE, ocAbout::OnMoreClick)
wxEND_EVENT_TABLE()

namespace
{
const int kFrame = 5;

// The text before the first "}" of a component entry, with the brace: its build identity.
wxString ComponentBuild(const wxString& entry)
{
    // BeforeFirst gives the whole entry when it has no brace, so the result ends in one either
    // way.
    return entry.BeforeFirst('}') + "}";
}
}  // namespace

ocAbout::ocAbout(wxWindow* parent)
    : ocLocalizedDialog(0),
      m_LeftSpacer(nullptr),
      m_TopSpacer(nullptr),
      m_Picture(nullptr),
      m_DetailsSizer(nullptr),
      m_Details(nullptr),
      m_MoreButton(nullptr),
      m_BottomSpacer(nullptr),
      m_RightSpacer(nullptr)
{
    // Called from the constructor, this reaches ocAbout's own Create, not an override in a derived
    // class.
    Create(parent, ID_ABOUT, _("About The Oculith"), wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER);
}

int ocAbout::ShowModal()
{
    return ocLocalizedDialog::ShowModal();
}

bool ocAbout::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
{
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // The details are already hidden here, so the compact size becomes the minimum as well.
    // Measured with the details showing, the minimum would keep the dialog from shrinking again on
    // "Less".
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// For example, "{Oculith.2009.01.06.5.2.02760}" loses its braces, gives up "Oculith", "2009", "01"
// and "06" in turn and leaves "5.2.02760", which is returned as "5.2.2760". The four pointers must
// not be null.
wxString ocAbout::ParseBuildString(wxString build, wxString* name, wxString* year, wxString* month, wxString* day)
{
    const int close = build.Find('}', true);
    if (close != wxNOT_FOUND)
        build.Truncate(close);
    const int open = build.Find('{');
    if (open != wxNOT_FOUND)
        build.Remove(0, open + 1);
    // The order of this list is the order of the fields in the identity. When the text runs out,
    // the remaining fields become empty.
    for (wxString* field : {name, year, month, day})
    {
        *field = build.BeforeFirst('.');
        build = build.AfterFirst('.');
    }
    // BeforeLast is empty when there is no dot, so a lone "7" comes back as "7" without a dot in
    // front.
    wxString prefix = build.BeforeLast('.');
    const wxString number = build.AfterLast('.');
    if (!prefix.empty())
        prefix += ".";
    // A build part that is not a number also stays as written.
    unsigned long n = 0;
    if (number.ToULong(&n) && n != 0)
        return prefix + wxString::Format("%lu", n);
    return prefix + number;
}

wxString ocAbout::FormatBuildString(wxString build, const wchar_t* label, unsigned long* nameWidth,
                                    unsigned long* versionWidth)
{
    wxString name, year, month, day;
    const wxString version = ParseBuildString(build, &name, &year, &month, &day);
    *nameWidth = std::max<unsigned long>(*nameWidth, name.length());
    *versionWidth = std::max<unsigned long>(*versionWidth, version.length());
    // The doubled percent signs survive this first formatting: widths 7 and 8 give "%1!-7s!
    // %2!-8s! %3/%4/%5 %6", the template that Cor_String then fills.
    const wxString format = wxString::Format("%%1!-%lus! %%2!-%lus! %%3/%%4/%%5 %%6", *nameWidth, *versionWidth);
    return Cor_String(format, name, version, year, month, day, wxString(label));
}

int ocAbout::VisibleRows(int count)
{
    if (count <= 10)
        return count;
    return count == 11 ? 8 : 10;
}

wxString ocAbout::DetailsText(int* extras)
{
    const wxString program = wxString::From8BitData(Oculith_BuildString);
    const wxString core = wxString::From8BitData(OCCore_BuildString);
    // This sorts the application's own list in place, not a copy.
    app->m_components.Sort();

    struct Line
    {
        wxString build;
        wxString label;
    };
    std::vector<Line> rows = {{program, "The Oculith."}, {core, _("Core image processing functions.")}};
    // An extension may have no build string or no name; the null pointer is replaced by an empty
    // text before it is converted or translated.
    for (ocExtensionInfo* extension : app->m_extensions)
        rows.push_back({wxString::From8BitData(extension->m_buildString ? extension->m_buildString : ""),
                        extension->m_aboutName ? wxGetTranslation(extension->m_aboutName) : wxString()});
    for (const wxString& entry : app->m_components)
        rows.push_back({ComponentBuild(entry), entry.AfterFirst('}')});

    // Every width is found before any line is made, so all lines share the columns.
    unsigned long nameWidth = 1, versionWidth = 1;
    // The lines made here are thrown away; the calls serve to raise the two widths.
    for (const Line& row : rows)
        FormatBuildString(row.build, L"", &nameWidth, &versionWidth);

    wxString version = ocApplication::Get() ? ocApplication::Get()->SoftwareVersion() : wxString();
    // Only the first blank is replaced, so "5.2.2760 Linux Edition" takes two lines. With the
    // empty line after it and the rows of the program and the core, these are the 5 fixed rows
    // that CreateControls adds to the extras.
    version.Replace(" ", "\n ", false);
    wxString text = " The Oculith V" + version + "\n\n";
    for (size_t i = 0; i < rows.size(); ++i)
        text += (i ? "\n " : " ") + FormatBuildString(rows[i].build, rows[i].label.wc_str(), &nameWidth, &versionWidth);
    *extras = int(rows.size() - 2);
    return text;
}

void ocAbout::CreateControls()
{
    const wxSize across(kFrame, -1), down(-1, kFrame);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    m_LeftSpacer = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, across);
    row->Add(m_LeftSpacer, 0, wxEXPAND);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    m_TopSpacer = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, down);
    column->Add(m_TopSpacer, 0, wxEXPAND);

    wxBitmap picture;
    ocApplication* application = ocApplication::Get();
    if (application && application->m_SplashImage)
        picture = application->m_SplashImage->ConvertToBitmap(*wxWHITE, 255);
    m_Picture = new wxStaticBitmap(this, wxID_STATIC, picture);
    column->Add(m_Picture, 0, wxALIGN_CENTER_HORIZONTAL);

    m_DetailsSizer = new wxBoxSizer(wxVERTICAL);
    m_Details = new ocTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    // The columns are padded with blanks and line up only in a fixed-pitch font. It must be set
    // before GetCharHeight is asked for the row height below.
    m_Details->SetFont(wxFont(11, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    int extras = 0;
    const wxString details = DetailsText(&extras);
    const int rows = VisibleRows(5 + extras);
    // With 3 extras, VisibleRows(8) gives 8 rows; at a character height of 17 the control is then
    // (17 + 1) * 8 + 21 = 165 pixels high.
    m_Details->SetMinSize(wxSize(m_Details->GetSize().x, (m_Details->GetCharHeight() + 1) * rows + 21));
    m_DetailsSizer->Add(m_Details, 1, wxEXPAND);
    column->Add(m_DetailsSizer, 0, wxEXPAND | wxALL, 10);

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_MoreButton = new wxButton(this, ID_MORE, _("More"));
    buttons->Add(m_MoreButton, 0, wxALL, 5);
    buttons->AddStretchSpacer();
    wxButton* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_HELP, _("&Help")), 0, wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    m_BottomSpacer = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, down);
    column->Add(m_BottomSpacer, 0, wxEXPAND);
    row->Add(column, 1, wxEXPAND);
    m_RightSpacer = new wxStaticText(this, wxID_STATIC, wxString(), wxDefaultPosition, across);
    row->Add(m_RightSpacer, 0, wxEXPAND);
    SetSizer(row);

    // The spacers keep the standard background: a thin frame round a white panel.
    const wxColour standard = GetBackgroundColour();
    for (wxWindow* spacer : {m_LeftSpacer, m_TopSpacer, m_BottomSpacer, m_RightSpacer})
        spacer->SetBackgroundColour(standard);
    SetBackgroundColour(*wxWHITE);

    m_Details->SetValue(details);
    // Hiding through the sizer also takes the space away, so the Fit in Create leaves no gap.
    m_DetailsSizer->Show(false);
}

void ocAbout::OnMoreClick(wxCommandEvent&)
{
    Freeze();
    // The control's own visibility is the only record of the state; showing or hiding the sizer
    // changes it too.
    const bool show = !m_Details->IsShown();
    m_DetailsSizer->Show(show);
    m_MoreButton->SetLabel(show ? _("Less") : _("More"));
    Thaw();
    GetSizer()->Layout();
    GetSizer()->Fit(this);
    Refresh();
}
