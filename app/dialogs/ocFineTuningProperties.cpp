/*
 * Lets the user choose how tiles are laid out for fine tuning and whether it runs automatically.
 * Validators tie the controls to four members, which start from the document when there is one.
 * LoadFromDocument and SaveToDocument copy those members one to one, and a single ExchangeProfile
 * describes them for both directions of profile storage. The meaning of m_TileParam depends on
 * m_TileType, so the two belong together wherever they are copied.
 */
#include "dialogs/ocFineTuningProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocFineTuningProperties, ocProfile);

namespace
{
const char* const kFineTuningPropertiesTool = "Fine tuning properties";
}

// Needed by wxIMPLEMENT_DYNAMIC_CLASS, which creates objects without arguments; with no document
// the defaults below stay in force.
ocFineTuningProperties::ocFineTuningProperties()
    : ocFineTuningProperties(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocFineTuningProperties::ocFineTuningProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile,
                                               const wxPoint& position)
    : ocProfile(ID_DIALOG, kFineTuningPropertiesTool, profile), m_AutoFineTune(false), m_TileParam(0), m_TileType(0), m_TileMethod(1)
{
    m_doc = doc;
    Create(parent, ID_DIALOG, kFineTuningPropertiesTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    // Loading waits until Create has run and replaces the defaults set above. As a virtual call
    // inside a constructor it reaches this class's version, not an override further down.
    if (doc)
        LoadFromDocument(doc);
}

bool ocFineTuningProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                    const wxSize& size, long style)
{
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocFineTuningProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    // One number serves both tile types: a count or a size.
    wxStaticBoxSizer* tiles = ocDialogLayout::CreateGroup(this, _("Tiles"), wxVERTICAL);
    wxBoxSizer* types = new wxBoxSizer(wxHORIZONTAL);
    // The validator on the first button of the group is the only link to m_TileType; the second
    // button has none.
    types->Add(new wxRadioButton(this, ID_TILE_COUNT, _("Tile count"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                 ocRadioValidator(&m_TileType, 0, true)),
               0, wxALL, 5);
    types->Add(new wxRadioButton(this, ID_TILE_SIZE, _("Tile size")), 0, wxALL, 5);
    tiles->Add(types);
    // The limits come from the same ocSettingRange::kTileParam that ExchangeProfile passes for the
    // stored value, so the field and the profile agree on what is allowed. The range is the same
    // for a count and a size.
    tiles->Add(ocDialogLayout::CreateNumberField(
                   this, ID_TILE_PARAM,
                   ocNumberValidator(&m_TileParam, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM, ocSettingRange::kTileParam.low,
                                     ocSettingRange::kTileParam.high, nullptr)),
               0, wxALL, 5);
    top->Add(tiles, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* method = ocDialogLayout::CreateGroup(this, _("Tiling method"), wxVERTICAL);
    // This second wxRB_GROUP starts a separate group, so choosing a method does not clear the tile
    // type.
    method->Add(new wxRadioButton(this, ID_ARRAYED, _("Arrayed (V1.6 compatibility)"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP, ocRadioValidator(&m_TileMethod, 0, true)),
                0, wxALL, 5);
    method->Add(new wxRadioButton(this, ID_SUBDIVISION, _("Successive subdivision")), 0, wxALL, 5);
    top->Add(method, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* options = ocDialogLayout::CreateGroup(this, _("Options"), wxVERTICAL);
    options->Add(new wxCheckBox(this, ID_AUTO_FINE_TUNE, _("Automatically fine tune"), wxDefaultPosition,
                                wxDefaultSize, 0, wxGenericValidator(&m_AutoFineTune)),
                 0, wxALL, 5);
    top->Add(options, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

void ocFineTuningProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_TileType = doc->m_TileType;
    m_TileParam = doc->m_TileParam;
    m_TileMethod = doc->m_TileMethod;
    m_AutoFineTune = doc->m_AutoFineTune;
    // The base version runs last, when the members already hold the document's values.
    ocProfile::LoadFromDocument(doc);
}

void ocFineTuningProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_TileType = m_TileType;
    doc->m_TileParam = m_TileParam;
    doc->m_TileMethod = m_TileMethod;
    doc->m_AutoFineTune = m_AutoFineTune;
    ocProfile::SaveToDocument(doc);
}

void ocFineTuningProperties::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Integer("tile type", m_TileType);
    keys.Integer("tile param", m_TileParam, ocSettingRange::kTileParam);
    keys.Integer("tile method", m_TileMethod);
    keys.Flag("auto fine tune", m_AutoFineTune);
    // Type and method are exchanged without a range and pass through ocSettingRange here instead.
    // Because saving uses this function too, the members are also reassigned then, after their
    // keys have been handled.
    m_TileType = ocSettingRange::TileType(m_TileType);
    m_TileMethod = ocSettingRange::TileMethod(m_TileMethod);
}

void ocFineTuningProperties::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocFineTuningProperties::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}
