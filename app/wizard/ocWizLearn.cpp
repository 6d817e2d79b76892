/*
 * Builds the wizard page whose buttons lead to help topics and web pages, and arranges the same
 * rows for each wizard layout. CreateControls makes the rows with ButtonRow and CaptionRow and may
 * run again, since it first destroys what an earlier run made. The button ids tie each row to its
 * handler in the event table: five handlers pass a topic number to the help, three pass a settings
 * key to OpenConfiguredPage. Addresses are read from the settings at each use, not kept in the
 * page.
 */
#include "wizard/ocWizLearn.h"

#include "frame/ocFrame.h"
#include "wizard/ocWizBitmaps.h"
#include "wizard/ocWizard.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/uri.h>

wxIMPLEMENT_CLASS(ocWizLearn, ocWiz);

namespace
{
enum
{
    AlignId = 12374,
    BrightnessId = 12375,
    DarkLightId = 12376,
    GhostsId = 12377,
    HotspotsId = 12378,
    FaqId = 12379,
    TipsId = 12380,
    SupportId = 12381,
};

// The settings that hold the web pages' addresses; none is set until the user sets it.
const wxString kWebPages = "Settings/Web pages";
// WebCaption tries the keys in this order, so the first one with a host decides the caption. The
// three web page handlers spell the same keys out again; a renamed key has to change in both
// places.
const char* const kWebPageKeys[] = {"faq url", "tips url", "support url"};

// Sections of the Troubleshooting Guide in the help topic maps.
enum
{
    // Give each topic its number explicitly: 117 is not used here, so letting the enum count on
    // would give HotspotsTopic the wrong number.
    AlignTopic = 113,
    GhostsTopic = 114,
    BrightnessTopic = 115,
    DarkLightTopic = 116,
    HotspotsTopic = 118,
};
}  // namespace

wxBEGIN_EVENT_TABLE(ocWizLearn, ocWiz)
    EVT_UPDATE_UI(ocWiz::LearnPage, ocWiz::OnWizUpdate)
    EVT_BUTTON(AlignId, ocWizLearn::OnLearnAlign)
    EVT_BUTTON(BrightnessId, ocWizLearn::OnLearnBrightness)
    EVT_BUTTON(DarkLightId, ocWizLearn::OnLearnDarklight)
    EVT_BUTTON(GhostsId, ocWizLearn::OnLearnGhosts)
    EVT_BUTTON(HotspotsId, ocWizLearn::OnLearnHotspots)
    EVT_BUTTON(FaqId, ocWizLearn::OnWwwFaq)
    EVT_BUTTON(TipsId, ocWizLearn::OnWwwTips)
    EVT_BUTTON(SupportId, ocWizLearn::OnWwwSupport)
wxEND_EVENT_TABLE()

ocWizLearn::ocWizLearn(ocFrame* frame, ocWizard* wizard) : ocWiz(frame, wizard)
{
    m_TipKey = wxS("Instructions for Learn more about...");
    m_StepFormat = wxS("%2");
    m_ShowSourceImages = false;
    m_ShowComputedThumbnails = true;
    m_HideComputedThumbnails = false;
    Create(wizard, LearnPage);
}

void ocWizLearn::InitDialog()
{
    ocWiz::InitDialog();
}

wxString ocWizLearn::WebPage(const wxString& key)
{
    // Both ends are trimmed, so an entry of blanks counts as not set, and a missing entry gives
    // the same empty string.
    return app->GetProfileString(kWebPages, key, wxString()).Trim(true).Trim(false);
}

wxString ocWizLearn::WebCaption()
{
    for (const char* key : kWebPageKeys)
    {
        // GetServer gives the host part alone and is empty for an unset address or one without a
        // host part. Such a key is passed over here, though OpenConfiguredPage still opens
        // whatever non-empty text it holds.
        const wxString host = wxURI(WebPage(key)).GetServer();
        if (!host.empty())
            return Cor_String(_("visit %1"), host);
    }
    return _("web pages not configured");
}

void ocWizLearn::OpenConfiguredPage(const wxString& key, int buttonId)
{
    const wxString address = WebPage(key);
    if (!address.empty())
    {
        app->OpenWebPage(address);
        return;
    }
    // As the update check does: no address, no dead page, but a word of why nothing opens.
    const wxWindow* button = FindWindow(buttonId);
    // The message quotes the label without the ampersand that marks its access key; if no window
    // has the id, the name is empty.
    const wxString label = button ? wxStripMenuCodes(button->GetLabel()) : wxString();
    app->MessageBox(this, Cor_Message(_("The web page \"%1\" is not configured."), label), wxOK | wxICON_INFORMATION,
                    0);
}

wxSizer* ocWizLearn::ButtonRow(int id, const wxString& label, const wxString& icon, int flags)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(icon)), 0, wxALIGN_CENTER_VERTICAL | flags, 5);
    row->Add(new wxButton(this, id, label), 1, wxALIGN_CENTER_VERTICAL | flags, 5);
    return row;
}

wxSizer* ocWizLearn::CaptionRow(int flags)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticLine(this, wxID_STATIC), 1, wxALIGN_CENTER_VERTICAL | flags, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, WebCaption()), 0,
             wxALIGN_CENTER_VERTICAL | flags, 5);
    row->Add(new wxStaticLine(this, wxID_STATIC), 1, wxALIGN_CENTER_VERTICAL | flags, 5);
    return row;
}

void ocWizLearn::CreateControls()
{
    DestroyChildren();
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Learn more about...")), 0, wxALL, 5);

    // Without the bottom border the gap between two rows is 5 pixels, the top border of the lower
    // one; with wxALL it is 5 + 5 = 10.
    const int flags = m_Layout == WizardLayoutFloating ? wxALL : wxLEFT | wxRIGHT | wxTOP;
    // All rows are created here in one fixed order, and the switch below just places them. Default
    // keyboard tabbing follows the order of creation, so it is the same in each layout even where
    // the rows are arranged differently.
    wxSizer* align = ButtonRow(AlignId, _("Some of my images didn't align properly"), "learn_bitmaps/misalign.xpm",
                               flags);
    wxSizer* ghosts = ButtonRow(GhostsId, _("I see ghosts (faint double images)"), "learn_bitmaps/ghosts.xpm", flags);
    wxSizer* abrupt = ButtonRow(BrightnessId, _("There are abrupt changes in brightness"), "learn_bitmaps/abrupt.xpm",
                                flags);
    wxSizer* darkLight = ButtonRow(DarkLightId, _("My panorama is too dark or too light overall"),
                                   "learn_bitmaps/darklight.xpm", flags);
    wxSizer* hotspots = ButtonRow(HotspotsId, _("I want to add hotspots to the image"), "learn_bitmaps/hotspots.xpm",
                                  flags);
    wxSizer* caption = CaptionRow(m_Layout == WizardLayoutHorizontal ? wxLEFT | wxRIGHT | wxTOP : wxALL);
    wxSizer* faq = ButtonRow(FaqId, _("FAQ (Frequently Asked Questions)"), "learn_bitmaps/question.xpm", flags);
    wxSizer* tips = ButtonRow(TipsId, _("More Hints, Tips and Tricks"), "learn_bitmaps/tip.xpm", flags);
    wxSizer* support = ButtonRow(SupportId, _("Technical support / Contact information"), "learn_bitmaps/contact.xpm",
                                 flags);

    // Comparing pointers picks out the caption row, which gets a top border in each arrangement,
    // whatever its neighbours have.
    auto addRows = [caption](wxSizer* into, std::initializer_list<wxSizer*> rows, int rowFlags) {
        for (wxSizer* row : rows)
            into->Add(row, 0, wxEXPAND | rowFlags | (row == caption ? wxTOP : 0), 5);
    };
    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
        grid->AddGrowableCol(0);
        grid->AddGrowableCol(1);
        top->Add(grid, 0, wxEXPAND | wxALL, 5);
        // The grid fills row by row, so the list alternates between the columns: help buttons on
        // the left, the caption and web buttons on the right. Nine entries make five rows, with
        // the last right-hand cell empty.
        addRows(grid, {align, caption, ghosts, faq, abrupt, tips, darkLight, support, hotspots},
                wxALIGN_CENTER_VERTICAL);
        break;
    }
    case WizardLayoutVertical:
    {
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        top->Add(column, 0, wxEXPAND);
        addRows(column, {align, ghosts, abrupt, darkLight, hotspots, caption, faq, tips, support}, 0);
        break;
    }
    default:
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1, wxEXPAND);
        row->Add(40, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        row->Add(column, 1);
        addRows(column, {align, abrupt, darkLight, ghosts, hotspots, caption, faq, tips, support}, 0);
        row->Add(40, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        row->Add(NewPicture("wizard_bitmaps/wiz_learn.xpm"), 0, wxALL, 5);
        break;
    }
    }
    ocWiz::CreateControls();
}

bool ocWizLearn::IsPageComplete()
{
    return false;
}

void ocWizLearn::DoSetActive()
{
    if (m_Wizard)
        m_Wizard->SetWizardButtons(true, false, EndLabel());
    ocWiz::DoSetActive();
}

wxArrayString ocWizLearn::TipTexts()
{
    wxArrayString texts;
    texts.Add(_("Use the buttons to open sections of the Troubleshooting Guide or to visit web pages at The "
                "Oculith web site."));
    return texts;
}

int ocWizLearn::OnWizardBack()
{
    // Puts away the computed thumbnails, which the constructor asks for on this page, before the
    // base class handles the step back.
    if (m_Frame)
        m_Frame->HideComputedThumbnails();
    return ocWiz::OnWizardBack();
}

void ocWizLearn::OnSetActive()
{
    ocWiz::OnSetActive();
    ShowFinalImage();
}

wxBitmap ocWizLearn::GetBitmapResource(const wxString& name)
{
    const wxBitmap registered = PagePicture(name);
    return registered.IsOk() ? registered : ocWizLearnPicture(name);
}

void ocWizLearn::OnLearnAlign(wxCommandEvent&)
{
    app->Help(AlignTopic);
}

void ocWizLearn::OnLearnBrightness(wxCommandEvent&)
{
    app->Help(BrightnessTopic);
}

void ocWizLearn::OnLearnDarklight(wxCommandEvent&)
{
    app->Help(DarkLightTopic);
}

void ocWizLearn::OnLearnGhosts(wxCommandEvent&)
{
    app->Help(GhostsTopic);
}

void ocWizLearn::OnLearnHotspots(wxCommandEvent&)
{
    app->Help(HotspotsTopic);
}

void ocWizLearn::OnWwwFaq(wxCommandEvent&)
{
    // The id has to be that of the pressed button, as its label is what the message names when the
    // key has no address.
    OpenConfiguredPage("faq url", FaqId);
}

void ocWizLearn::OnWwwTips(wxCommandEvent&)
{
    OpenConfiguredPage("tips url", TipsId);
}

void ocWizLearn::OnWwwSupport(wxCommandEvent&)
{
    OpenConfiguredPage("support url", SupportId);
}
