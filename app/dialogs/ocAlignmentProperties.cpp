/*
 * Builds a tool dialog that edits six alignment settings, each held in a plain member between the
 * document, a named profile and the controls. Validators tie the controls to those members, so
 * loading fills the members and saving reads them, never the widgets directly. Profile loading and
 * saving share a single list of keys, while the document copies are written out in both
 * directions. A new setting therefore has to be added to the constructor, the controls, both
 * document copies and the key list.
 */
#include "dialogs/ocAlignmentProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocAlignmentProperties, ocProfile);

namespace
{
// Serves both as the tool name given to ocProfile and as the title passed to Create.
const char* const kAlignmentPropertiesTool = "Alignment properties";

// A label with its bounded integer field, added to a row.
void AddField(wxWindow* parent, wxSizer* row, const wxString& label, int id, int* value, const ocIntRange& range)
{
    row->Add(ocDialogLayout::CreateFieldLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The validator is given the address behind value, not a copy of the number, so value must
    // outlive the field; the callers pass members of the dialog. Both limit flags are set, so
    // range.low and range.high each bound the entry.
    row->Add(ocDialogLayout::CreateNumberField(
                 parent, id, ocNumberValidator(value, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM, range.low, range.high, nullptr)),
             0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}
}  // namespace

// Needed by the dynamic class macro, which creates objects without arguments. With no document the
// load is skipped and the settings keep their zero and false defaults.
ocAlignmentProperties::ocAlignmentProperties()
    : ocAlignmentProperties(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

// The settings get defined values in the initializer list because they exist before any control is
// bound to them. The document's values replace them only after Create. Virtual calls made here
// reach this class's versions, not those of a class derived from it.
ocAlignmentProperties::ocAlignmentProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile,
                                             const wxPoint& position)
    : ocProfile(ID_DIALOG, kAlignmentPropertiesTool, profile),
      m_LowResSize(0),
      m_SearchRange(0),
      m_CenterWeightedAlignment(false),
      m_MaxOverlap(0),
      m_MinOverlap(0),
      m_MaxOffset(0)
{
    m_doc = doc;
    Create(parent, ID_DIALOG, kAlignmentPropertiesTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    if (doc)
        LoadFromDocument(doc);
}

bool ocAlignmentProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

// Each group is a horizontal box added to one vertical sizer, so the order of the calls is the
// order on screen. The profile box comes first because its combo is needed for the closing call to
// the base class.
void ocAlignmentProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* overlap =
        ocDialogLayout::CreateGroup(this, _("Horizontal overlap limits (percent)"), wxHORIZONTAL);
    AddField(this, overlap, _("Min overlap"), ID_MIN_OVERLAP, &m_MinOverlap, ocSettingRange::kOverlap);
    AddField(this, overlap, _("Max overlap"), ID_MAX_OVERLAP, &m_MaxOverlap, ocSettingRange::kOverlap);
    top->Add(overlap, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* offset = ocDialogLayout::CreateGroup(this, _("Vertical offset limit (percent)"), wxHORIZONTAL);
    AddField(this, offset, _("Max offset"), ID_MAX_OFFSET, &m_MaxOffset, ocSettingRange::kMaxOffset);
    top->Add(offset, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* options = ocDialogLayout::CreateGroup(this, _("Options"), wxHORIZONTAL);
    options->Add(new wxCheckBox(this, ID_CENTER_WEIGHTED, _("Center weighted alignment"), wxDefaultPosition,
                                wxDefaultSize, 0, wxGenericValidator(&m_CenterWeightedAlignment)),
                 0, wxALL, 5);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* constraints = ocDialogLayout::CreateGroup(this, _("Constraints"), wxHORIZONTAL);
    AddField(this, constraints, _("Low res size"), ID_LOW_RES_SIZE, &m_LowResSize, ocSettingRange::kLowResSize);
    AddField(this, constraints, _("Search range"), ID_SEARCH_RANGE, &m_SearchRange, ocSettingRange::kSearchRange);
    top->Add(constraints, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // Runs last, when the sizer already holds every group, and hands the base class the profile
    // box and combo made at the top.
    ocProfile::CreateControls(profileBox, combo);
}

// The document must not be null. The members are filled before the base class is called, so its
// part runs with the new values in place.
void ocAlignmentProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_LowResSize = doc->m_LowResSize;
    m_SearchRange = doc->m_SearchRange;
    m_MinOverlap = doc->m_MinOverlap;
    m_MaxOverlap = doc->m_MaxOverlap;
    m_MaxOffset = doc->m_MaxOffset;
    m_CenterWeightedAlignment = doc->m_CenterWeightedAlignment;
    ocProfile::LoadFromDocument(doc);
}

// Writes what the members hold, so edits still sitting in the controls must have been transferred
// to the members first.
void ocAlignmentProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_LowResSize = m_LowResSize;
    doc->m_SearchRange = m_SearchRange;
    doc->m_MinOverlap = m_MinOverlap;
    doc->m_MaxOverlap = m_MaxOverlap;
    doc->m_MaxOffset = m_MaxOffset;
    doc->m_CenterWeightedAlignment = m_CenterWeightedAlignment;
    ocProfile::SaveToDocument(doc);
}

// Load and Save both pass through here, which keeps key names and limits the same in both
// directions. The strings identify stored values: renaming one would leave values saved under the
// former name unread. The limits are the ones the input fields use.
void ocAlignmentProperties::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Integer("low res size", m_LowResSize, ocSettingRange::kLowResSize);
    keys.Integer("search range", m_SearchRange, ocSettingRange::kSearchRange);
    keys.Integer("min overlap", m_MinOverlap, ocSettingRange::kOverlap);
    keys.Integer("max overlap", m_MaxOverlap, ocSettingRange::kOverlap);
    keys.Integer("max offset", m_MaxOffset, ocSettingRange::kMaxOffset);
    keys.Flag("center weighted alignment", m_CenterWeightedAlignment);
}

void ocAlignmentProperties::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocAlignmentProperties::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}
