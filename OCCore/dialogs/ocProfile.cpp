/*
 * Holds what the tool dialogs share: choosing, loading and saving settings profiles, marking the
 * document changed, and reopening a dialog where it was left. A derived dialog hands its profile
 * box to the two-argument CreateControls, which fills the combo from the configuration store. A
 * choice in the combo then leads to LoadFromProfile, the save button to SaveToProfile and OK to
 * StoreSettings, while the derived class does the actual moving of settings. Names from the combo
 * and the save dialog must pass IsSafeProfileName before they become group paths. The list of
 * positions is shared by all instances.
 */
#include "dialogs/ocProfile.h"

#include "dialogs/ocSaveProfile.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/listimpl.cpp>
#include <wx/sizer.h>

WX_DEFINE_LIST(ListOfProfilePositions);

wxIMPLEMENT_CLASS(ocProfile, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocProfile, ocLocalizedDialog)
    EVT_COMBOBOX(ocProfile::ID_PROFILE_COMBO, ocProfile::OnSelectProfile)
    EVT_BUTTON(ocProfile::ID_SAVE_PROFILE, ocProfile::OnSaveprofile)
    EVT_BUTTON(wxID_OK, ocProfile::OnOk)
    EVT_MOVE(ocProfile::OnMove)
wxEND_EVENT_TABLE()

const wxString ocProfile::FactoryProfile = "Factory default settings";
const wxString ocProfile::NewProjectProfile = "New project default settings";

ListOfProfilePositions ocProfile::Position;

namespace
{
// The records live as long as the program and are freed at its exit.
struct PositionsOwner
{
    // Defined after Position in the same source, so it is destroyed first and still finds the list
    // intact.
    ~PositionsOwner()
    {
        // A wxList does not own its items by default; with this set, Clear deletes the records as
        // well as the nodes.
        ocProfile::Position.DeleteContents(true);
        ocProfile::Position.Clear();
    }
} positionsOwner;

const wxString kProfilesPrefix = "Profiles/";

// The group path of a profile, or empty when its name must not become a settings group.
wxString ProfilePath(const wxString& englishName)
{
    // "Mine" becomes "Profiles/Mine", while "a/b" gives an empty string, on which the callers stop
    // without loading or saving.
    return ocProfile::IsSafeProfileName(englishName) ? kProfilesPrefix + englishName : wxString();
}
}  // namespace

ocProfile::ocProfile() : ocProfile(0, wxString(), wxString())
{
}

ocProfile::ocProfile(unsigned int helpId, wxString tool, wxString profile)
    : ocLocalizedDialog(helpId),
      m_doc(nullptr),
      m_source(nullptr),
      m_sources(nullptr),
      m_window(nullptr),
      m_profile(profile),
      m_initialised(false),
      m_profileBox(nullptr),
      m_profileCombo(nullptr),
      m_tool(tool)
{
}

bool ocProfile::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                       long style)
{
    // Must be set before FindPosition, which compares against it. Dialogs of the same tool share
    // one remembered position; a dialog without a tool is known by its title, so a translated
    // title is a different key.
    m_positionKey = m_tool.empty() ? title : m_tool;
    wxPoint where = pos;
    // A position given by the caller wins over the remembered one.
    if (where == wxDefaultPosition)
        if (const ProfilePosition* remembered = FindPosition())
            where = wxPoint(remembered->x, remembered->y);
    ocLocalizedDialog::Create(parent, id, title, where, size, style);
    // Still the default only when neither the caller nor an earlier move supplied a position.
    if (where == wxDefaultPosition)
        CentreOnParent(wxBOTH);
    return true;
}

void ocProfile::CreateControls()
{
}

void ocProfile::CreateControls(wxStaticBoxSizer* box, wxComboBox* combo)
{
    m_profileBox = box;
    m_profileCombo = combo;
    // The dialog was opened on a profile path rather than on the document, so the combo is left
    // unfilled.
    if (!m_profile.empty())
    {
        // Editing one profile: no profiles to choose from, and the factory profile stays as it is.
        if (box && GetSizer())
            GetSizer()->Hide(box, true);
        if (wxWindow* ok = FindWindow(wxID_OK))
            ok->Enable(m_profile != kProfilesPrefix + FactoryProfile);
        return;
    }
    if (!combo)
        return;
    combo->Clear();
    wxConfigBase* config = wxConfigBase::Get();
    // GetFirstGroup and GetNextGroup list the groups of the current path, and
    // ProfileHasSettingsForTool resolves a bare name against it, so the path has to stay here for
    // the whole loop.
    config->SetPath("/Profiles");
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        if (ProfileHasSettingsForTool(group, m_tool))
            combo->Append(GetLocalizedProfileName(group));
    // Back to the root, because paths such as "Profiles/Mine" are relative and would otherwise be
    // looked up below "/Profiles".
    config->SetPath("/");
}

void ocProfile::InitDialog()
{
    // Set before the base call, so that a LoadFromDocument made while the dialog initialises
    // already refreshes the controls.
    m_initialised = true;
    ocLocalizedDialog::InitDialog();
}

// Called by the derived dialog after it has read its settings. Before InitDialog has run, the
// controls are left alone; afterwards the new values are pushed into them at once.
void ocProfile::LoadFromDocument(ocPanoramaDoc*)
{
    if (m_initialised)
        TransferDataToWindow(true);
}

void ocProfile::LoadFromProfile(wxString)
{
}

// Only marks the document as modified; the derived dialog has stored its settings by then. A null
// document is ignored.
void ocProfile::SaveToDocument(ocPanoramaDoc* doc)
{
    if (doc)
        doc->Modify(true);
}

void ocProfile::SaveToProfile(wxString)
{
}

void ocProfile::DeleteFromProfile(wxString profile)
{
    DeleteToolFromProfile(profile, m_tool);
}

void ocProfile::SetDoc(ocPanoramaDoc* doc)
{
    m_doc = doc;
}

ocPanoramaDoc* ocProfile::GetDoc()
{
    return m_doc;
}

void ocProfile::SetProfile(wxString profile)
{
    m_profile = profile;
}

wxString ocProfile::GetProfile()
{
    return m_profile;
}

void ocProfile::SetSource(ocImage* source)
{
    m_source = source;
}

ocImage* ocProfile::GetSource()
{
    return m_source;
}

void ocProfile::SetSources(const ListOfImages* sources)
{
    m_sources = sources;
}

const ListOfImages* ocProfile::GetSources()
{
    return m_sources;
}

void ocProfile::SetWindow(ocActivatedWindow* window)
{
    m_window = window;
}

ocActivatedWindow* ocProfile::GetWindow()
{
    return m_window;
}

// Maps the combo's text back to the name used in the store. Only the two built-in names are
// translated; other text comes back unchanged. A user profile whose name equals the translation of
// a built-in one is therefore taken for the built-in one.
wxString ocProfile::GetEnglishProfileName(wxString name)
{
    if (name == wxGetTranslation(FactoryProfile))
        return FactoryProfile;
    if (name == wxGetTranslation(NewProjectProfile))
        return NewProjectProfile;
    return name;
}

wxString ocProfile::GetLocalizedProfileName(wxString name)
{
    if (name == FactoryProfile || name == NewProjectProfile)
        return wxGetTranslation(name);
    return name;
}

wxString ocProfile::GetLocalizedTool(wxString tool)
{
    return wxGetTranslation(tool);
}

wxString ocProfile::GetLocalizedTool()
{
    return GetLocalizedTool(m_tool);
}

// Accepts a bare name, looked up relative to the current configuration path, or a
// "Profiles/<name>" path, looked up from the root. The built-in profiles count as having settings
// for every non-empty tool, without a look at the store.
bool ocProfile::ProfileHasSettingsForTool(wxString profile, wxString tool)
{
    // StartsWith fills the rest only on a match, so the full name is put in beforehand for the
    // case without a prefix.
    wxString name = profile;
    const bool fromRoot = profile.StartsWith(kProfilesPrefix, &name);
    if (name.empty() || tool.empty())
        return false;
    if (name == FactoryProfile || name == NewProjectProfile)
        return true;
    if (!IsSafeProfileName(name))
        return false;
    return wxConfigBase::Get()->HasGroup((fromRoot ? "/" + kProfilesPrefix : wxString()) + name + "/" + tool);
}

void ocProfile::DeleteToolFromProfile(wxString profile, wxString tool)
{
    // Only a tool's group inside a profile is ever pruned, never anything above it.
    wxString name;
    if (tool.empty() || !profile.StartsWith(kProfilesPrefix, &name) || !IsSafeProfileName(name))
        return;
    // The path is relative, so the configuration must stand at its root: "Profiles/Mine" and tool
    // "Crop" delete the group "Profiles/Mine/Crop".
    wxConfigBase::Get()->DeleteGroup(profile + "/" + tool);
}

bool ocProfile::IsSafeProfileName(const wxString& name)
{
    // A leading period is refused because wxConfig reads ".." in a path as the parent group.
    if (name.empty() || name[0] == '.')
        return false;
    for (wxUniChar c : name)
        if (c == '/' || c == '\\' || c < 0x20 || (c >= 0x7F && c < 0xA0))
            return false;
    return true;
}

void ocProfile::RefuseProfileName(wxWindow* parent, const wxString& name)
{
    // Control characters are replaced in a copy, by the same ranges that IsSafeProfileName tests,
    // so the message stays readable; the slashes remain visible.
    wxString shown = name;
    for (wxString::iterator it = shown.begin(); it != shown.end(); ++it)
        if (*it < 0x20 || (*it >= 0x7F && *it < 0xA0))
            *it = '?';
    app->MessageBox(parent,
                    Cor_Message(_("The name \"%1\" cannot be used for a profile. A profile name must not contain "
                                  "\"/\" or \"\\\", begin with a period or hold control characters."),
                                shown),
                    wxOK | wxICON_EXCLAMATION, 0);
}

ProfilePosition* ocProfile::FindPosition()
{
    for (ProfilePosition* record : Position)
        if (record->key == m_positionKey)
            return record;
    return nullptr;
}

// Keeps one record per key by updating it in place, so a pointer from GetPosition stays valid
// until the list is cleared at exit.
void ocProfile::SetPosition(int x, int y)
{
    if (ProfilePosition* record = FindPosition())
    {
        record->x = x;
        record->y = y;
        return;
    }
    Position.Append(new ProfilePosition{m_positionKey, x, y});
}

ProfilePosition* ocProfile::GetPosition()
{
    return FindPosition();
}

bool ocProfile::GetProfileBool(wxString section, wxString key, bool def)
{
    return app->GetProfileBool(section, key, def);
}

int ocProfile::GetProfileInt(wxString section, wxString key, int def)
{
    return app->GetProfileInt(section, key, def);
}

double ocProfile::GetProfileFloat(wxString section, wxString key, double def)
{
    return app->GetProfileFloat(section, key, def);
}

wxString ocProfile::GetProfileString(wxString section, wxString key, wxString def)
{
    return app->GetProfileString(section, key, def);
}

void ocProfile::WriteProfileBool(wxString section, wxString key, bool value)
{
    app->WriteProfileBool(section, key, value);
}

void ocProfile::WriteProfileInt(wxString section, wxString key, int value)
{
    app->WriteProfileInt(section, key, value);
}

void ocProfile::WriteProfileFloat(wxString section, wxString key, double value)
{
    app->WriteProfileFloat(section, key, value);
}

void ocProfile::WriteProfileString(wxString section, wxString key, wxString value)
{
    app->WriteProfileString(section, key, value);
}

void ocProfile::OnSelectProfile(wxCommandEvent&)
{
    if (!m_profileCombo)
        return;
    // The combo shows translated names, so the selection is turned back into its English form
    // before the path is built. An empty selection gives an empty path and loads nothing.
    const wxString path = ProfilePath(GetEnglishProfileName(m_profileCombo->GetStringSelection()));
    if (!path.empty())
        LoadFromProfile(path);
}

void ocProfile::OnSaveprofile(wxCommandEvent&)
{
    const wxString selected = m_profileCombo ? m_profileCombo->GetStringSelection() : wxString();
    const wxPoint pos = wxWindow::GetScreenPosition();
    const wxSize size = GetSize();
    // The save dialog opens with its left edge on this dialog's right edge: at x 100 with a width
    // of 300, it is placed at x 399.
    ocSaveProfile dialog(m_tool, selected, this, wxPoint(pos.x + size.x - 1, pos.y));
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The store gets the English name, whereas the combo below gets the displayed one.
    const wxString path = ProfilePath(dialog.m_englishProfile);
    if (path.empty())
        return;
    SaveToProfile(path);
    if (!m_profileCombo)
        return;
    // The case-sensitive search keeps a profile saved again from being listed twice, yet lets
    // "Mine" and "mine" stand side by side.
    if (m_profileCombo->FindString(dialog.m_profile, true) == wxNOT_FOUND)
        m_profileCombo->Append(dialog.m_profile);
    m_profileCombo->SetSelection(m_profileCombo->FindString(dialog.m_profile, true));
}

// Validation and transfer come first, so a rejected entry leaves both the document and the profile
// untouched.
bool ocProfile::StoreSettings()
{
    if (!Validate() || !TransferDataFromWindow())
        return false;
    if (m_doc)
        SaveToDocument(m_doc);
    if (!m_tool.empty() && !m_profile.empty())
        SaveToProfile(m_profile);
    return true;
}

void ocProfile::OnOk(wxCommandEvent& event)
{
    // Skipping passes the event on to the standard OK handling, which closes the dialog. Without
    // it the dialog stays open for the user to correct the entry.
    if (StoreSettings())
        event.Skip();
}

void ocProfile::OnMove(wxMoveEvent& event)
{
    // Moves made while the dialog is still hidden, such as centring it in Create, or while it is
    // minimised are not the user's placement and are not remembered.
    if (IsShown() && !IsIconized())
    {
        const wxPoint pos = wxWindow::GetScreenPosition();
        SetPosition(pos.x, pos.y);
    }
    event.Skip();
}
