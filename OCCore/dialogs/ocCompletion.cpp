/*
 * Runs one step of work in a panel and reports how it ended. OK stores the settings first, Cancel
 * first reloads a panel that has no profile from its document, and both then meet in EndStep,
 * where m_modal decides between posting an event to the frame and ending the modal loop. The panel
 * can build its own button row, which it rebuilds when the dialog strings are reloaded. The
 * notification hooks mostly do nothing here and are there for derived panels to override.
 */
#include "dialogs/ocCompletion.h"

#include "decorations/ocActivatedWindow.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/sizer.h>

wxIMPLEMENT_CLASS(ocCompletion, ocProfile);

wxBEGIN_EVENT_TABLE(ocCompletion, ocProfile)
    EVT_BUTTON(wxID_CANCEL, ocCompletion::OnCancel)
    EVT_BUTTON(wxID_OK, ocCompletion::OnOk)
wxEND_EVENT_TABLE()

ocCompletion::ocCompletion() : ocCompletion(0, wxString(), wxString())
{
}

ocCompletion::ocCompletion(unsigned int helpId, wxString tool, wxString profile)
    : ocProfile(helpId, tool, profile),
      m_slowUpdateSeconds(0),
      m_ownButtons(false),
      m_modal(false),
      m_showsPreviewRect(false)
{
}

// Delegating gives the members their starting values before Create runs; CreateControls then sets
// m_ownButtons, which a later initialisation would undo.
ocCompletion::ocCompletion(wxWindow* parent, unsigned int helpId, wxString title, wxString okLabel,
                           wxString cancelLabel)
    : ocCompletion(helpId, wxString(), wxString())
{
    Create(parent, helpId, title, okLabel, cancelLabel, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxFRAME_TOOL_WINDOW | wxTAB_TRAVERSAL);
}

bool ocCompletion::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                          long style)
{
    return ocProfile::Create(parent, id, title, pos, size, style);
}

bool ocCompletion::Create(wxWindow* parent, int id, const wxString& title, wxString okLabel, wxString cancelLabel,
                          const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    ocProfile::Create(parent, id, title, pos, size, style);
    CreateControls(okLabel, cancelLabel);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // The ready-made panel always opens in the middle of its parent, wherever it was left before.
    CentreOnParent(wxBOTH);
    return true;
}

void ocCompletion::CreateControls()
{
}

// The labels are kept untranslated so that LoadDialogStrings can translate them afresh;
// m_ownButtons tells it that this row may be rebuilt.
void ocCompletion::CreateControls(wxString okLabel, wxString cancelLabel)
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxStdDialogButtonSizer* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, wxGetTranslation(okLabel)));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxGetTranslation(cancelLabel)));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    buttons->Realize();
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    m_ownButtons = true;
    m_okLabel = okLabel;
    m_cancelLabel = cancelLabel;
}

// For the ready-made panel all children are destroyed and built again, so a control added to it
// from elsewhere would be lost here. SetSizer in CreateControls replaces the old sizer.
bool ocCompletion::LoadDialogStrings()
{
    if (!m_ownButtons)
        return ocProfile::LoadDialogStrings();
    SetTitle(wxGetTranslation(m_englishTitle));
    DestroyChildren();
    CreateControls(m_okLabel, m_cancelLabel);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    Layout();
    return TransferDataToWindow(true);
}

void ocCompletion::InitDialog()
{
    if (!m_tool.empty())
        ocProfile::InitDialog();
    else
        ocLocalizedDialog::InitDialog();
    // A panel bound to the document starts every showing from the document's settings.
    if (m_profile.empty())
        RevertDialogControls();
}

int ocCompletion::ShowModal()
{
    // Set before the loop starts, because OnOk and OnCancel run inside it and EndStep reads the
    // flag.
    m_modal = true;
    return ocProfile::ShowModal();
}

// The question mark is part of the lookup key: the title "Crop" looks up "Crop?", and without a
// translation that text itself comes back. A modal panel asks nothing.
wxString ocCompletion::ApplyQ()
{
    if (m_modal)
        return wxString();
    return wxGetTranslation(m_englishTitle + "?");
}

bool ocCompletion::ShowsPreviewRect()
{
    return m_showsPreviewRect;
}

void ocCompletion::PreviewResultImage()
{
    if (m_window)
        m_window->PreviewResultImage();
}

void ocCompletion::RevertDialogControls()
{
    if (m_doc)
        LoadFromDocument(m_doc);
}

void ocCompletion::DecorationChanged(ocDecoration*)
{
}

void ocCompletion::DecorationDeleted(ocDecoration*)
{
}

void ocCompletion::SelectionChanged()
{
}

void ocCompletion::UpdateResultImage()
{
}

void ocCompletion::SlowUpdate()
{
}

void ocCompletion::ViewModeChanged()
{
}

void ocCompletion::ZoomMaximumAvailable(bool)
{
}

// Both buttons end the step the same way: modeless, the frame hears of it later and the panel
// stays as it is; modal, the loop ends and the panel belongs to nothing any more.
void ocCompletion::EndStep(wxCommandEvent& event, wxEventType type)
{
    m_unappliedChanges = false;
    if (!m_modal)
    {
        app->PostEventToFrame(ocEvent(type));
        return;
    }
    event.Skip();
    // With these cleared, later calls to PreviewResultImage and RevertDialogControls do nothing.
    m_doc = nullptr;
    m_source = nullptr;
    m_sources = nullptr;
    m_window = nullptr;
}

// When the settings cannot be stored, no event is posted or skipped and the panel stays open.
void ocCompletion::OnOk(wxCommandEvent& event)
{
    if (StoreSettings())
        EndStep(event, ocEVT_OC_APPROVE);
}

void ocCompletion::OnCancel(wxCommandEvent& event)
{
    // Reverting must come before EndStep, which clears m_doc in a modal run and would leave
    // nothing to load from.
    if (m_profile.empty())
    {
        RevertDialogControls();
        UpdateResultImage();
    }
    EndStep(event, ocEVT_OC_CANCEL);
}
