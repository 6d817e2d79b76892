// The "Folders" page: for projects, imported images and saved images, whether the file dialog
// starts in the most recent folder of that kind or in a folder the user specified.
#include "options/ocOptionsPages.h"

#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

namespace
{
// Lets the user choose, for each of three kinds of files, between a fixed starting folder and the
// most recent one. The kKinds table holds pointers to the members of each kind, so loading,
// checking and storing are loops over it. Each kind has a flag, a folder and a field text:
// InitDialog loads the first two, TransferDataToWindow derives the text from them, and
// TransferDataFromWindow takes an edited text back into the folder. Apply stores the result, where
// an empty entry in the first section means the most recent folder.
const wxString kInitial = "Settings/Initial folders";
const wxString kRecent = "Settings/Recent folders";
}  // namespace

// Each kind's group starts at its "Most recent folder" radio: the specified radio, the field and
// Browse follow it. The order is the one the page loads, checks and stores them in.
const ocFolderOptions::Kind ocFolderOptions::kKinds[3] = {
    {"import", wxTRANSLATE("importing images"), false, &ocFolderOptions::m_ImportSpecified,
     &ocFolderOptions::m_ImportFolder, &ocFolderOptions::m_ImportText, ID_IMPORT_RECENT},
    {"project", wxTRANSLATE("storing projects"), true, &ocFolderOptions::m_ProjectSpecified,
     &ocFolderOptions::m_ProjectFolder, &ocFolderOptions::m_ProjectText, ID_PROJECT_RECENT},
    {"saveimage", wxTRANSLATE("saving views"), true, &ocFolderOptions::m_SaveImageSpecified,
     &ocFolderOptions::m_SaveImageFolder, &ocFolderOptions::m_SaveImageText, ID_SAVE_RECENT},
};

wxIMPLEMENT_DYNAMIC_CLASS(ocFolderOptions, ocOptionsPage);

// One handler serves the radios of every group, since it needs no id. The fields and Browse
// buttons pass theirs on, because the handlers must find the kind or field concerned.
wxBEGIN_EVENT_TABLE(ocFolderOptions, ocOptionsPage)
    EVT_RADIOBUTTON(wxID_ANY, ocFolderOptions::OnRadio)
    EVT_TEXT(ID_PROJECT_FOLDER, ocFolderOptions::OnTextChanged)
    EVT_TEXT(ID_IMPORT_FOLDER, ocFolderOptions::OnTextChanged)
    EVT_TEXT(ID_SAVE_FOLDER, ocFolderOptions::OnTextChanged)
    EVT_TEXT_ENTER(ID_PROJECT_FOLDER, ocFolderOptions::OnTransferFromWindow)
    EVT_TEXT_ENTER(ID_IMPORT_FOLDER, ocFolderOptions::OnTransferFromWindow)
    EVT_TEXT_ENTER(ID_SAVE_FOLDER, ocFolderOptions::OnTransferFromWindow)
    EVT_UPDATE_UI(ID_PROJECT_FOLDER, ocFolderOptions::OnFieldUpdate)
    EVT_UPDATE_UI(ID_IMPORT_FOLDER, ocFolderOptions::OnFieldUpdate)
    EVT_UPDATE_UI(ID_SAVE_FOLDER, ocFolderOptions::OnFieldUpdate)
    EVT_BUTTON(ID_PROJECT_BROWSE, ocFolderOptions::OnBrowse)
    EVT_BUTTON(ID_IMPORT_BROWSE, ocFolderOptions::OnBrowse)
    EVT_BUTTON(ID_SAVE_BROWSE, ocFolderOptions::OnBrowse)
wxEND_EVENT_TABLE()

ocFolderOptions::ocFolderOptions()
    : ocOptionsPage(ID), m_ImportSpecified(false), m_ProjectSpecified(false), m_SaveImageSpecified(false),
      m_ProjectField(nullptr), m_ImportField(nullptr), m_SaveImageField(nullptr)
{
}

ocFolderOptions::ocFolderOptions(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : ocOptionsPage(id), m_ImportSpecified(false), m_ProjectSpecified(false), m_SaveImageSpecified(false),
      m_ProjectField(nullptr), m_ImportField(nullptr), m_SaveImageField(nullptr)
{
    CreatePage(parent, id, pos, size, style);
}

// Relies on each group having four consecutive ids that no other group uses. With firstId 100, the
// radios are 100 and 101, the field 102 and Browse 103, while 104 lies outside the group. An id
// outside the groups gives null.
const ocFolderOptions::Kind* ocFolderOptions::KindOf(int id)
{
    for (const Kind& kind : kKinds)
        if (id >= kind.firstId && id < kind.firstId + 4)
            return &kind;
    return nullptr;
}

void ocFolderOptions::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // The order on screen is separate from that of kKinds, so the indices here must follow if the
    // table is rearranged.
    const struct
    {
        const Kind* kind;
        wxString label;
        ocTextCtrl** field;
    } groups[] = {
        {&kKinds[1], _("Initial Project folder"), &m_ProjectField},
        {&kKinds[0], _("Initial Import folder"), &m_ImportField},
        {&kKinds[2], _("Initial Save Image folder"), &m_SaveImageField},
    };
    for (const auto& g : groups)
    {
        wxStaticBoxSizer* box = new wxStaticBoxSizer(wxVERTICAL, this, g.label);
        const int id = g.kind->firstId;
        // wxRB_GROUP starts a new set at each kind. Without it the six radios would exclude one
        // another and only one kind could hold a choice.
        box->Add(new wxRadioButton(this, id, _("Most recent folder"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                   ocRadioValidator(&(this->*g.kind->specified), false, false)),
                 0, wxALL, 3);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxRadioButton(this, id + 1, _("Specified folder:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        *g.field = new ocTextCtrl(this, id + 2, wxString(), wxDefaultPosition, wxSize(220, -1), wxTE_PROCESS_ENTER,
                                  wxGenericValidator(&(this->*g.kind->text)));
        row->Add(*g.field, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        row->Add(new wxButton(this, id + 3, _("Browse...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        box->Add(row, 0, wxEXPAND);
        top->Add(box, 0, wxEXPAND | wxALL, 5);
    }
    SetSizer(top);
}

void ocFolderOptions::InitDialog()
{
    for (const Kind& kind : kKinds)
    {
        wxString& folder = this->*kind.folder;
        folder = app->GetProfileFolderName(kInitial, kind.key, wxString());
        // The flag has to be taken before the fallback below fills the folder. Tested afterwards,
        // a remembered recent folder would look like one the user had specified.
        this->*kind.specified = !folder.empty();
        if (folder.empty())
            folder = app->GetProfileFolderName(kRecent, kind.key, wxString());
    }
    ocOptionsPage::InitDialog();
}

// Blanks the field while "Most recent folder" is chosen but leaves the folder member alone, so
// switching back can show it again.
bool ocFolderOptions::TransferDataToWindow(bool force)
{
    for (const Kind& kind : kKinds)
        this->*kind.text = this->*kind.specified ? this->*kind.folder : wxString();
    return ocOptionsPage::TransferDataToWindow(force);
}

bool ocFolderOptions::TransferDataFromWindow()
{
    // A field holds its folder only while it was showing it: a switch to "Specified folder:"
    // keeps the most recent folder for the field to show.
    bool shown[3];
    // Copied before the transfer, which overwrites the flags. Say the recent folder is /photos and
    // the user switches to "Specified folder:": the field is still blank, shown is false, and
    // /photos survives instead of being replaced by an empty text.
    for (size_t i = 0; i < 3; ++i)
        shown[i] = this->*kKinds[i].specified;
    if (!wxPanel::TransferDataFromWindow())
        return false;
    // Both the old and the new flag must be set. When the user switches away from a specified
    // folder, that folder keeps its last value.
    for (size_t i = 0; i < 3; ++i)
        if (shown[i] && this->*kKinds[i].specified)
            this->*kKinds[i].folder = this->*kKinds[i].text;
    return true;
}

bool ocFolderOptions::Validate()
{
    if (!ocOptionsPage::Validate() || !TransferDataFromWindow())
        return false;
    // Only specified folders are checked, and the first failure ends the loop. The table merely
    // marks its phrases for translation, so they are translated here, in the language in use at
    // the time.
    for (const Kind& kind : kKinds)
        if (this->*kind.specified && !CheckExistence(wxGetTranslation(kind.phrase), this->*kind.folder, kind.writable))
            return false;
    return true;
}

bool ocFolderOptions::Apply()
{
    if (!Validate())
        return false;
    for (const Kind& kind : kKinds)
    {
        if (this->*kind.specified)
        {
            // The same folder goes into both sections, so if the choice is later cleared, the
            // recent entry already holds it. For an unspecified kind only the initial entry is
            // emptied and the recent one stays as it was.
            const wxString folder = WithSeparator(this->*kind.folder);
            app->WriteProfileFolderName(kInitial, kind.key, folder);
            app->WriteProfileFolderName(kRecent, kind.key, folder);
        }
        else
            app->WriteProfileString(kInitial, kind.key, wxString());
    }
    return true;
}

void ocFolderOptions::OnRadio(wxCommandEvent&)
{
    TakeChoice(true);
}

void ocFolderOptions::OnTextChanged(wxCommandEvent& event)
{
    FieldEdited(event.GetId());
}

void ocFolderOptions::OnFieldUpdate(wxUpdateUIEvent& event)
{
    const Kind* kind = KindOf(event.GetId());
    // An id without a kind leaves the field disabled.
    event.Enable(kind && this->*kind->specified);
}

void ocFolderOptions::OnBrowse(wxCommandEvent& event)
{
    const Kind* kind = KindOf(event.GetId());
    // Reading the controls first lets the chooser start from a folder that was typed but not yet
    // taken over.
    if (!kind || !TransferDataFromWindow())
        return;
    const wxString chosen = BrowseFor(wxGetTranslation(kind->phrase), this->*kind->folder);
    if (!chosen.empty())
    {
        this->*kind->folder = chosen;
        // Picking a folder also selects "Specified folder:", so Browse works from either choice. A
        // cancelled chooser leaves the flag and the folder alone.
        this->*kind->specified = true;
        SetModified(true);
    }
    TransferDataToWindow(true);
}
