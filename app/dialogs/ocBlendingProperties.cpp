/*
 * Edits exposure matching and exposure correction, showing the brightness as a row of radio
 * buttons rather than a number. The document and profiles store a brightness where 0.5 is neutral,
 * while the buttons work on a whole step from -4 to 4. The step is derived from the brightness
 * just before the controls are filled, and the brightness from the step just after they are read.
 * A hidden extra radio button lets the row show no choice while correction is off.
 */
#include "dialogs/ocBlendingProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocBlendingProperties, ocProfile);

// The update range covers the visible step buttons by their identifiers. The hidden button is
// created with wxID_ANY and is not part of it.
wxBEGIN_EVENT_TABLE(ocBlendingProperties, ocProfile)
    EVT_CHECKBOX(ocBlendingProperties::ID_AUTO_CORRECTION, ocBlendingProperties::OnAutocorrect)
    EVT_UPDATE_UI_RANGE(ocBlendingProperties::ID_DARKEST, ocBlendingProperties::ID_LIGHTEST,
                        ocBlendingProperties::OnDarkerLighterUpdate)
wxEND_EVENT_TABLE()

namespace
{
const char* const kBlendingPropertiesTool = "Blending properties";
const double kDefaultExposureStep = 0.075;
// Steps on each side of neutral. The row of buttons, the first button's validator and the clamp in
// StepOfBrightness must agree on it.
const int kSteps = 4;
}  // namespace

ocBlendingProperties::ocBlendingProperties() : ocBlendingProperties(nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

// Brightness starts at the neutral 0.5, which is step 0. m_NoStep starts null, and
// TransferDataToWindow tests it before use, so a transfer before the button exists does no harm to
// it.
ocBlendingProperties::ocBlendingProperties(ocPanoramaDoc* doc, wxWindow* parent, wxString profile,
                                           const wxPoint& position)
    : ocProfile(ID_DIALOG, kBlendingPropertiesTool, profile),
      m_AutoExposure(false),
      m_AutoCorrection(false),
      m_Brightness(0.5),
      m_BrightnessStep(0),
      m_NoStep(nullptr)
{
    m_doc = doc;
    Create(parent, ID_DIALOG, kBlendingPropertiesTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    if (doc)
        LoadFromDocument(doc);
}

bool ocBlendingProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                  const wxSize& size, long style)
{
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocBlendingProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);

    wxStaticBoxSizer* matching = ocDialogLayout::CreateGroup(this, _("Exposure matching"), wxVERTICAL);
    matching->Add(new wxCheckBox(this, ID_AUTO_EXPOSURE, _("Enable exposure matching"), wxDefaultPosition,
                                 wxDefaultSize, 0, wxGenericValidator(&m_AutoExposure)),
                  0, wxALL, 5);
    top->Add(matching, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* correction = ocDialogLayout::CreateGroup(this, _("Exposure correction"), wxVERTICAL);
    correction->Add(new wxCheckBox(this, ID_AUTO_CORRECTION, _("Enable exposure correction"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxGenericValidator(&m_AutoCorrection)),
                    0, wxALL, 5);
    wxBoxSizer* scale = new wxBoxSizer(wxHORIZONTAL);
    // Each label takes a third of the row and aligns its text within it.
    scale->Add(new wxStaticText(this, wxID_STATIC, _("<--- Darker")), 1);
    scale->Add(new wxStaticText(this, wxID_STATIC, _("0"), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
               1);
    scale->Add(new wxStaticText(this, wxID_STATIC, _("Lighter --->"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
               1);
    correction->Add(scale, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    wxBoxSizer* steps = new wxBoxSizer(wxHORIZONTAL);
    // Relies on the identifiers from ID_DARKEST to ID_LIGHTEST being consecutive and ordered from
    // dark to light.
    for (int id = ID_DARKEST; id <= ID_LIGHTEST; ++id)
    {
        // Only the first button carries wxRB_GROUP; those created after it join its group, so
        // selecting one clears the others.
        wxRadioButton* step = new wxRadioButton(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                                id == ID_DARKEST ? wxRB_GROUP : 0);
        // One validator on the first button serves the row, with -kSteps as the value at its dark
        // end.
        if (id == ID_DARKEST)
            step->SetValidator(ocRadioValidator(&m_BrightnessStep, -kSteps, true));
        steps->Add(step, 1, wxALIGN_CENTER_VERTICAL);
    }
    // Created right after the steps and without wxRB_GROUP, so it belongs to their group. Another
    // radio button with that flag created in between would break the link.
    m_NoStep = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    m_NoStep->Hide();
    correction->Add(steps, 0, wxEXPAND | wxALL, 5);
    top->Add(correction, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

// Read from the settings at each call, so both conversions follow the current value.
double ocBlendingProperties::ExposureStep()
{
    // A step that is no positive number would put every brightness on one end of the scale.
    const double step = app->GetProfileFloat("Settings", "exposure step", kDefaultExposureStep);
    return std::isfinite(step) && step > 0 ? step : kDefaultExposureStep;
}

bool ocBlendingProperties::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

// Rounds to the nearest step, then clamps while still a double, so the cast to int cannot
// overflow. With a step of 0.075, 0.65 gives 2, 0.6 gives 1.33 and so 1, and 1.0 gives 6.67,
// rounded to 7 and clamped to 4. A result that is not finite counts as neutral.
int ocBlendingProperties::StepOfBrightness(double brightness)
{
    const double steps = std::nearbyint((brightness - 0.5) / ExposureStep());
    return std::isfinite(steps) ? static_cast<int>(std::clamp<double>(steps, -kSteps, kSteps)) : 0;
}

// Inverse of StepOfBrightness for values on the scale only: 0.6 becomes step 1 and comes back as
// 0.575.
double ocBlendingProperties::BrightnessOfStep(int step)
{
    return step * ExposureStep() + 0.5;
}

bool ocBlendingProperties::TransferDataToWindow(bool all)
{
    // Must precede the base call, whose validators copy m_BrightnessStep to the buttons.
    m_BrightnessStep = StepOfBrightness(m_Brightness);
    const bool result = ocProfile::TransferDataToWindow(all);
    // Must follow the base call, which may select a visible step. Selecting the hidden button
    // clears the whole row.
    if (!m_AutoCorrection && m_NoStep)
        m_NoStep->SetValue(true);
    return result;
}

// When the base transfer fails, m_Brightness keeps its former value. On success it is replaced by
// the exact value of the step, so a brightness between two steps is rounded to the scale.
bool ocBlendingProperties::TransferDataFromWindow()
{
    if (!ocProfile::TransferDataFromWindow())
        return false;
    m_Brightness = BrightnessOfStep(m_BrightnessStep);
    return true;
}

void ocBlendingProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_AutoExposure = doc->m_AutoExposure;
    m_AutoCorrection = doc->m_AutoCorrection;
    m_Brightness = doc->m_Brightness;
    ocProfile::LoadFromDocument(doc);
}

void ocBlendingProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_AutoExposure = m_AutoExposure;
    doc->m_AutoCorrection = m_AutoCorrection;
    doc->m_Brightness = m_Brightness;
    ocProfile::SaveToDocument(doc);
}

// Profiles store the brightness itself, not the step, so a stored value keeps its meaning when the
// exposure step setting changes.
void ocBlendingProperties::ExchangeProfile(ocProfileKeys& keys)
{
    keys.Flag("auto exposure", m_AutoExposure);
    keys.Flag("auto correction", m_AutoCorrection);
    keys.Decimal("brightness", m_Brightness, ocSettingRange::kBrightness);
}

void ocBlendingProperties::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocBlendingProperties::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

// Brings m_AutoCorrection up to date as soon as the box is clicked; OnDarkerLighterUpdate reads
// that member, not the checkbox.
void ocBlendingProperties::OnAutocorrect(wxCommandEvent&)
{
    TransferDataFromWindow();
}

// Called for each button in the range when the toolkit refreshes control states, so the row
// follows m_AutoCorrection without being enabled by hand elsewhere.
void ocBlendingProperties::OnDarkerLighterUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_AutoCorrection);
}
