/*
 * Asks for consent to the licence and remembers a yes in the profile. Prompt is the way in: it
 * returns at once when the stored flag is set, and otherwise builds the dialog, runs it modally
 * and reads m_Accepted, which is tied to the radio buttons by a validator. The handlers only pass
 * their events on, so closing, layout and OK are left to the base classes.
 */
#include "startup/ocEula.h"

#include "dialogs/ocDialogLayout.h"
#include "startup/ocHtmlWindow.h"

#include "dialogs/ocRadioValidator.h"
#include "services/ocApp.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocEula, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocEula, ocLocalizedDialog)
    EVT_CLOSE(ocEula::OnClose)
    EVT_SIZE(ocEula::OnSize)
    EVT_BUTTON(wxID_OK, ocEula::OnOk)
wxEND_EVENT_TABLE()

ocEula::ocEula(wxWindow* parent) : ocLocalizedDialog(ID_EULA), m_Accepted(false), m_HtmlWindow(nullptr)
{
    Create(parent, ID_EULA, _("End User License Agreement"), wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
}

bool ocEula::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                    long style)
{
    m_HtmlWindow = nullptr;
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    // FitToSizer needs the sizer that CreateControls sets, and centring needs the final size, so
    // the order matters.
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocEula::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_STATIC,
                                 _("Please take a moment to read the license agreement.\nIf you accept the terms, click "
                                   "\"I Agree\", then \"OK\".  Otherwise click \"Cancel\".")),
                0, wxALL, 5);
    m_HtmlWindow = new ocHtmlWindow(this, ID_HTML, wxDefaultPosition, wxSize(600, 400), wxHW_DEFAULT_STYLE | wxSUNKEN_BORDER,
                                    "htmlWindow");
    column->Add(m_HtmlWindow, 1, wxEXPAND | wxALL, 5);
    top->Add(column, 1, wxEXPAND | wxALL, 5);

    wxBoxSizer* choice = new wxBoxSizer(wxHORIZONTAL);
    wxRadioButton* disagree = new wxRadioButton(this, ID_DISAGREE, _("I do not agree"), wxDefaultPosition,
                                                wxDefaultSize, wxRB_GROUP);
    // wxRB_GROUP opens the group, and ID_AGREE, added without it, joins. The validator for
    // m_Accepted sits on this first button alone.
    disagree->SetValidator(ocRadioValidator(&m_Accepted, false, false));
    choice->Add(disagree, 1, wxALL, 5);
    choice->Add(new wxRadioButton(this, ID_AGREE, _("I agree")), 1, wxALL, 5);
    top->Add(choice, 0, wxEXPAND | wxALL, 5);
    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);

    // A missing page leaves the view empty; the choice and its consequences stay the same.
    wxLogNull quiet;
    m_HtmlWindow->LoadFile(wxFileName(app->m_resourceFolder + "help/license.html"));
}

void ocEula::OnClose(wxCloseEvent& event)
{
    event.Skip();
}

void ocEula::OnSize(wxSizeEvent& event)
{
    event.Skip();
}

void ocEula::OnOk(wxCommandEvent& event)
{
    // Without Skip the base dialog's OK handling, which transfers the validators' values and ends
    // the modal loop, would not run.
    event.Skip();
}

bool ocEula::Prompt()
{
    if (app->GetProfileBool(app->m_majorVersion, "eula accepted", false))
        return true;
    // The main window is already up: the question belongs to it, so that the window manager keeps
    // it above the window whose every click it blocks.
    ocEula eula(app->m_mainFrame);
    if (eula.ShowModal() != wxID_OK || !eula.m_Accepted)
        return false;
    app->WriteProfileBool(app->m_majorVersion, "eula accepted", true);
    return true;
}
