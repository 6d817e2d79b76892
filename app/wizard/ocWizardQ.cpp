/*
 * Asks one question in a modal dialog whose texts come from the caller. The constructor stores the
 * texts and creates the window at once, so the caller has only to show it modally. The two answer
 * buttons end it with LeftId or RightId as the result, while Cancel has no handler here and is
 * left to the base class.
 */
#include "wizard/ocWizardQ.h"

#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWizardQ, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocWizardQ, ocLocalizedDialog)
    EVT_BUTTON(ocWizardQ::LeftId, ocWizardQ::OnLeft)
    EVT_BUTTON(ocWizardQ::RightId, ocWizardQ::OnRight)
wxEND_EVENT_TABLE()

ocWizardQ::ocWizardQ(wxString question, wxString left, wxString right, bool defaultRight, wxWindow* parent)
    : ocLocalizedDialog(0),
      m_Question(question),
      m_LeftLabel(left),
      m_RightLabel(right),
      m_DefaultRight(defaultRight),
      m_QuestionText(nullptr),
      m_LeftButton(nullptr),
      m_RightButton(nullptr)
{
    // Runs in the constructor body because CreateControls reads the texts and m_DefaultRight.
    Create(parent, DialogId, app->m_productName, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | 0x0004);
}

bool ocWizardQ::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                       long style)
{
    m_QuestionText = nullptr;
    m_LeftButton = nullptr;
    m_RightButton = nullptr;
    // Keeps command events of this dialog from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    ocLocalizedDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Fitted after the real texts are in place, since they decide the size.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void ocWizardQ::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);

    m_QuestionText = new wxStaticText(this, QuestionId, _("$Q"));
    top->Add(m_QuestionText, 0, wxEXPAND | wxALL, 5);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    // Equal proportions give both answers the width of the wider one.
    m_LeftButton = new wxButton(this, LeftId, _("$L"));
    row->Add(m_LeftButton, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_RightButton = new wxButton(this, RightId, _("$R"));
    row->Add(m_RightButton, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    top->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    // Replaces the placeholders above. An ampersand in a text marks a mnemonic, so a literal one
    // must be doubled.
    m_QuestionText->SetLabel(m_Question);
    m_LeftButton->SetLabel(m_LeftLabel);
    m_RightButton->SetLabel(m_RightLabel);
    (m_DefaultRight ? m_RightButton : m_LeftButton)->SetDefault();
}

bool ocWizardQ::ShowToolTips()
{
    return true;
}

wxBitmap ocWizardQ::GetBitmapResource(const wxString&)
{
    return wxNullBitmap;
}

wxIcon ocWizardQ::GetIconResource(const wxString&)
{
    return wxNullIcon;
}

void ocWizardQ::OnLeft(wxCommandEvent&)
{
    EndModal(LeftId);
}

void ocWizardQ::OnRight(wxCommandEvent&)
{
    EndModal(RightId);
}
