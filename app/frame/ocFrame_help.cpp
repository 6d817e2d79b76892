// Help for the frame: help requests from its windows and from the "What's this?" mode, the
// installed manuals, the software update check, and the Return key that presses the frame's
// default button.
#include "frame/ocFrame.h"

#include "frame/ocToolBar.h"
#include "startup/ocApplication.h"
#include "startup/ocSoftwareUpdate.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/cshelp.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace
{
// The help topics of the view modes whose image window has help of its own; 0 for the others.
int ModeHelpId(PanoramaMode mode)
{
    switch (mode)
    {
    case PanoramaModeTrimRectangle:
    case PanoramaModeCrop:
        return 107;
    case PanoramaModeTrimCorners:
    case PanoramaModeTrimFixed:
        return 104;
    case PanoramaModePanorama:
        return 105;
    case PanoramaModeOverlap:
        return 12108;
    case PanoramaModeSharpen:
        return 109;
    case PanoramaModeHotspots:
        return 118;
    default:
        return 0;
    }
}

bool ClientAreaHolds(wxWindow* window, const wxPoint& screen)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()).Contains(screen);
}

// The first of the window and its parents that a help topic belongs to.
wxWindow* HelpOwner(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (dynamic_cast<wxDialog*>(window) || dynamic_cast<ocToolBar*>(window) ||
            dynamic_cast<ocWizard*>(window) || dynamic_cast<ocWiz*>(window))
            return window;
    return nullptr;
}

// The toolbar answers with the help of the tool under the request's position.
void ToolbarHelp(ocToolBar* toolbar, wxHelpEvent& event)
{
    toolbar->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

wxWindow* ocFrame::DockedPaneHolding(wxWindow* window)
{
    for (; window; window = window->GetParent())
    {
        if (m_Manager.GetPane(window).window)
            return window;
        if (wxWindow* pane = m_Manager.GetPaneWindow(window))
            return pane;
        if (window == this)
            break;
    }
    return nullptr;
}

void ocFrame::OnHelp(wxHelpEvent& event)
{
    int id = event.GetId();
    if (wxWindow* source = dynamic_cast<wxWindow*>(event.GetEventObject()))
    {
        wxWindow* owner = DockedPaneHolding(source);
        if (!owner)
            owner = HelpOwner(source);
        if (ocToolBar* toolbar = dynamic_cast<ocToolBar*>(owner))
        {
            ToolbarHelp(toolbar, event);
            return;
        }
        if (ocWizard* wizard = dynamic_cast<ocWizard*>(owner))
            if (wizard->GetActivePage())
                owner = wizard->GetActivePage();
        if (owner)
            id = owner->GetId();
    }
    if (id >= 1)
    {
        app->Help(id);
        return;
    }

    const wxPoint at = event.GetPosition();
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_visible && state->m_window && state->m_window->IsShown() && ClientAreaHolds(state->m_window, at))
        {
            ToolbarHelp(state->m_window, event);
            return;
        }
    for (wxWindow* child : GetChildren())
        if (child->IsShown() && !child->IsTopLevel() && ClientAreaHolds(child, at))
            return;
    const int topic = ModeHelpId(m_Mode);
    if (topic)
        app->Help(topic);
    else
        event.Skip();
}

void ocFrame::OnHelpContext(wxCommandEvent&)
{
    m_ContextHelp = true;
    // The toolbars' own "What's this?" tools show the check mark while the mode runs.
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (ToolbarShown(state))
            state->m_window->UpdateWindowUI();
    // Returns once the user has clicked somewhere.
    wxContextHelp help(nullptr, true);
    m_ContextHelp = false;
}

void ocFrame::OnUpdateHelpContext(wxUpdateUIEvent& event)
{
    event.Check(m_ContextHelp);
}

void ocFrame::OpenResourceDocument(const wxString& relative)
{
    const wxString path = app->m_resourceFolder + relative;
    if (!app->OpenWebPage(path))
        app->MessageBox(Cor_Message(_("Cannot open file %1."), path), wxOK | wxICON_ERROR, 0);
}

void ocFrame::OnHelpBatch(wxCommandEvent&)
{
    OpenResourceDocument("help_batch" + wxString(wxFileName::GetPathSeparator()) + "index.html");
}

void ocFrame::OnPdf(wxCommandEvent&)
{
    OpenResourceDocument("oculith.pdf");
}

void ocFrame::OnPdfBatch(wxCommandEvent&)
{
    OpenResourceDocument("ocbatch.pdf");
}

void ocFrame::OnSoftwareUpdate(wxCommandEvent&)
{
    ocApplication* application = ocApplication::Get();
    if (!application)
        return;
    if (const std::optional<wxString> reply = application->SoftwareUpdateCheck())
        application->RunUpdateDialog(ocSoftwareUpdate::ModeForReply(*reply), *reply);
}

void ocFrame::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxButton* button = dynamic_cast<wxButton*>(m_DefaultItem);
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && button && button->IsEnabled())
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->Command(click);
        return;
    }
    event.Skip();
}
