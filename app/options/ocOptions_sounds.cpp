// The "Sounds" page: the sound played when a long operation finishes, and after how many seconds.
#include "options/ocOptionsPages.h"

#include "dialogs/ocDialogLayout.h"

#include "dialogs/ocFileDialog.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocSettingRanges.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

namespace
{
// Edits whether a sound follows long operations, the delay in seconds and which sound file is
// used. m_SoundFile keeps the chosen file while m_FileText is what the field shows, blank unless
// m_Specified is set, and the two transfer methods keep them in step. Validate and the Play button
// both try to load the file and report one that fails. Apply passes the values to app and the
// profile, with an empty file name standing for the default sound.
const wxString kSoundsSection = "Settings/Sounds";

// The folder part of a path, with its volume; empty for a bare name.
wxString FolderOf(const wxString& path)
{
    return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

bool LoadSound(wxSound& sound, const wxString& file)
{
    // Silences wxWidgets' own log messages until the function returns, so a bad file yields just
    // false and the caller decides what to tell the user.
    wxLogNull quiet;
    // An empty name is turned down before wxSound sees it.
    return !file.empty() && sound.Create(file) && sound.IsOk();
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(ocSoundOptions, ocOptionsPage);

// Both text fields share OnSecondsUpdated, which passes on the id of the field that changed.
wxBEGIN_EVENT_TABLE(ocSoundOptions, ocOptionsPage)
    EVT_CHECKBOX(ID_PLAY, ocSoundOptions::OnPlaysound)
    EVT_TEXT(ID_SECONDS, ocSoundOptions::OnSecondsUpdated)
    EVT_TEXT_ENTER(ID_SECONDS, ocSoundOptions::OnTransferFromWindow)
    EVT_UPDATE_UI(ID_SECONDS, ocSoundOptions::OnPlayingUpdate)
    EVT_RADIOBUTTON(ID_DEFAULT, ocSoundOptions::OnSoundChoice)
    EVT_UPDATE_UI(ID_DEFAULT, ocSoundOptions::OnPlayingUpdate)
    EVT_RADIOBUTTON(ID_SPECIFIED, ocSoundOptions::OnSoundChoice)
    EVT_UPDATE_UI(ID_SPECIFIED, ocSoundOptions::OnPlayingUpdate)
    EVT_TEXT(ID_FILE, ocSoundOptions::OnSecondsUpdated)
    EVT_TEXT_ENTER(ID_FILE, ocSoundOptions::OnSoundFileEnter)
    EVT_UPDATE_UI(ID_FILE, ocSoundOptions::OnSoundFileUpdate)
    EVT_BUTTON(ID_PLAY_NOW, ocSoundOptions::OnSoundPlayClick)
    EVT_UPDATE_UI(ID_PLAY_NOW, ocSoundOptions::OnPlayingUpdate)
    EVT_BUTTON(ID_BROWSE, ocSoundOptions::OnSoundBrowse)
    EVT_UPDATE_UI(ID_BROWSE, ocSoundOptions::OnPlayingUpdate)
wxEND_EVENT_TABLE()

ocSoundOptions::ocSoundOptions() : ocOptionsPage(ID), m_Play(false), m_Seconds(0), m_Specified(false)
{
}

ocSoundOptions::ocSoundOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_Play(false), m_Seconds(0), m_Specified(false)
{
    CreatePage(parent, id, pos, size, style);
}

void ocSoundOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxCheckBox(this, ID_PLAY, _("Play a sound after operations that are longer than:"), wxDefaultPosition,
                            wxDefaultSize, 0, wxGenericValidator(&m_Play)),
             0, wxALL, 5);
    wxBoxSizer* seconds = new wxBoxSizer(wxHORIZONTAL);
    // The lower limit comes from kSoundDelay, the same range InitDialog applies to the stored
    // value.
    seconds->Add(ocDialogLayout::CreateNumberField(
                     this, ID_SECONDS,
                     ocNumberValidator(&m_Seconds, ocVALIDATE_MINIMUM, ocSettingRange::kSoundDelay.low, nullptr)),
                 0, wxALL, 5);
    seconds->Add(new wxStaticText(this, wxID_STATIC, _("seconds")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(seconds, 0, wxLEFT, 20);
    top->Add(new wxRadioButton(this, ID_DEFAULT, _("Default sound"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                               ocRadioValidator(&m_Specified, false, true)),
             0, wxLEFT | wxTOP, 5);
    top->Add(new wxRadioButton(this, ID_SPECIFIED, _("Specified sound file:")), 0, wxLEFT | wxTOP, 5);
    wxBoxSizer* file = new wxBoxSizer(wxHORIZONTAL);
    // Bound to the text, not to m_SoundFile, so the chosen file outlives a switch to the default
    // sound.
    file->Add(new ocTextCtrl(this, ID_FILE, wxString(), wxDefaultPosition, wxSize(250, -1), wxTE_PROCESS_ENTER,
                             wxGenericValidator(&m_FileText)),
              1, wxALL, 5);
    file->Add(new wxButton(this, ID_PLAY_NOW, _("Play")), 0, wxALL, 5);
    file->Add(new wxButton(this, ID_BROWSE, _("Browse...")), 0, wxALL, 5);
    top->Add(file, 0, wxEXPAND | wxLEFT, 15);
    SetSizer(top);
}

void ocSoundOptions::InitDialog()
{
    m_Play = app->GetProfileBool(kSoundsSection, "play completion sound", true);
    // The profile may hold a number outside the range, so it is clamped before the field shows it.
    // Without a stored value the delay starts from 30.
    m_Seconds = ocSettingRange::kSoundDelay.Clamp(app->GetProfileInt(kSoundsSection, "after seconds", 30));
    m_SoundFile = app->GetProfileString(kSoundsSection, "sound file", wxString());
    // Lets Browse open where the current file lies. It is empty when no file is stored or the name
    // has no folder.
    m_BrowseFolder = FolderOf(m_SoundFile);
    m_Specified = !m_SoundFile.empty();
    ocOptionsPage::InitDialog();
}

bool ocSoundOptions::TransferDataToWindow(bool force)
{
    // Only the text is blanked for the default sound, and m_SoundFile isn't touched.
    m_FileText = m_Specified ? m_SoundFile : wxString();
    return ocOptionsPage::TransferDataToWindow(force);
}

bool ocSoundOptions::TransferDataFromWindow()
{
    // The field holds the file only while it was showing it: switching back to "Specified sound
    // file:" shows the file chosen before.
    const bool shown = m_Specified;
    // Overwrites m_Specified, so the old flag had to be saved first. After a failure m_SoundFile
    // stays as it was.
    if (!wxPanel::TransferDataFromWindow())
        return false;
    // If the user has just switched to the specified file, the field is still blank and shown is
    // false, so an earlier /snd/bell.wav is kept rather than replaced by an empty name.
    if (shown && m_Specified)
        m_SoundFile = m_FileText;
    return true;
}

// Tests the file by actually loading it, then lets the loaded sound go. A failure is reported
// here, so callers need only stop.
bool ocSoundOptions::CheckSound(const wxString& file)
{
    wxSound sound;
    if (LoadSound(sound, file))
        return true;
    app->MessageBox(Cor_Message(_("%1 was not found or is not a valid sound file."), file), wxOK, 0);
    return false;
}

bool ocSoundOptions::Validate()
{
    // With "Specified sound file:" chosen, an empty name fails as well, because LoadSound refuses
    // it. The default sound isn't tested, and neither is m_Play considered.
    return ocOptionsPage::Validate() && TransferDataFromWindow() && (!m_Specified || CheckSound(m_SoundFile));
}

bool ocSoundOptions::Apply()
{
    if (!Validate())
        return false;
    // The values go to app first and are written to the profile from there, so the two agree.
    app->m_soundEnabled = m_Play;
    app->m_soundDelay = m_Seconds;
    // The page still remembers its file in m_SoundFile when the default is applied, but neither
    // app nor the profile does.
    app->m_soundFile = m_Specified ? m_SoundFile : wxString();
    app->WriteProfileBool(kSoundsSection, "play completion sound", app->m_soundEnabled);
    app->WriteProfileInt(kSoundsSection, "after seconds", app->m_soundDelay);
    app->WriteProfileString(kSoundsSection, "sound file", app->m_soundFile);
    return true;
}

void ocSoundOptions::OnPlaysound(wxCommandEvent&)
{
    TakeChoice(false);
}

void ocSoundOptions::OnSecondsUpdated(wxCommandEvent& event)
{
    FieldEdited(event.GetId());
}

void ocSoundOptions::OnSoundChoice(wxCommandEvent&)
{
    TakeChoice(true);
}

void ocSoundOptions::OnSoundFileEnter(wxCommandEvent&)
{
    // Pressing Enter moves the Browse folder along with the typed path: /snd/bell.wav makes it
    // /snd, while a bare bell.wav leaves it unchanged.
    if (TransferDataFromWindow() && !FolderOf(m_SoundFile).empty())
        m_BrowseFolder = FolderOf(m_SoundFile);
}

void ocSoundOptions::OnSoundFileUpdate(wxUpdateUIEvent& event)
{
    // Stricter than OnPlayingUpdate, which looks at m_Play alone, so Play and Browse stay usable
    // while the default sound is chosen.
    event.Enable(m_Play && m_Specified);
}

void ocSoundOptions::OnPlayingUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Play);
}

void ocSoundOptions::OnSoundPlayClick(wxCommandEvent&)
{
    // The chosen file only when it is in effect; otherwise the program's own sound.
    wxString file = app->m_resourceFolder + "riff.wav";
    // A specified but empty name falls back to the program's own sound here, whereas Validate
    // would refuse it.
    if (m_Specified && !m_SoundFile.empty())
    {
        // CheckSound has already told the user, so the click ends without playing the default
        // instead.
        if (!CheckSound(m_SoundFile))
            return;
        file = m_SoundFile;
    }
    wxSound sound;
    // Loads the file afresh, because the sound CheckSound loaded is gone. If the program's own
    // sound can't be loaded, nothing plays and no message appears. wxSOUND_ASYNC returns at once,
    // so the dialog isn't held up while the sound plays.
    if (LoadSound(sound, file))
        sound.Play(wxSOUND_ASYNC);
}

void ocSoundOptions::OnSoundBrowse(wxCommandEvent&)
{
    ocFileDialog chooser(this, _("Sound file"), m_BrowseFolder, wxString(),
                         _("Sound files") + " (*.aif;*.wav)|*.aif;*.wav|" + _("All files") + " (*.*)|*.*",
                         wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling leaves the file, the choice and the Browse folder as they were.
    if (chooser.ShowModal() != wxID_OK || chooser.GetPath().empty())
        return;
    m_SoundFile = chooser.GetPath();
    // Set before the transfer below, which shows the file name only while m_Specified is true.
    m_Specified = true;
    // The next Browse starts in the folder of the file just picked.
    if (!FolderOf(m_SoundFile).empty())
        m_BrowseFolder = FolderOf(m_SoundFile);
    TransferDataToWindow();
    SetModified(true);
}
