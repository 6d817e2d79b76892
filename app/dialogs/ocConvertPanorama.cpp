/*
 * Lets the user pick the projection a panorama is converted to, beside the name of the one it has
 * now. The constructor takes the choice from the document before Create builds the controls, and
 * validators tie the radio group to m_NewProjection and the source line to m_SourceProjection.
 * InitDialog works out the source name before the base class does its part. Document and profile
 * each have a load and a save method for the same m_NewProjection.
 */
#include "dialogs/ocConvertPanorama.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocConvertPanorama, ocProfile);

// Indexed by button position, whereas kProjectionNames is indexed by projection number. The order
// must match ids in CreateControls, with the perspective button last: position 3 is ID_CUBIC_QTVR,
// so it holds ProjectionCubicQTVR.
int ocConvertPanorama::m_aiProjection[6] = {ProjectionSpherical, ProjectionCylindrical, ProjectionCubicNative,
                                            ProjectionCubicQTVR, ProjectionCubicCruciform, ProjectionFlat};

namespace
{
const char* const kConvertPanoramaTool = "Convert panorama";

// The name of each projection, by its number; a flat image has none to show.
const char* const kProjectionNames[] = {
    wxTRANSLATE("Spherical projection"),      wxTRANSLATE("Cylindrical projection"), nullptr,
    wxTRANSLATE("Cubic projection (QTVR)"),   wxTRANSLATE("Cubic projection (native)"),
    wxTRANSLATE("Cubic projection (cruciform)")};
}  // namespace

ocConvertPanorama::ocConvertPanorama() : ocConvertPanorama(nullptr, nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocConvertPanorama::ocConvertPanorama(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile,
                                     const wxPoint& position)
    : ocProfile(ID_DIALOG, kConvertPanoramaTool, profile), m_NewProjection(ProjectionSpherical), m_PerspectiveButton(nullptr)
{
    m_doc = doc;
    m_source = source;
    // The default constructor passes a null document, which leaves m_NewProjection at
    // ProjectionSpherical.
    if (doc)
        LoadFromDocument(doc);
    Create(parent, ID_DIALOG, kConvertPanoramaTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocConvertPanorama::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    m_PerspectiveButton = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocConvertPanorama::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* source = ocDialogLayout::CreateGroup(this, _("Source image projection"), wxVERTICAL);
    wxStaticText* sourceName = new wxStaticText(this, wxID_STATIC, _("Spherical projection"));
    sourceName->SetValidator(wxGenericValidator(&m_SourceProjection));
    source->Add(sourceName, 0, wxALL, 5);
    top->Add(source, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* target = ocDialogLayout::CreateGroup(this, _("New projection"), wxVERTICAL);
    const int ids[] = {ID_SPHERICAL, ID_CYLINDRICAL, ID_CUBIC_NATIVE, ID_CUBIC_QTVR, ID_CUBIC_CRUCIFORM};
    for (size_t i = 0; i < WXSIZEOF(ids); ++i)
    {
        // wxTRANSLATE only marks the names for the catalogue, so they are looked up here, when the
        // button is built. The first button opens the group with wxRB_GROUP and carries the
        // validator for the whole group.
        wxRadioButton* button = new wxRadioButton(this, ids[i], wxGetTranslation(kProjectionNames[m_aiProjection[i]]),
                                                  wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        if (i == 0)
            button->SetValidator(ocRadioValidator(&m_NewProjection, m_aiProjection, true));
        target->Add(button, 0, wxALL, 3);
    }
    // Without wxRB_GROUP this button joins the group begun above, as the sixth entry of
    // m_aiProjection, ProjectionFlat. It lies in the nested target sizer, so the Hide below has to
    // be recursive; once hidden, it takes no room when CreateTool fits the window.
    m_PerspectiveButton = new wxRadioButton(this, ID_PERSPECTIVE, _("Perspective projection"));
    target->Add(m_PerspectiveButton, 0, wxALL, 3);
    top->Add(target, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // Perspective views are offered only where the settings ask for them.
    if (!GetProfileBool("Settings/" + m_tool, "perspective projection", false))
        top->Hide(m_PerspectiveButton, true);
    ocProfile::CreateControls(profileBox, combo);
}

void ocConvertPanorama::InitDialog()
{
    // A missing source counts as flat. A flat image or a number outside the table gives an empty
    // text, and the range is tested before the table is read.
    const int projection = m_source ? m_source->m_Projection : ProjectionFlat;
    const bool named = projection >= 0 && projection < static_cast<int>(WXSIZEOF(kProjectionNames)) &&
                       kProjectionNames[projection];
    m_SourceProjection = named ? wxGetTranslation(kProjectionNames[projection]) : wxString();
    ocProfile::InitDialog();
}

void ocConvertPanorama::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_NewProjection = doc->m_NewProjection;
    ocProfile::LoadFromDocument(doc);
}

void ocConvertPanorama::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_NewProjection = m_NewProjection;
    ocProfile::SaveToDocument(doc);
}

void ocConvertPanorama::LoadFromProfile(wxString profile)
{
    // The key must stay the same as in SaveToProfile, or saved choices are no longer found. Only
    // loading passes a range, because a stored number may not be a projection.
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) {
        keys.Integer("new projection", m_NewProjection, ocSettingRange::kProjection);
    });
}

void ocConvertPanorama::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { keys.Integer("new projection", m_NewProjection); });
}
