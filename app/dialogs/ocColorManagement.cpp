/*
 * Keeps a set of colour settings in m_State and moves them between the controls, the document, the
 * application's display settings and stored profiles. The controls' validators work on list
 * positions, while documents and profiles hold names, so the two transfer methods translate
 * between them around each exchange with the window. A change handler reads the window, saves to
 * the document and then either rebuilds the image data or merely repaints. Cancel compares m_State
 * with m_Snapshot, writes the snapshot back through the same save path and redoes no more than the
 * differences call for.
 */
#include "dialogs/ocColorManagement.h"

#include "align/ocAlignableImage.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocProfileKeys.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "services/Cor_Text.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocColorManagement, ocProfile);

// The first update range runs from 12414 to 12421 and the second covers 12422 and 12423. ID_ENABLE
// is 12413 and lies outside both, so the box that turns colour management on stays usable while
// everything it governs is grey. A new control whose id falls inside a range is greyed with the
// rest.
wxBEGIN_EVENT_TABLE(ocColorManagement, ocProfile)
    EVT_CLOSE(ocColorManagement::OnClose)
    EVT_CHECKBOX(ocColorManagement::ID_ENABLE, ocColorManagement::OnWorkingSpace)
    EVT_COMBOBOX(ocColorManagement::ID_WORKING, ocColorManagement::OnWorkingSpace)
    EVT_COMBOBOX(ocColorManagement::ID_CONVERSION_INTENT, ocColorManagement::OnConversion)
    EVT_COMBOBOX(ocColorManagement::ID_ASSIGN, ocColorManagement::OnConversion)
    EVT_COMBOBOX(ocColorManagement::ID_DISPLAY, ocColorManagement::OnDisplay)
    EVT_COMBOBOX(ocColorManagement::ID_DISPLAY_INTENT, ocColorManagement::OnDisplay)
    EVT_CHECKBOX(ocColorManagement::ID_SOFT_PROOFING, ocColorManagement::OnDisplay)
    EVT_COMBOBOX(ocColorManagement::ID_PROOFING, ocColorManagement::OnDisplay)
    EVT_COMBOBOX(ocColorManagement::ID_PROOFING_INTENT, ocColorManagement::OnDisplay)
    EVT_UPDATE_UI_RANGE(ocColorManagement::ID_WORKING, ocColorManagement::ID_SOFT_PROOFING,
                        ocColorManagement::OnEnabledUpdate)
    EVT_UPDATE_UI_RANGE(ocColorManagement::ID_PROOFING, ocColorManagement::ID_PROOFING_INTENT,
                        ocColorManagement::OnProofingUpdate)
    EVT_BUTTON(wxID_OK, ocColorManagement::OnOkClick)
    EVT_BUTTON(wxID_CANCEL, ocColorManagement::OnCancelClick)
wxEND_EVENT_TABLE()

namespace
{
// Serves both as the tool name given to ocProfile and as the window title.
const char* const kColorManagementTool = "Color management";
const char* const kSettings = "Settings/Color management";

// Accepts null, so callers can pass the result of a lookup without testing it first.
bool HasLocation(const ocColorProfile* profile)
{
    return profile && profile->m_Location.locType != ocNoProfileLocation;
}

// " (<unique name>)" after a built-in entry that stands for that profile.
wxString Named(const wxString& name)
{
    return " (" + name + ")";
}

// Adds exactly two cells, label and list, which keeps the two-column grid aligned. The validator
// keeps the pointer and copies the selected position through it, so value must outlive the list;
// the callers pass members of m_State.
wxComboBox* AddList(wxWindow* parent, wxSizer* grid, const wxString& label, int id, int* value, int width)
{
    grid->Add(ocDialogLayout::CreateFieldLabel(parent, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    wxComboBox* combo = new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                                       wxCB_READONLY, wxGenericValidator(value));
    grid->Add(combo, 1, wxEXPAND | wxALL, 3);
    return combo;
}

// The position in this list is itself the stored intent, 0 to 3, in the order in which ICC numbers
// the rendering intents. Reordering or inserting an entry would change the meaning of documents
// and profiles already saved.
wxComboBox* AddIntentList(wxWindow* parent, wxSizer* grid, int id, int* value)
{
    wxComboBox* combo = AddList(parent, grid, _("Intent"), id, value, -1);
    combo->Append(_("Picture (Perceptual)"));
    combo->Append(_("Proof (Relative Colorimetric)"));
    combo->Append(_("Graphic (Saturation)"));
    combo->Append(_("Match (Absolute Colorimetric)"));
    return combo;
}

wxComboBox* AddProfileList(wxWindow* parent, wxSizer* grid, int id, int* value)
{
    return AddList(parent, grid, _("Profile"), id, value, 300);
}

// A list's entries: the built-in first entry, then every installed profile.
void FillProfileList(wxComboBox* combo, const wxString& first)
{
    // Clearing also drops the selection, so a transfer to the window has to follow before the list
    // shows its value.
    combo->Clear();
    combo->Append(first);
    // Starting at 1 leaves position 0 to the built-in entry and makes each later position equal to
    // the index in s_Profile: the fifth installed entry is s_Profile[5]. SelectionOf and
    // TakeSelection depend on that match.
    for (size_t i = 1; i < ocColorProfile::s_Profile.GetCount(); ++i)
        combo->Append(ocColorProfile::s_Profile[i].m_UniqueName);
    Cor_SetDroppedWidthFor(combo);
}

// A group box holding a two-column grid of labels and lists.
wxFlexGridSizer* AddBox(wxWindow* parent, wxSizer* top, const wxString& caption, wxStaticBoxSizer** box = nullptr)
{
    // The optional box result lets a caller put a control above the grid or hide the whole group
    // later.
    wxStaticBoxSizer* group = ocDialogLayout::CreateGroup(parent, caption, wxVERTICAL);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    group->Add(grid, 0, wxEXPAND | wxALL, 2);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    if (box)
        *box = group;
    return grid;
}

// The list entry of a name: its installed profile, or the built-in first entry for the empty name
// and for a name installed on another machine.
int SelectionOf(const wxString& name)
{
    // A negative index means the name was not found; raising it to 0 selects the built-in entry
    // instead of leaving the list without a selection.
    return std::max(0, ocColorProfile::FindProfileIndex(name));
}

// The name of the entry the user left selected. The name shown by that entry is kept as it is, so
// that a profile not installed here survives the dialog.
void TakeSelection(int selection, wxString& name)
{
    // Suppose the name is missing here, so the list shows entry 0. If the user leaves it, 0 equals
    // SelectionOf(name) and the name stays; if entry 3 is picked, 3 differs from 0 and the name of
    // profile 3 replaces it.
    if (selection != SelectionOf(name))
        name = ocColorProfile::FindProfileName(selection);
}

// The resolved profile follows only a new name: a project keeps the profile it was saved with.
void Resolve(const wxString& was, const wxString& name, ocColorProfile& resolved)
{
    if (name != was)
        resolved = name.empty() ? ocColorProfile::s_NoProfile : *ocColorProfile::FindProfileByUniqueName(name);
}

}  // namespace

// The dynamic class macro needs a constructor without arguments. With no document nothing is
// loaded and DocumentMode stays false.
ocColorManagement::ocColorManagement() : ocColorManagement(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocColorManagement::ocColorManagement(ocPanoramaDoc* doc, wxWindow* parent, wxString profile,
                                     const wxPoint& position)
    : ocProfile(ID_DIALOG, kColorManagementTool, profile),
      m_DisplayBox(nullptr),
      m_WorkingList(nullptr),
      m_ConversionIntentList(nullptr),
      m_AssignList(nullptr),
      m_DisplayList(nullptr),
      m_DisplayIntentList(nullptr),
      m_ProofingList(nullptr),
      m_ProofingIntentList(nullptr)
{
    // Set before Create, because the makers of the list entries look at the document through
    // DocumentMode.
    m_doc = doc;
    // The starting value for a tool without a document; LoadFromDocument replaces it when there is
    // one.
    m_State.assignName = ocColorProfile::sRGBProfile();
    Create(parent, ID_DIALOG, kColorManagementTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    if (doc)
        LoadFromDocument(doc);
}

bool ocColorManagement::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    // The pointers are cleared before CreateTool, so that clearing cannot wipe out controls made
    // while the window is being built.
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    m_DisplayBox = nullptr;
    m_WorkingList = m_ConversionIntentList = m_AssignList = nullptr;
    m_DisplayList = m_DisplayIntentList = m_ProofingList = m_ProofingIntentList = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

wxString ocColorManagement::WorkingEntry() const
{
    // The space the project works in while no profile is named: the first image's own, or the
    // one that image was given when it carried none.
    wxString entry = _("First imported image");
    // With a known default profile named X the entry reads "First imported image (X)"; with none,
    // or on a stored profile, the plain text stands alone.
    if (DocumentMode() && HasLocation(&m_doc->m_DefaultWorkingColorProfile))
        entry += Named(m_doc->m_DefaultWorkingColorProfile.m_UniqueName);
    return entry;
}

// The text depends on the working profile in use, so it goes stale when that changes;
// OnWorkingSpace makes it again.
wxString ocColorManagement::AssignEntry() const
{
    wxString entry = _("Working color space");
    if (!DocumentMode())
        return entry;
    const ocColorProfile* working = m_doc->WorkingProfileInUse();
    if (HasLocation(working))
        entry += Named(working->m_UniqueName);
    return entry;
}

// When the printer has no profile, the brackets name the working colour space instead, as in
// "Current printer (Working color space)". On a stored profile the printer is not looked up.
wxString ocColorManagement::ProofingEntry() const
{
    wxString entry = _("Current printer");
    if (!DocumentMode())
        return entry;
    // The default printer's profile, as the views proof against it.
    const ocColorProfile printer(cmPrinterDeviceClass, 0);
    return entry + Named(HasLocation(&printer) ? printer.m_UniqueName : wxString(_("Working color space")));
}

void ocColorManagement::CreateControls()
{
    // Comes first, because filling the lists and finding a name's position both read the table of
    // installed profiles.
    ocColorProfile::LoadProfiles();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* workingBox = nullptr;
    wxFlexGridSizer* grid = AddBox(this, top, _("Working color space"), &workingBox);
    wxCheckBox* enable = new wxCheckBox(this, ID_ENABLE, _("Enable color management"), wxDefaultPosition,
                                        wxDefaultSize, 0, wxGenericValidator(&m_State.enable));
    // Holds until the first transfer, when the validator sets the box from m_State.enable.
    enable->SetValue(true);
    // AddBox has already placed the grid in the group, so position 0 puts the check box above it.
    workingBox->Insert(0, enable, 0, wxALL, 5);
    m_WorkingList = AddProfileList(this, grid, ID_WORKING, &m_State.workingIndex);

    grid = AddBox(this, top, _("Color space conversions"));
    m_ConversionIntentList = AddIntentList(this, grid, ID_CONVERSION_INTENT, &m_State.conversionIntent);

    wxStaticBoxSizer* missingBox = nullptr;
    grid = AddBox(this, top, _("Missing profiles"), &missingBox);
    missingBox->Insert(0, new wxStaticText(this, wxID_STATIC, _("Assign profile and then convert to working color space")),
                       0, wxALL, 5);
    m_AssignList = AddProfileList(this, grid, ID_ASSIGN, &m_State.assignIndex);

    // These lists exist even when their box is hidden below, so the transfers keep handling the
    // display values in the same way.
    grid = AddBox(this, top, _("Display options"), &m_DisplayBox);
    m_DisplayList = AddProfileList(this, grid, ID_DISPLAY, &m_State.displayIndex);
    m_DisplayIntentList = AddIntentList(this, grid, ID_DISPLAY_INTENT, &m_State.displayIntent);

    wxStaticBoxSizer* proofingBox = nullptr;
    grid = AddBox(this, top, _("Soft proofing"), &proofingBox);
    proofingBox->Insert(0, new wxCheckBox(this, ID_SOFT_PROOFING, _("Enable soft proofing"), wxDefaultPosition,
                                          wxDefaultSize, 0, wxGenericValidator(&m_State.softProofing)),
                        0, wxALL, 5);
    m_ProofingList = AddProfileList(this, grid, ID_PROOFING, &m_State.proofingIndex);
    m_ProofingIntentList = AddIntentList(this, grid, ID_PROOFING_INTENT, &m_State.proofingIntent);

    FillProfileList(m_WorkingList, WorkingEntry());
    FillProfileList(m_AssignList, AssignEntry());
    FillProfileList(m_DisplayList, _("Current display"));
    FillProfileList(m_ProofingList, ProofingEntry());

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // The display belongs to the machine, not the project: shown only when asked for.
    top->Show(m_DisplayBox, app->GetProfileBool(kSettings, "show display options", false), true);
    ocProfile::CreateControls(profileBox, combo);
}

// The names are the lasting values and the positions are derived from them, so the positions are
// worked out before the validators show them.
bool ocColorManagement::TransferDataToWindow(bool force)
{
    m_State.workingIndex = SelectionOf(m_State.workingName);
    m_State.assignIndex = SelectionOf(m_State.assignName);
    m_State.displayIndex = SelectionOf(m_State.displayName);
    m_State.proofingIndex = SelectionOf(m_State.proofingName);
    return ocProfile::TransferDataToWindow(force);
}

// Runs the other way round: the base call lets the validators fill the positions, and only then
// can the names follow from them. The names are updated even if the base call reports failure,
// which the handlers learn from the result.
bool ocColorManagement::TransferDataFromWindow()
{
    const bool result = ocProfile::TransferDataFromWindow();
    TakeSelection(m_State.workingIndex, m_State.workingName);
    TakeSelection(m_State.assignIndex, m_State.assignName);
    TakeSelection(m_State.displayIndex, m_State.displayName);
    TakeSelection(m_State.proofingIndex, m_State.proofingName);
    return result;
}

void ocColorManagement::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_State.enable = doc->m_EnableColorManagement;
    m_State.workingName = doc->m_WorkingProfile;
    m_State.conversionIntent = doc->m_ConversionIntent;
    m_State.assignName = doc->m_AssignProfile;
    m_State.softProofing = doc->m_EnableSoftProofing;
    m_State.proofingName = doc->m_ProofingProfile;
    m_State.proofingIntent = doc->m_ProofingIntent;
    // The display values come from the application, since they are not kept in the document.
    m_State.displayName = app->m_displayProfile;
    m_State.displayIntent = app->m_displayIntent;
    ocProfile::LoadFromDocument(doc);
    // Copied once the state is complete, so that Cancel without an edit finds no difference.
    m_Snapshot = m_State;
}

// Writes each value twice: to the application's fields, from which LoadFromDocument reads it back,
// and to the settings store.
void ocColorManagement::StoreDisplaySettings()
{
    app->m_displayProfile = m_State.displayName;
    app->m_displayIntent = m_State.displayIntent;
    app->WriteProfileString(kSettings, "display profile", m_State.displayName);
    app->WriteProfileInt(kSettings, "display intent", m_State.displayIntent);
}

void ocColorManagement::SaveToDocument(ocPanoramaDoc* doc)
{
    // A named profile means that the dialog is editing stored settings, so the document is left
    // untouched.
    if (!m_profile.empty())
        return;
    // Both calls must come before the names are copied below. Resolve compares the document's old
    // name with the new one, and after the copy they would be equal and the resolved profile would
    // never follow.
    Resolve(doc->m_WorkingProfile, m_State.workingName, doc->m_WorkingColorProfile);
    Resolve(doc->m_AssignProfile, m_State.assignName, doc->m_AssignedColorProfile);
    doc->m_EnableColorManagement = m_State.enable;
    doc->m_WorkingProfile = m_State.workingName;
    doc->m_ConversionIntent = m_State.conversionIntent;
    doc->m_AssignProfile = m_State.assignName;
    doc->m_EnableSoftProofing = m_State.softProofing;
    doc->m_ProofingProfile = m_State.proofingName;
    doc->m_ProofingIntent = m_State.proofingIntent;
    StoreDisplaySettings();
    ocProfile::SaveToDocument(doc);
}

// One list of keys serves loading and saving; the direction lies in the keys object. The key texts
// are part of the stored format, so renaming one cuts it off from values already saved. The
// display's profile and intent are absent, because they belong to the machine.
void ocColorManagement::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Flag("enable color management", m_State.enable);
    keys.Text("working profile", m_State.workingName);
    keys.Integer("conversion intent", m_State.conversionIntent, ocSettingRange::kIntent);
    keys.Text("assign profile", m_State.assignName);
    keys.Flag("enable soft proofing", m_State.softProofing);
    keys.Text("proofing profile", m_State.proofingName);
    keys.Integer("proofing intent", m_State.proofingIntent, ocSettingRange::kIntent);
}

void ocColorManagement::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) {
        ExchangeProfile(keys);
        // The profile carries no display values, so the application's current ones are shown.
        m_State.displayName = app->m_displayProfile;
        m_State.displayIntent = app->m_displayIntent;
    });
    // Cancel now goes back to the loaded values, not to the document's.
    m_Snapshot = m_State;
}

void ocColorManagement::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) {
        ExchangeProfile(keys);
        // Saving a profile still stores the display choice, but with the application and not under
        // the profile's keys.
        StoreDisplaySettings();
    });
}

void ocColorManagement::RecalculateWorkingImageData()
{
    if (!DocumentMode())
        return;
    // Thumbnails are invalidated along with their images, since they hold colours of their own; an
    // image may have none. The cast gives null for images that cannot be aligned, and those have
    // no exposure ratio to reset.
    for (ocImage* image : m_doc->m_AllImages)
    {
        image->Invalidate();
        if (image->m_Thumbnail)
            image->m_Thumbnail->Invalidate();
        if (ocAlignableImage* alignable = dynamic_cast<ocAlignableImage*>(image))
            alignable->m_ExposureRatio = -1;
    }
    m_doc->UpdateAllViews(nullptr, nullptr);
}

// Handles both the enable box and the working list. On a stored profile only m_State and the lists
// change.
void ocColorManagement::OnWorkingSpace(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    if (DocumentMode())
    {
        // Saved first, because both the rebuilding of the images and AssignEntry below read the
        // working profile from the document.
        SaveToDocument(m_doc);
        RecalculateWorkingImageData();
    }
    m_AssignList->SetString(0, AssignEntry());
    // Selects each list's entry again from its name after the text of entry 0 has been replaced.
    TransferDataToWindow();
}

// The conversion intent and the assigned profile affect the pixels, so the images are made again,
// but no list entry mentions them and the lists stay as they are.
void ocColorManagement::OnConversion(wxCommandEvent&)
{
    if (!TransferDataFromWindow() || !DocumentMode())
        return;
    SaveToDocument(m_doc);
    RecalculateWorkingImageData();
}

// Display and proofing choices affect how the views paint and not the image data, so a repaint is
// enough.
void ocColorManagement::OnDisplay(wxCommandEvent&)
{
    if (!TransferDataFromWindow() || !DocumentMode())
        return;
    SaveToDocument(m_doc);
    m_doc->UpdateAllViews(nullptr, nullptr);
}

// Reads m_State and not the check box; this keeps up because a click on the box transfers the
// window at once.
void ocColorManagement::OnEnabledUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_State.enable);
}

void ocColorManagement::OnProofingUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_State.enable && m_State.softProofing);
}

void ocColorManagement::TraceProfiles()
{
    if (!Cor_TraceOnce(9, "1", L"Profiles:"))
        return;
    // Numbered from 1 like the lists, so a number in the trace is also a position in a profile
    // list.
    for (size_t i = 1; i < ocColorProfile::s_Profile.GetCount(); ++i)
        Cor_Trace(9, "2", L"%d. %s", static_cast<int>(i), ocColorProfile::s_Profile[i].ProfileString().wc_str());
}

void ocColorManagement::OnOkClick(wxCommandEvent& event)
{
    // A negative selection means that no entry is chosen, which matters only while colour
    // management is on. Returning without Skip keeps the click from the base class, so the dialog
    // stays open. Nothing needs saving here, because each change has already been applied.
    if (m_State.enable && m_WorkingList->GetSelection() < 0)
    {
        app->MessageBox(_("Please choose a working color space"), wxOK, 0);
        return;
    }
    TraceProfiles();
    event.Skip();
}

void ocColorManagement::OnCancelClick(wxCommandEvent& event)
{
    if (DocumentMode())
    {
        const ocColorManagementState& was = m_Snapshot;
        const ocColorManagementState& now = m_State;
        // With management off before and now, the other choices never touched the pixels: a
        // changed working name alone gives false. If the switch itself was flipped, the first test
        // is enough. It must be worked out before m_State is overwritten.
        const bool recalculate =
            was.enable != now.enable ||
            (was.enable && (was.workingName != now.workingName || was.conversionIntent != now.conversionIntent ||
                            was.assignName != now.assignName));
        // The proofing profile and intent count only if proofing was on; if it was switched on or
        // off, that difference already asks for a repaint.
        const bool repaint = recalculate || was.displayName != now.displayName ||
                             was.displayIntent != now.displayIntent || was.softProofing != now.softProofing ||
                             (was.softProofing &&
                              (was.proofingName != now.proofingName || was.proofingIntent != now.proofingIntent));
        // SaveToDocument writes whatever m_State holds, so the snapshot is put there first. This
        // also returns the display values to the application and its settings store.
        m_State = m_Snapshot;
        SaveToDocument(m_doc);
        if (recalculate)
            RecalculateWorkingImageData();
        if (repaint)
            m_doc->UpdateAllViews(nullptr, nullptr);
    }
    event.Skip();
}

void ocColorManagement::OnClose(wxCloseEvent& event)
{
    event.Skip();
}
