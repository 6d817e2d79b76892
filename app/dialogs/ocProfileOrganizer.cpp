/*
 * Manages the named profiles kept as groups under /Profiles in the application's wxConfig. The
 * constructor gathers the tools, CreateControls gives each a row, and the row number then ties
 * together control ids and entries of m_Tools. Typing a name or picking one from the list sets
 * m_ProfileName and its English form m_EnglishName, and EnableFor adjusts the controls to it.
 * Loading and saving a whole profile is left to the document, while a single tool is edited in its
 * own dialog. Handlers that change the stored profiles refresh the controls afterwards, because
 * what is enabled depends on what is stored.
 */
#include "dialogs/ocProfileOrganizer.h"

#include "dialogs/ocAlignmentProperties.h"
#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocColorManagement.h"
#include "dialogs/ocColorTool.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocFilter.h"
#include "dialogs/ocFineTuningProperties.h"
#include "dialogs/ocNavigatingScrolledWindow.h"
#include "dialogs/ocProjectProperties.h"
#include "dialogs/ocResize.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTrimProperties.h"
#include "dialogs/ocUnsharpDialog.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocExtensionInfo.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>
#include <memory>

#include "../button_bitmaps/checked.xpm"
#include "../button_bitmaps/delete_profile.xpm"
#include "../button_bitmaps/unchecked.xpm"

wxIMPLEMENT_DYNAMIC_CLASS(ocProfileOrganizer, ocProfile);

// A row's buttons are told apart by id alone: row 3 deletes with 9203 and edits with 9303. Each
// range covers 100 rows, and the id blocks in the header lie 100 apart, so a longer tool list
// would run into the next block.
wxBEGIN_EVENT_TABLE(ocProfileOrganizer, ocProfile)
    EVT_BUTTON(ocProfileOrganizer::ID_SAVE, ocProfileOrganizer::OnSaveprofile)
    EVT_BUTTON(ocProfileOrganizer::ID_LOAD, ocProfileOrganizer::OnLoadprofile)
    EVT_BUTTON(ocProfileOrganizer::ID_DELETE, ocProfileOrganizer::OnDeleteprofile)
    EVT_COMMAND_RANGE(ocProfileOrganizer::ID_DELETE_TOOL, ocProfileOrganizer::ID_DELETE_TOOL + 99, wxEVT_BUTTON,
                      ocProfileOrganizer::OnDeleteSettings)
    EVT_COMMAND_RANGE(ocProfileOrganizer::ID_EDIT_TOOL, ocProfileOrganizer::ID_EDIT_TOOL + 99, wxEVT_BUTTON,
                      ocProfileOrganizer::OnEditSettings)
    EVT_TEXT(ocProfileOrganizer::ID_NAME, ocProfileOrganizer::OnProfileTextUpdated)
    EVT_TEXT_ENTER(ocProfileOrganizer::ID_NAME, ocProfileOrganizer::OnProfileTextEnter)
    EVT_LISTBOX(ocProfileOrganizer::ID_LIST, ocProfileOrganizer::OnProfileListSelected)
wxEND_EVENT_TABLE()

namespace
{
// The built-in tools, each with its dialog's help id.
const ocProfileOrganizer::Tool kBuiltInTools[] = {
    {"Alignment properties", ocAlignmentProperties::ID_DIALOG}, {"Blending properties", ocBlendingProperties::ID_DIALOG},
    {"Camera properties", ocCameraProperties::ID_DIALOG},      {"Color management", ocColorManagement::ID_DIALOG},
    {"Color tool", ocColorTool::ID_DIALOG},                     {"Filter control", ocFilter::ID_DIALOG},
    {"Fine tuning properties", ocFineTuningProperties::ID_DIALOG},
    {"Project properties", ocProjectProperties::ID_DIALOG},     {"Resize image", ocResize::ID_DIALOG},
    {"Sharpen image", ocUnsharpDialog::ID_DIALOG},              {"Trimming properties", ocTrimProperties::ID_DIALOG}};

// These are lookup keys for GetBitmapResource, not files to open: the pictures are compiled in
// through the XPM includes.
const char* const kChecked = "button_bitmaps/checked.xpm";
const char* const kUnchecked = "button_bitmaps/unchecked.xpm";
const char* const kDelete = "button_bitmaps/delete_profile.xpm";
}  // namespace

// wxWidgets' dynamic class creation needs a constructor without arguments. The document is then
// null, which the methods using m_doc allow for.
ocProfileOrganizer::ocProfileOrganizer() : ocProfileOrganizer(nullptr, nullptr)
{
}

ocProfileOrganizer::ocProfileOrganizer(ocPanoramaDoc* doc, wxWindow* parent)
    : ocProfile(ID_DIALOG, wxString(), wxString()), m_NameField(nullptr), m_List(nullptr)
{
    m_doc = doc;
    // The list must be complete and sorted before the controls are made, since CreateControls
    // builds one row per entry and the handlers later use the row number as an index into it.
    m_Tools.assign(std::begin(kBuiltInTools), std::end(kBuiltInTools));
    for (size_t i = 0; app && i < app->m_extensions.size(); ++i)
    {
        const ocExtensionInfo* extension = app->m_extensions[i];
        // The id stored is the position in app->m_extensions, not among the extensions kept: if
        // only the third one qualifies, its id is 2. MakeToolDialog uses it to find the record
        // again.
        if (extension->m_hasSettings && extension->m_dialogClass && extension->m_toolName)
            m_Tools.push_back(Tool{extension->m_toolName, static_cast<int>(i)});
    }
    std::sort(m_Tools.begin(), m_Tools.end(), CompareTools);
    Create(parent, ID_DIALOG, "Profile organizer", wxDefaultPosition, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocProfileOrganizer::CompareTools(const Tool& a, const Tool& b)
{
    // Compares the English names without regard to case, while the rows show localized names, so
    // the order is the same in each language.
    return a.name.CmpNoCase(b.name) < 0;
}

bool ocProfileOrganizer::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                const wxSize& size, long style)
{
    m_NameField = nullptr;
    m_List = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

wxBitmap ocProfileOrganizer::GetBitmapResource(const wxString& name)
{
    // A name that matches none of the three keys gives wxNullBitmap.
    if (name == kChecked)
        return wxBitmap(checked_box_xpm);
    if (name == kUnchecked)
        return wxBitmap(unchecked_box_xpm);
    if (name == kDelete)
        return wxBitmap(delete_profile_xpm);
    return wxNullBitmap;
}

void ocProfileOrganizer::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Select a profile or enter a new name")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // The validator ties the field to m_ProfileName, so the dialog's data transfer moves the text
    // both ways. wxTE_PROCESS_ENTER makes Enter raise the text-enter event handled here instead of
    // pressing the default button.
    m_NameField = new ocTextCtrl(this, ID_NAME, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                 wxGenericValidator(&m_ProfileName));
    top->Add(m_NameField, 0, wxEXPAND | wxALL, 5);
    // The box sorts its own entries, so positions do not match the order in the configuration.
    // Entries are therefore looked up by text, not by index.
    m_List = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(100, 100), 0, nullptr, wxLB_SINGLE | wxLB_SORT);
    top->Add(m_List, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);

    wxBoxSizer* actions = new wxBoxSizer(wxHORIZONTAL);
    actions->Add(new wxButton(this, ID_LOAD, _("Load all tools from the profile")), 0, wxALL, 3);
    actions->Add(new wxButton(this, ID_SAVE, _("Save all tools to the profile")), 0, wxALL, 3);
    top->Add(actions, 0, wxLEFT | wxRIGHT | wxTOP, 2);
    top->Add(new wxButton(this, ID_DELETE, _("Delete the profile")), 0, wxALL, 5);

    wxBoxSizer* header = new wxBoxSizer(wxHORIZONTAL);
    header->Add(new wxStaticText(this, wxID_STATIC, _("Individual tools")), 1, wxALIGN_BOTTOM);
    header->Add(new wxStaticText(this, wxID_STATIC, _("DEL")), 0, wxALIGN_BOTTOM);
    header->AddSpacer(5);
    header->Add(new wxStaticText(this, wxID_STATIC, _("Edit")), 0, wxALIGN_BOTTOM);
    header->AddSpacer(30);
    top->Add(header, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    ocNavigatingScrolledWindow* tools = new ocNavigatingScrolledWindow(
        this, ID_TOOLS, wxDefaultPosition, wxSize(-1, 100), wxVSCROLL | wxBORDER_SIMPLE | wxTAB_TRAVERSAL);
    tools->SetScrollRate(1, 1);
    wxBoxSizer* rows = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < m_Tools.size(); ++i)
    {
        const int row = static_cast<int>(i);
        wxBoxSizer* line = new wxBoxSizer(wxHORIZONTAL);
        // Each mark starts unchecked; EnableFor replaces the bitmap once a profile name is known.
        line->Add(new wxStaticBitmap(tools, ID_MARK + row, GetBitmapResource(kUnchecked), wxDefaultPosition,
                                     wxSize(13, 13)),
                  0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        line->Add(new wxStaticText(tools, ID_TOOL + row, GetLocalizedTool(m_Tools[i].name)), 1,
                  wxALIGN_CENTER_VERTICAL | wxALL, 3);
        line->Add(new wxBitmapButton(tools, ID_DELETE_TOOL + row, GetBitmapResource(kDelete)), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 1);
        line->Add(new wxButton(tools, ID_EDIT_TOOL + row, ">>", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 1);
        rows->Add(line, 0, wxEXPAND);
    }
    tools->SetSizer(rows);
    // Takes the scrollable area from the sizer's size. The window itself stays 100 pixels high, so
    // rows beyond that are reached by scrolling.
    tools->FitInside();
    top->Add(tools, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);

    wxBoxSizer* legend = new wxBoxSizer(wxHORIZONTAL);
    legend->Add(new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource(kChecked)), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    legend->Add(new wxStaticText(this, wxID_STATIC, _("Contained in selected profile")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 3);
    top->Add(legend, 0, wxLEFT | wxRIGHT, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this, false), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void ocProfileOrganizer::InitDialog()
{
    // The list is filled first because EnableFor searches it. The empty name then leaves loading,
    // saving, deleting and the tool rows disabled until a profile is chosen or typed.
    LoadProfileList();
    EnableFor(wxString());
    ocProfile::InitDialog();
}

bool ocProfileOrganizer::TransferDataFromWindow()
{
    const bool result = ocProfile::TransferDataFromWindow();
    // The two names must change together: the field and list show the localized one, while
    // configuration paths are built from the English one. It is derived even when the transfer
    // reports failure.
    m_EnglishName = GetEnglishProfileName(m_ProfileName);
    return result;
}

void ocProfileOrganizer::SelectDisplayedName()
{
    // The search is case-sensitive, so typing "portrait" does not select an entry "Portrait". With
    // no match the selection is cleared, and the list never highlights a profile other than the
    // one named in the field.
    const int index = m_List->FindString(m_ProfileName, true);
    if (index == wxNOT_FOUND)
        m_List->SetSelection(wxNOT_FOUND);
    else
        m_List->SetSelection(index);
}

void ocProfileOrganizer::LoadProfileList()
{
    m_List->Clear();
    wxConfigBase* config = wxConfigBase::Get();
    // Groups are enumerated below the configuration object's current path, which is state shared
    // with the rest of the program.
    config->SetPath("/Profiles");
    wxString group;
    long cookie = 0;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        m_List->Append(GetLocalizedProfileName(group));
    // Back to the root, because a path without a leading slash, such as the one ProfilePath
    // returns, is resolved from the current path.
    config->SetPath("/");
    // Clearing the list dropped its selection, so it is set again from the name in use.
    SelectDisplayedName();
}

// Takes the English name and translates it for the search in the list. A new typed name can be
// saved to and its tools edited, but not loaded or deleted. The new-project profile can also be
// loaded once listed, but neither it nor its tools can be deleted. The factory profile
// additionally refuses saving.
void ocProfileOrganizer::EnableFor(const wxString& name)
{
    const bool named = !name.empty();
    const bool listed = named && m_List->FindString(GetLocalizedProfileName(name), true) != wxNOT_FOUND;
    const bool factory = name == FactoryProfile;
    const bool builtIn = factory || name == NewProjectProfile;
    FindWindow(ID_LOAD)->Enable(listed);
    FindWindow(ID_SAVE)->Enable(named && !factory);
    FindWindow(ID_DELETE)->Enable(listed && !builtIn);
    wxConfigBase* config = wxConfigBase::Get();
    for (size_t i = 0; i < m_Tools.size(); ++i)
    {
        const int row = static_cast<int>(i);
        FindWindow(ID_TOOL + row)->Enable(named);
        FindWindow(ID_EDIT_TOOL + row)->Enable(named);
        // The name becomes part of a configuration path, so it is checked before the lookup. A
        // name that fails the check counts as holding no tools, which leaves every mark unchecked
        // and every row's delete button disabled.
        const bool held = named && IsSafeProfileName(name) && config->HasGroup("/Profiles/" + name + "/" + m_Tools[i].name);
        wxStaticCast(FindWindow(ID_MARK + row), wxStaticBitmap)->SetBitmap(GetBitmapResource(held ? kChecked : kUnchecked));
        FindWindow(ID_DELETE_TOOL + row)->Enable(held && !builtIn);
    }
}

bool ocProfileOrganizer::NameUsable()
{
    if (IsSafeProfileName(m_EnglishName))
        return true;
    RefuseProfileName(this, m_EnglishName);
    return false;
}

void ocProfileOrganizer::LoadFromProfile(wxString profile)
{
    if (m_doc)
        m_doc->ProfileLoad(profile);
    // Runs without a document too; then nothing is loaded and only the controls are refreshed.
    EnableFor(m_EnglishName);
}

void ocProfileOrganizer::SaveToProfile(wxString profile)
{
    if (m_doc)
        m_doc->ProfileSave(profile);
    // The list is read again before EnableFor, which enables loading and deleting only for listed
    // names. In the other order a profile just created would still count as absent.
    LoadProfileList();
    EnableFor(m_EnglishName);
}

void ocProfileOrganizer::SaveToDocument(ocPanoramaDoc*)
{
    // The organizer edits profiles, not the document: OK only closes it.
}

void ocProfileOrganizer::OnProfileListSelected(wxCommandEvent&)
{
    m_ProfileName = m_List->GetStringSelection();
    m_EnglishName = GetEnglishProfileName(m_ProfileName);
    // Puts the chosen name into the field. Text set by the program does not count as modified, so
    // OnProfileTextUpdated ignores the event it raises.
    TransferDataToWindow();
    EnableFor(m_EnglishName);
}

void ocProfileOrganizer::OnProfileTextEnter(wxCommandEvent&)
{
    // Also serves each user edit, through OnProfileTextUpdated. The transfer comes first because
    // the selection and the enabling work from the names it sets.
    TransferDataFromWindow();
    SelectDisplayedName();
    EnableFor(m_EnglishName);
}

void ocProfileOrganizer::OnProfileTextUpdated(wxCommandEvent& event)
{
    // A text event may arrive while the field is still being constructed and the pointer is null.
    // IsModified separates the user's typing from text set by the program, which needs no
    // reaction.
    if (!m_NameField || !m_NameField->IsModified())
        return;
    // Clean again at once, so that the enabling follows every keystroke.
    m_NameField->MarkClean();
    OnProfileTextEnter(event);
}

void ocProfileOrganizer::OnLoadprofile(wxCommandEvent&)
{
    // Relies on m_EnglishName as the text and list handlers left it; the field is not read again
    // here.
    if (NameUsable())
        LoadFromProfile(ProfilePath());
}

void ocProfileOrganizer::OnSaveprofile(wxCommandEvent&)
{
    if (NameUsable())
        SaveToProfile(ProfilePath());
}

void ocProfileOrganizer::OnDeleteprofile(wxCommandEvent&)
{
    // The name is checked before the question is asked, so a group is deleted only for a usable
    // name and after confirmation.
    if (!IsSafeProfileName(m_EnglishName) ||
        app->MessageBox(this, Cor_Message(_("Delete the entire profile?")), wxOK | wxCANCEL, 0) == wxID_CANCEL)
        return;
    wxConfigBase::Get()->DeleteGroup("/" + ProfilePath());
    LoadProfileList();
    // The field keeps its text, but the controls stay disabled until a name is typed or picked
    // again.
    EnableFor(wxString());
}

void ocProfileOrganizer::OnDeleteSettings(wxCommandEvent& event)
{
    // The cast to an unsigned type lets one comparison refuse both ends: an id below the base
    // would wrap to a huge row number.
    const size_t row = static_cast<size_t>(event.GetId() - ID_DELETE_TOOL);
    if (row >= m_Tools.size())
        return;
    // Noted before the question appears, since the message box takes the focus away.
    wxWindow* focused = FindFocus();
    const wxString question =
        Cor_Message(_("Delete %1 from the selected profile?"), GetLocalizedTool(m_Tools[row].name));
    if (app->MessageBox(this, question, wxOK | wxCANCEL, 0) == wxID_CANCEL)
        return;
    DeleteToolFromProfile(ProfilePath(), m_Tools[row].name);
    EnableFor(m_EnglishName);
    // Once the tool's settings are gone, EnableFor disables the button just pressed. Moving on to
    // the next control keeps the keyboard usable.
    if (focused && !focused->IsEnabled())
        focused->Navigate(wxNavigationKeyEvent::IsForward);
}

ocProfile* ocProfileOrganizer::MakeToolDialog(const Tool& tool, const wxString& path, const wxPoint& position)
{
    ocPanoramaDoc* doc = m_doc;
    // Extension indexes and built-in help ids share one field. An id below the number of
    // extensions is taken as an index, so the built-in help ids must stay above that number. The
    // caller owns the dialog returned.
    if (tool.id >= 0 && static_cast<size_t>(tool.id) < app->m_extensions.size())
    {
        wxObject* made = app->m_extensions[tool.id]->m_dialogClass->CreateObject();
        // The class is known only at run time, so the cast checks that it really made a profile
        // dialog. Anything else is destroyed and the tool counts as having no dialog.
        ocProfile* dialog = dynamic_cast<ocProfile*>(made);
        if (!dialog)
        {
            delete made;
            return nullptr;
        }
        // CreateObject runs the constructor without arguments, so the window, document and profile
        // path are supplied afterwards; the built-in dialogs take them in their constructors.
        dialog->Create(this, wxID_ANY, GetLocalizedTool(tool.name), position, wxDefaultSize, ocDialogLayout::ToolStyle);
        dialog->SetDoc(doc);
        dialog->SetProfile(path);
        return dialog;
    }
    switch (tool.id)
    {
    case ocAlignmentProperties::ID_DIALOG:
        return new ocAlignmentProperties(doc, this, path, position);
    case ocBlendingProperties::ID_DIALOG:
        return new ocBlendingProperties(doc, this, path, position);
    case ocCameraProperties::ID_DIALOG:
        return new ocCameraProperties(doc, nullptr, this, path, position);
    case ocColorManagement::ID_DIALOG:
        return new ocColorManagement(doc, this, path, position);
    case ocColorTool::ID_DIALOG:
        return new ocColorTool(doc, this, path, position);
    case ocFilter::ID_DIALOG:
        return new ocFilter(doc, nullptr, this, path, position);
    case ocFineTuningProperties::ID_DIALOG:
        return new ocFineTuningProperties(doc, this, path, position);
    case ocProjectProperties::ID_DIALOG:
        return new ocProjectProperties(doc, this, path, position);
    case ocResize::ID_DIALOG:
        return new ocResize(doc, nullptr, this, path, position);
    case ocUnsharpDialog::ID_DIALOG:
        return new ocUnsharpDialog(doc, nullptr, this, path, position);
    case ocTrimProperties::ID_DIALOG:
        return new ocTrimProperties(doc, this, path, position);
    }
    return nullptr;
}

void ocProfileOrganizer::OnEditSettings(wxCommandEvent& event)
{
    const size_t row = static_cast<size_t>(event.GetId() - ID_EDIT_TOOL);
    if (row >= m_Tools.size() || !NameUsable())
        return;
    const wxString path = ProfilePath();
    const wxPoint corner = GetScreenPosition();
    // Places the tool's dialog against the organizer's right edge, overlapping by one pixel: at x
    // = 100 and 400 wide, it opens at x = 499.
    const wxPoint position(corner.x + GetSize().x - 1, corner.y);
    // The project tool stores a pixel depth the images were not made with: remember theirs.
    const int sampleSize = m_doc ? m_doc->m_Use45BitPixels : 0;
    const bool imported8Bit = m_doc ? m_doc->m_Imported8Bit : true;
    std::unique_ptr<ocProfile> dialog(MakeToolDialog(m_Tools[row], path, position));
    if (!dialog)
        return;
    // The order matters: the document's values go in first and the profile's are read over them.
    // In a tool that uses ocProfileKeys, a key missing from the profile thus keeps the document's
    // value.
    if (m_doc)
        dialog->LoadFromDocument(m_doc);
    dialog->LoadFromProfile(path);
    dialog->ShowModal();
    dialog.reset();
    // Does nothing unless the pixel depth or the 8-bit flag differs from what was remembered
    // before the dialog was made.
    if (m_doc)
        ocProjectProperties::RebuildForPixelDepth(m_doc, sampleSize, imported8Bit);
    // Editing under a new name may have created the profile, so both the list and the row marks
    // are brought up to date.
    LoadProfileList();
    SelectDisplayedName();
    EnableFor(m_EnglishName);
}
