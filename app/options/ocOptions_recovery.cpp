// The "Automatic recovery" page: whether modified projects are saved for crash recovery, where
// the copies go, and whether the wizard's state is recovered too.
#include "options/ocOptionsPages.h"

#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/valgen.h>

namespace
{
// Edits whether recovery copies are made, which folder they go to and whether the wizard's state
// is included. The folder is held twice: m_Folder is the one in effect, m_FolderText is what the
// field shows, and the field is blank unless m_Specified is set. The two transfer methods keep
// these in step, and the handlers go through them before and after changing the choice. Apply
// stores an empty folder setting for the default, which InitDialog reads back as "not specified".
const wxString kAutomaticRecoverySection = "Settings/Automatic recovery";
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocRecoveryOptions, ocOptionsPage);

// The first radio has its own handler because choosing it also replaces the folder. The other
// choices only need to be read and share OnChoice.
wxBEGIN_EVENT_TABLE(ocRecoveryOptions, ocOptionsPage)
    EVT_CHECKBOX(ID_ENABLED, ocRecoveryOptions::OnChoice)
    EVT_RADIOBUTTON(ID_TEMP, ocRecoveryOptions::OnTemp)
    EVT_UPDATE_UI(ID_TEMP, ocRecoveryOptions::OnTempUpdate)
    EVT_RADIOBUTTON(ID_SPECIFIED, ocRecoveryOptions::OnChoice)
    EVT_UPDATE_UI(ID_SPECIFIED, ocRecoveryOptions::OnEnabledUpdate)
    EVT_TEXT(ID_FOLDER, ocRecoveryOptions::OnFolderUpdated)
    EVT_TEXT_ENTER(ID_FOLDER, ocRecoveryOptions::OnTransferFromWindow)
    EVT_UPDATE_UI(ID_FOLDER, ocRecoveryOptions::OnFolderUpdate)
    EVT_BUTTON(ID_BROWSE, ocRecoveryOptions::OnBrowse)
    EVT_CHECKBOX(ID_WIZARD, ocRecoveryOptions::OnChoice)
    EVT_UPDATE_UI(ID_WIZARD, ocRecoveryOptions::OnEnabledUpdate)
wxEND_EVENT_TABLE()

ocRecoveryOptions::ocRecoveryOptions()
    : ocOptionsPage(ID), m_Enabled(false), m_Specified(false), m_WizardRecovery(false), m_FolderField(nullptr)
{
}

ocRecoveryOptions::ocRecoveryOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_Enabled(false), m_Specified(false), m_WizardRecovery(false), m_FolderField(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

wxString ocRecoveryOptions::DefaultFolder()
{
    // Recovery copies hold the user's work: by default they go to the user's private folder.
    return Cor_RecoveryFolder();
}

void ocRecoveryOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxCheckBox(this, ID_ENABLED, _("Enable automatic recovery"), wxDefaultPosition, wxDefaultSize, 0,
                            wxGenericValidator(&m_Enabled)),
             0, wxALL, 5);
    // The validator sits on the first radio of the pair and is bound to m_Specified, while the
    // second radio has none of its own.
    top->Add(new wxRadioButton(this, ID_TEMP, _("System temp folder"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                               ocRadioValidator(&m_Specified, false, false)),
             0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxRadioButton(this, ID_SPECIFIED, _("Specified folder:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Bound to the text, not to m_Folder, so that blanking the field doesn't lose the folder.
    m_FolderField = new ocTextCtrl(this, ID_FOLDER, wxString(), wxDefaultPosition, wxSize(250, -1), wxTE_PROCESS_ENTER,
                                   wxGenericValidator(&m_FolderText));
    row->Add(m_FolderField, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxButton(this, ID_BROWSE, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND);
    top->Add(new wxCheckBox(this, ID_WIZARD, _("Enable automatic recovery of the Wizard state"), wxDefaultPosition,
                            wxDefaultSize, 0, wxGenericValidator(&m_WizardRecovery)),
             0, wxALL, 5);
    SetSizer(top);
}

void ocRecoveryOptions::InitDialog()
{
    m_Folder = app->GetProfileFolderName(kAutomaticRecoverySection, "folder", wxString());
    // Where nothing has been stored yet, recovery counts as enabled, and so does the wizard's
    // below.
    m_Enabled = app->GetProfileBool(kAutomaticRecoverySection, "enabled", true);
    // Must come before the default is filled in, or the default folder would pass for one the user
    // specified.
    m_Specified = !m_Folder.empty();
    if (m_Folder.empty())
        m_Folder = DefaultFolder();
    m_WizardRecovery = app->GetProfileBool(kAutomaticRecoverySection, "wizard recovery", true);
    ocOptionsPage::InitDialog();
}

bool ocRecoveryOptions::TransferDataToWindow(bool force)
{
    m_FolderText = m_Specified ? m_Folder : wxString();
    return ocOptionsPage::TransferDataToWindow(force);
}

bool ocRecoveryOptions::TransferDataFromWindow()
{
    // The field holds the folder only while it was showing it: a switch to "Specified folder:"
    // keeps the folder in effect for the field to show.
    const bool shown = m_Specified;
    // This overwrites m_Specified and m_FolderText, which is why the old flag was saved above.
    // After a failure m_Folder is left as it was.
    if (!wxPanel::TransferDataFromWindow())
        return false;
    // Switching from the default to a specified folder leaves shown false, so the blank field
    // can't erase m_Folder. Editing /a to /b while the field is in use has both flags true, and
    // m_Folder becomes /b.
    if (shown && m_Specified)
        m_Folder = m_FolderText;
    return true;
}

bool ocRecoveryOptions::Validate()
{
    // The tests run in order and stop at the first failure, so the folder is checked with the
    // values just read. The default folder isn't checked. m_Enabled plays no part, so a specified
    // folder has to pass even with recovery switched off.
    return ocOptionsPage::Validate() && TransferDataFromWindow() &&
           (!m_Specified || CheckExistence(_("automatic recovery"), m_Folder, true));
}

bool ocRecoveryOptions::Apply()
{
    if (!Validate())
        return false;
    app->WriteProfileBool(kAutomaticRecoverySection, "enabled", m_Enabled);
    // Updates the running program along with the profile, so the change doesn't wait for the next
    // start.
    app->m_autoRecovery = m_Enabled;
    // The documents read the folder from the setting each time they write a copy.
    const wxString folder = WithSeparator(m_Folder);
    // An empty string is stored for the default rather than its path, so DefaultFolder is asked
    // again whenever the page loads.
    if (m_Specified)
        app->WriteProfileFolderName(kAutomaticRecoverySection, "folder", folder);
    else
        app->WriteProfileString(kAutomaticRecoverySection, "folder", wxString());
    app->WriteProfileBool(kAutomaticRecoverySection, "wizard recovery", m_WizardRecovery);
    return true;
}

void ocRecoveryOptions::OnChoice(wxCommandEvent&)
{
    TakeChoice(true);
}

void ocRecoveryOptions::OnTemp(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // Follows the transfer so that nothing read from the field can replace it. The specified path
    // is dropped: with /work/copies in the field, choosing this radio and then "Specified folder:"
    // shows the default folder, not /work/copies.
    m_Folder = DefaultFolder();
    SetModified(true);
    TransferDataToWindow(true);
}

void ocRecoveryOptions::OnTempUpdate(wxUpdateUIEvent& event)
{
    // This choice is also unavailable when there is no default folder to use.
    event.Enable(m_Enabled && !DefaultFolder().empty());
}

void ocRecoveryOptions::OnEnabledUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Enabled);
}

void ocRecoveryOptions::OnFolderUpdated(wxCommandEvent& event)
{
    FieldEdited(event.GetId());
}

void ocRecoveryOptions::OnFolderUpdate(wxUpdateUIEvent& event)
{
    // Needs both flags, since a blank field for the default folder has nothing to edit.
    event.Enable(m_Enabled && m_Specified);
}

void ocRecoveryOptions::OnBrowse(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    const wxString chosen = BrowseFor(_("automatic recovery"), m_Folder);
    if (!chosen.empty())
    {
        m_Folder = chosen;
        // Browsing implies a specified folder, so the flag is set before the transfer below, which
        // would otherwise blank the field.
        m_Specified = true;
        SetModified(true);
    }
    // Runs after a cancelled chooser too and then shows the unchanged values again.
    TransferDataToWindow(true);
}
