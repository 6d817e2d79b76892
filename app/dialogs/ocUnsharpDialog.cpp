/*
 * Lets the user set three sharpening numbers by typing or dragging and keeps each number, its text
 * field and its slider in step. The value members lead: TransferDataToWindow derives the slider
 * positions from them, and a drag turns its position back into a value. Enter and dragging both
 * end in Apply, which hands the values to the window's sharpening stage unless a profile is being
 * edited. Document and profiles exchange the same members.
 */
#include "dialogs/ocUnsharpDialog.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocProfileKeys.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "stages/ocUnsharpImage.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/valgen.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocUnsharpDialog, ocCompletion);

wxBEGIN_EVENT_TABLE(ocUnsharpDialog, ocCompletion)
    EVT_TEXT(ocUnsharpDialog::ID_AMOUNT, ocUnsharpDialog::OnTextChanged)
    EVT_TEXT(ocUnsharpDialog::ID_RADIUS, ocUnsharpDialog::OnTextChanged)
    EVT_TEXT(ocUnsharpDialog::ID_THRESHOLD, ocUnsharpDialog::OnTextChanged)
    EVT_TEXT_ENTER(ocUnsharpDialog::ID_AMOUNT, ocUnsharpDialog::OnTextEnter)
    EVT_TEXT_ENTER(ocUnsharpDialog::ID_RADIUS, ocUnsharpDialog::OnTextEnter)
    EVT_TEXT_ENTER(ocUnsharpDialog::ID_THRESHOLD, ocUnsharpDialog::OnTextEnter)
    EVT_COMMAND_SCROLL(ocUnsharpDialog::ID_AMOUNT_SLIDER, ocUnsharpDialog::OnSlider)
    EVT_COMMAND_SCROLL(ocUnsharpDialog::ID_RADIUS_SLIDER, ocUnsharpDialog::OnSlider)
    EVT_COMMAND_SCROLL(ocUnsharpDialog::ID_THRESHOLD_SLIDER, ocUnsharpDialog::OnSlider)
wxEND_EVENT_TABLE()

namespace
{
const char* const kSharpenImageTool = "Sharpen image";

int Rint(double value)
{
    // In the default rounding mode halves go to the even neighbour: 0.5 becomes 0, 1.5 becomes 2.
    return static_cast<int>(std::nearbyint(value));
}

// A group holding one value's field and slider.
ocTextCtrl* AddValue(wxWindow* parent, wxSizer* top, const wxString& caption, int id, const wxValidator& validator,
                     int low, int high, int* position)
{
    wxStaticBoxSizer* group = ocDialogLayout::CreateGroup(parent, caption, wxHORIZONTAL);
    ocTextCtrl* field = ocDialogLayout::CreateNumberField(parent, id, validator);
    group->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // The slider's id is the field's id plus one, so the enum must keep each slider right after
    // its field. The validator reads and writes *position, which must outlive the controls.
    group->Add(new wxSlider(parent, id + 1, low, low, high, wxDefaultPosition, wxSize(200, -1), wxSL_HORIZONTAL,
                            wxGenericValidator(position)),
               1, wxEXPAND | wxALL, 3);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return field;
}
}  // namespace

// Past 100 each stretch of the slider covers more of the value: twice, five, ten and twenty
// times as much (the threshold: twice and five times from 150 on).
int AmountToSlider(int a)
{
    if (a <= 100)
        return a;
    // The stretches meet at their ends: 200 gives 150, 300 gives 170, 400 gives 180 and 500 gives
    // 185. Neighbouring amounts can share a position, as 103 and 104 do at 102.
    if (a <= 200)
        return 100 + Rint((a - 100) * 0.5);
    if (a <= 300)
        return 150 + Rint((a - 200) / 5.0);
    if (a <= 400)
        return 170 + Rint((a - 300) / 10.0);
    return 180 + Rint((a - 400) / 20.0);
}

// Counts in tenths up to 10, so radius 2.5 sits at 25; the wider stretches follow the amount's
// breakpoints, and 50 lands on 185.
int RadiusToSlider(double r)
{
    if (r <= 10)
        return Rint(10 * r);
    if (r <= 20)
        return 100 + Rint(10 * (r - 10) * 0.5);
    if (r <= 30)
        return 150 + Rint(10 * (r - 20) / 5);
    if (r <= 40)
        return 170 + Rint(10 * (r - 30) / 10);
    return 180 + Rint(10 * (r - 40) / 20);
}

int ThresholdToSlider(int t)
{
    if (t <= 150)
        return t;
    if (t <= 200)
        return 150 + Rint((t - 150) * 0.5);
    return 175 + Rint((t - 200) / 5.0);
}

// Inverse of AmountToSlider: position 160 gives 5 * 160 - 550 = 250, and AmountToSlider(250) is
// 160 again, so a dragged slider does not jump when its position is derived anew.
int SliderToAmount(int s)
{
    if (s <= 100)
        return s;
    if (s <= 150)
        return 2 * s - 100;
    if (s <= 170)
        return 5 * s - 550;
    if (s <= 180)
        return 10 * s - 1400;
    return 20 * s - 3200;
}

double SliderToRadius(int position)
{
    // As a double, position 25 gives 2.5; integer division would drop the fraction.
    const double s = position;
    if (s <= 100)
        return s / 10;
    if (s <= 150)
        return 2 * (s - 100) / 10 + 10;
    if (s <= 170)
        return 5 * (s - 150) / 10 + 20;
    if (s <= 180)
        return 10 * (s - 170) / 10 + 30;
    return 20 * (s - 180) / 10 + 40;
}

// Must keep the breakpoints of ThresholdToSlider: 150 stands for 150, 175 for 200 and 186 for 255.
int SliderToThreshold(int s)
{
    if (s <= 150)
        return s;
    if (s <= 175)
        return 2 * s - 150;
    return 5 * s - 675;
}

ocUnsharpDialog::ocUnsharpDialog() : ocUnsharpDialog(nullptr, nullptr, nullptr, wxString(), wxDefaultPosition)
{
}

ocUnsharpDialog::ocUnsharpDialog(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent, wxString profile,
                                 const wxPoint& position)
    : ocCompletion(ID_DIALOG, kSharpenImageTool, profile),
      m_Amount(100),
      m_Radius(1.0),
      m_Threshold(5),
      m_AmountSlider(AmountToSlider(100)),
      m_RadiusSlider(RadiusToSlider(1.0)),
      m_ThresholdSlider(ThresholdToSlider(5)),
      m_AmountField(nullptr),
      m_RadiusField(nullptr),
      m_ThresholdField(nullptr)
{
    m_doc = doc;
    m_source = source;
    m_modal = false;
    m_showsPreviewRect = true;
    Create(parent, ID_DIALOG, kSharpenImageTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocUnsharpDialog::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    m_profileBox = nullptr;
    m_profileCombo = nullptr;
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    return true;
}

void ocUnsharpDialog::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    wxComboBox* combo = nullptr;
    wxStaticBoxSizer* profileBox = ocDialogLayout::AddProfileBox(this, top, &combo);
    // The fields take their limits from ocSettingRange, while the sliders' limits are positions: 1
    // to 185 spans amounts 1 to 500 and radii 0.1 to 50, and 0 to 186 spans thresholds 0 to 255. A
    // changed range needs matching slider ends.
    const long bounded = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;
    m_AmountField = AddValue(this, top, _("Amount (percent)"), ID_AMOUNT,
                             ocNumberValidator(&m_Amount, bounded, ocSettingRange::kSharpenAmount.low, ocSettingRange::kSharpenAmount.high, nullptr), 1, 185, &m_AmountSlider);
    m_RadiusField = AddValue(this, top, _("Radius (pixels)"), ID_RADIUS,
                             ocNumberValidator(&m_Radius, bounded, ocSettingRange::kSharpenRadius.low, ocSettingRange::kSharpenRadius.high, "%.4g", nullptr), 1, 185,
                             &m_RadiusSlider);
    m_ThresholdField = AddValue(this, top, _("Threshold (levels)"), ID_THRESHOLD,
                                ocNumberValidator(&m_Threshold, bounded, ocSettingRange::kSharpenThreshold.low, ocSettingRange::kSharpenThreshold.high, nullptr), 0, 186,
                                &m_ThresholdSlider);
    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    ocProfile::CreateControls(profileBox, combo);
}

bool ocUnsharpDialog::TransferDataToWindow(bool force)
{
    // Derived before the transfer, because the sliders' validators read these members; afterwards
    // would leave the sliders one change behind.
    m_AmountSlider = AmountToSlider(m_Amount);
    m_RadiusSlider = RadiusToSlider(m_Radius);
    m_ThresholdSlider = ThresholdToSlider(m_Threshold);
    return ocCompletion::TransferDataToWindow(force);
}

void ocUnsharpDialog::Apply()
{
    // Without a document, or with a profile open, the values stay in the members and no preview is
    // made.
    if (!DocumentMode())
        return;
    UpdateResultImage();
    PreviewResultImage();
}

void ocUnsharpDialog::OnTextChanged(wxCommandEvent& event)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    // Text written by code can raise this event too, so an edit counts only if the field reports
    // itself modified.
    if (field && field->IsModified())
        m_unappliedChanges = true;
}

void ocUnsharpDialog::OnTextEnter(wxCommandEvent& event)
{
    if (m_transferring)
        return;
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(FindWindow(event.GetId()));
    // The transfer comes last, so the members stay untouched until the field is known to be edited
    // and accepted.
    if (!field || !field->IsModified() || !ocDialogLayout::FieldAccepted(this, event.GetId()) ||
        !TransferDataFromWindow())
        return;
    // Once clean, a second Enter without a new edit does nothing.
    field->MarkClean();
    TransferDataToWindow();
    Apply();
}

bool ocUnsharpDialog::FieldsValid()
{
    for (ocTextCtrl* field : {m_AmountField, m_RadiusField, m_ThresholdField})
    {
        ocNumberValidator* validator = dynamic_cast<ocNumberValidator*>(field->GetValidator());
        // An empty message means the text is accepted; a field with another kind of validator
        // passes.
        if (validator && !validator->ValidateMessage().empty())
            return false;
    }
    return true;
}

void ocUnsharpDialog::OnSlider(wxScrollEvent& event)
{
    // wx sends this extra event at the end of a movement whose own events have already been
    // handled.
    if (event.GetEventType() == wxEVT_SCROLL_CHANGED)
        return;
    m_unappliedChanges = true;
    // An unacceptable entry in any field stops the drag's effect here, though the change is
    // already flagged. Otherwise the transfer also takes in text typed in the other fields without
    // Enter.
    if (!FieldsValid() || !TransferDataFromWindow())
        return;
    bool changed = false;
    ocTextCtrl* field = nullptr;
    switch (event.GetId())
    {
    case ID_AMOUNT_SLIDER:
    {
        const int amount = SliderToAmount(m_AmountSlider);
        changed = amount != m_Amount;
        m_Amount = amount;
        field = m_AmountField;
        break;
    }
    case ID_RADIUS_SLIDER:
    {
        const double radius = SliderToRadius(m_RadiusSlider);
        changed = radius != m_Radius;
        m_Radius = radius;
        field = m_RadiusField;
        break;
    }
    // The event table binds three sliders, so this is the threshold's.
    default:
    {
        const int threshold = SliderToThreshold(m_ThresholdSlider);
        changed = threshold != m_Threshold;
        m_Threshold = threshold;
        field = m_ThresholdField;
        break;
    }
    }
    // The member was just read from its field, so a position standing for the same number triggers
    // no preview.
    if (!changed)
        return;
    field->GetValidator()->TransferToWindow();
    TransferDataToWindow();
    Apply();
}

void ocUnsharpDialog::UpdateResultImage()
{
    ocUnsharpImage* stage = m_window ? dynamic_cast<ocUnsharpImage*>(m_window->GetResultImage()) : nullptr;
    if (!stage)
        return;
    stage->SetAmount(m_Amount);
    stage->SetRadius(m_Radius);
    stage->SetThreshold(m_Threshold);
}

void ocUnsharpDialog::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_Amount = doc->m_SharpenAmount;
    m_Radius = doc->m_SharpenRadius;
    m_Threshold = doc->m_SharpenThreshold;
    TransferDataToWindow(true);
}

void ocUnsharpDialog::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_SharpenAmount = m_Amount;
    doc->m_SharpenRadius = m_Radius;
    doc->m_SharpenThreshold = m_Threshold;
    ocCompletion::SaveToDocument(doc);
}

void ocUnsharpDialog::ExchangeProfile(ocProfileKeys& keys)
{
    // Loading and saving share this list, which keeps their keys and ranges alike. Renaming a key
    // would cut off values stored under the old name.
    keys.Integer("amount", m_Amount, ocSettingRange::kSharpenAmount);
    keys.Decimal("radius", m_Radius, ocSettingRange::kSharpenRadius);
    keys.Integer("threshold", m_Threshold, ocSettingRange::kSharpenThreshold);
}

void ocUnsharpDialog::LoadFromProfile(wxString profile)
{
    ocProfileKeys::Load(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}

void ocUnsharpDialog::SaveToProfile(wxString profile)
{
    ocProfileKeys::Save(this, profile, [this](ocProfileKeys& keys) { ExchangeProfile(keys); });
}
