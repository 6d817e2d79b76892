/*
 * Shows a wizard page for fine tuning, exposure matching and correction, brightness and
 * sharpening, and carries the choices to the profile and to the wizard's settings. The constructor
 * loads the members from the profile, and validators bind the controls to them. Handlers pull
 * edits into the members at once, and push them back where one option enables other controls.
 * Brightness lives twice, as the stored value and as a step for the radio buttons, and the two
 * transfer methods convert between them. Moving forward validates, transfers and then saves, and
 * the document method changes which pages are neighbours.
 */
#include "wizard/ocWizQuality.h"

#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"
#include "wizard/ocWizMethod.h"

#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocNumberValidator.h"
#include "document/ocSettingRanges.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>


// Gives the class wxWidgets run-time type information without creation by name, since the
// constructor needs a frame and a wizard.
wxIMPLEMENT_CLASS(ocWizQuality, ocWiz);

namespace
{
// The brightness ids must stay one unbroken run: the button loop, the enabling loop and two event
// table ranges all walk from first to last. With -4 at 11939, step 0 is 11943 and step 4 is 11947.
enum
{
    FirstBrightnessId = 11939,  // step -4; the nine steps have consecutive ids
    LastBrightnessId = 11947,
    AutoExposureId = 11949,
    AutoCorrectionId = 11950,
    SharpenId = 12044,
    AutoFineTuneId = 12056,
    AmountId = 12394,
};

// The tips are functions rather than constants so that the translation is looked up at each call,
// with the locale then in force.
wxString FineTuneTip()
{
    return _("Fine tuning reduces image ghosting by making local adjustments to image alignment.  This option "
             "increases stitching time.");
}

wxString ExposureTip()
{
    return _("Exposure matching and correction can improve your final image even if you used exposure lock.  These "
             "options do not affect stitching time.");
}

wxString SharpenTip()
{
    return _("Image quality improvements added in V4 make final sharpening unnecessary for many images.  This option "
             "increases stitching time.");
}
}  // namespace

// Both exposure check boxes share one handler. The amount box needs the combo box and the text
// event, because its value can be picked from the list or typed.
wxBEGIN_EVENT_TABLE(ocWizQuality, ocWiz)
    EVT_UPDATE_UI(ocWiz::QualityPage, ocWiz::OnWizUpdate)
    EVT_CHECKBOX(AutoFineTuneId, ocWizQuality::OnAutofinetune)
    EVT_CHECKBOX(AutoExposureId, ocWizQuality::OnAutoexposure)
    EVT_CHECKBOX(AutoCorrectionId, ocWizQuality::OnAutoexposure)
    EVT_COMMAND_RANGE(FirstBrightnessId, LastBrightnessId, wxEVT_RADIOBUTTON, ocWizQuality::OnDarkerLighter)
    EVT_UPDATE_UI_RANGE(FirstBrightnessId, LastBrightnessId, ocWizQuality::OnDarkerLighterUpdate)
    EVT_CHECKBOX(SharpenId, ocWizQuality::OnSharpen)
    EVT_COMBOBOX(AmountId, ocWizQuality::OnSharpenAmount)
    EVT_TEXT(AmountId, ocWizQuality::OnSharpenAmount)
    EVT_UPDATE_UI(AmountId, ocWizQuality::OnSharpenAmountUpdate)
wxEND_EVENT_TABLE()

ocWizQuality::ocWizQuality(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_BrightnessStep(0),
      m_TipText1(nullptr),
      m_TipText2(nullptr),
      m_AmountCombo(nullptr),
      m_TipText3(nullptr)
{
    m_TipKey = wxS("Instructions for Control image quality");
    m_AutoExposure = GetProfileBool("auto exposure", true);
    m_AutoCorrection = GetProfileBool("auto correction", true);
    // The default of 0.5 applies to the stored brightness; the matching radio step is worked out
    // later, in TransferDataToWindow.
    m_Brightness = GetProfileDecimal("brightness", 0.5, ocSettingRange::kBrightness);
    m_AutoFineTune = GetProfileBool("auto fine tune", true);
    m_AutoImproveQuality = GetProfileBool("auto improve quality", true);
    m_Sharpen = GetProfileBool("sharpen", true);
    // Clamped because the profile may hold a number outside the range that the amount box's
    // validator is given.
    m_SharpenAmount = ocSettingRange::kSharpenAmount.Clamp(GetProfileInt("sharpen amount", 100));
    // Stops command events from travelling past this page to its parent windows; the page's own
    // event table still receives them from its controls.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    Create(wizard, QualityPage);
}

// A missing frame or method page counts as false, so navigation then uses KindPage and CameraPage.
bool ocWizQuality::DocumentMethod() const
{
    return m_Frame && m_Frame->m_WizMethod && m_Frame->m_WizMethod->m_Method == StitchManualDocument;
}

// ---- controls ----

wxSizer* ocWizQuality::BrightnessBlock()
{
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, wxID_STATIC, _("Make the corrected image...")), 0,
               wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* scale = new wxBoxSizer(wxHORIZONTAL);
    block->Add(scale, 0, wxEXPAND);
    const int flags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP;
    // Both outer labels have proportion 1 and share the spare width, which keeps the "0" near the
    // middle, above the centred row of buttons.
    scale->Add(new wxStaticText(this, wxID_STATIC, _("<--- Darker")), 1, flags, 5);
    scale->Add(5, 5);
    scale->Add(new wxStaticText(this, wxID_STATIC, _("0"), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
               0, flags, 5);
    scale->Add(5, 5);
    scale->Add(new wxStaticText(this, wxID_STATIC, _("Lighter --->"), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
               1, flags, 5);
    wxBoxSizer* steps = new wxBoxSizer(wxHORIZONTAL);
    block->Add(steps, 0, wxALIGN_CENTER_HORIZONTAL);
    for (int id = FirstBrightnessId; id <= LastBrightnessId; ++id)
    {
        // wxRB_GROUP on the first button alone makes the nine buttons one exclusive set; setting
        // it on a later one would split the set.
        wxRadioButton* step = new wxRadioButton(this, id, wxString(), wxDefaultPosition, wxDefaultSize,
                                                id == FirstBrightnessId ? wxRB_GROUP : 0);
        // One validator on the first button serves the group, and its -4 must agree with the step
        // of the first id.
        if (id == FirstBrightnessId)
            step->SetValidator(ocRadioValidator(&m_BrightnessStep, -4, true));
        steps->Add(step, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    }
    return block;
}

wxSizer* ocWizQuality::AmountRow()
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Amount (percent)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxArrayString amounts;
    for (const char* amount : {"50", "75", "100", "125", "150"})
        amounts.Add(wxGetTranslation(amount));
    // Without wxCB_READONLY the user may type amounts that are not in the list, so the validator
    // carries the permitted limits.
    m_AmountCombo = new wxComboBox(this, AmountId, wxString(), wxDefaultPosition, wxDefaultSize, amounts,
                                   wxCB_DROPDOWN, ocNumberValidator(&m_SharpenAmount, 1 | 4 | 16, ocSettingRange::kSharpenAmount.low,
                                                                     ocSettingRange::kSharpenAmount.high, nullptr));
    row->Add(m_AmountCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return row;
}

wxSizer* ocWizQuality::TipRow(wxStaticText* tip)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    row->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    row->Add(tip, 1, wxALL, 5);
    return row;
}

// Without a tip the content goes straight into the row; with one, content and tip are stacked in a
// column.
wxSizer* ocWizQuality::IndentedRow(wxSizer* content, wxStaticText* tip)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    if (!tip)
    {
        // The item count tells the two callers' contents apart: the brightness block has three
        // items and stretches in the horizontal layout, while the amount row has two and keeps its
        // natural width.
        row->Add(content, m_Layout == WizardLayoutHorizontal && content->GetItemCount() > 2 ? 1 : 0,
                 wxALIGN_CENTER_VERTICAL);
        return row;
    }
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxALIGN_CENTER_VERTICAL);
    column->Add(content);
    column->Add(TipRow(tip), 0, wxEXPAND);
    return row;
}

void ocWizQuality::CreateControls()
{
    // DestroyChildren deletes the windows these pointers refer to, so they are cleared first. The
    // tip pointers stay null in layouts without inline tips.
    m_TipText1 = m_TipText2 = m_TipText3 = nullptr;
    m_AmountCombo = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    wxWindow* title = MakeTitle(_("Control image quality"));
    // The input controls are created before the layout is chosen, so the tab order, which follows
    // creation order, is the same in each layout.
    wxCheckBox* fineTune = new wxCheckBox(this, AutoFineTuneId, _("Automatically fine tune (recommended)"),
                                          wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_AutoFineTune));
    wxCheckBox* matching = new wxCheckBox(this, AutoExposureId, _("Enable exposure matching  (recommended)"),
                                          wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_AutoExposure));
    wxCheckBox* correction = new wxCheckBox(this, AutoCorrectionId, _("Enable exposure correction  (recommended)"),
                                            wxDefaultPosition, wxDefaultSize, 0,
                                            wxGenericValidator(&m_AutoCorrection));
    wxSizer* brightness = BrightnessBlock();
    wxCheckBox* sharpen = new wxCheckBox(this, SharpenId, _("Sharpen the final image"), wxDefaultPosition,
                                         wxDefaultSize, 0, wxGenericValidator(&m_Sharpen));
    wxSizer* amount = AmountRow();
    const int upper = wxLEFT | wxRIGHT | wxTOP;

    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        top->Add(title, 0, wxALL, 5);
        wxBoxSizer* fineRow = new wxBoxSizer(wxHORIZONTAL);
        top->Add(fineRow, 0, wxBOTTOM, 15);
        fineRow->Add(fineTune, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        wxBoxSizer* columns = new wxBoxSizer(wxHORIZONTAL);
        top->Add(columns, 0, wxEXPAND);
        wxBoxSizer* exposure = new wxBoxSizer(wxVERTICAL);
        columns->Add(exposure, 1);
        exposure->Add(matching, 0, upper, 5);
        exposure->Add(correction, 0, upper, 5);
        exposure->Add(IndentedRow(brightness, nullptr), 0, wxEXPAND | wxBOTTOM, 5);
        wxBoxSizer* sharpening = new wxBoxSizer(wxVERTICAL);
        columns->Add(sharpening, 1);
        sharpening->Add(sharpen, 0, upper, 5);
        sharpening->Add(IndentedRow(amount, nullptr), 0, wxEXPAND | wxBOTTOM, 5);
        break;
    }
    case WizardLayoutVertical:
        top->Add(title, 0, wxALL, 5);
        top->Add(fineTune, 0, wxALL, 5);
        top->Add(5, 5);
        top->Add(matching, 0, upper, 5);
        top->Add(correction, 0, upper, 5);
        top->Add(IndentedRow(brightness, nullptr), 0, wxEXPAND | wxBOTTOM, 5);
        top->Add(sharpen, 0, upper, 5);
        top->Add(IndentedRow(amount, nullptr), 0, wxEXPAND | wxBOTTOM, 5);
        break;
    // This is the one layout with the page picture and the inline tips, and so the one that sets
    // the three tip pointers.
    default:
        top->Add(title, 0, wxALL, 5);
        top->Add(NewPicture("wizard_bitmaps/wiz_quality.xpm"), 0, wxALIGN_RIGHT | wxALL, 5);
        top->Add(fineTune, 0, wxALL, 5);
        m_TipText1 = NewTipText(wxID_STATIC);
        top->Add(TipRow(m_TipText1), 0, wxEXPAND | wxBOTTOM, 5);
        top->Add(matching, 0, upper, 5);
        top->Add(correction, 0, upper, 5);
        m_TipText2 = NewTipText(wxID_STATIC);
        top->Add(IndentedRow(brightness, m_TipText2), 0, wxEXPAND | wxBOTTOM, 5);
        top->Add(sharpen, 0, upper, 5);
        m_TipText3 = NewTipText(wxID_STATIC);
        top->Add(IndentedRow(amount, m_TipText3), 0, wxEXPAND | wxBOTTOM, 5);
        break;
    }
    ocWiz::CreateControls();
}

// ---- data ----

bool ocWizQuality::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocWizQuality::TransferDataToWindow(bool all)
{
    // Must precede the base call, which lets the validators show the step. It overwrites
    // m_BrightnessStep, so a newly clicked step has to be fetched with TransferDataFromWindow
    // beforehand or it is lost.
    m_BrightnessStep = ocBlendingProperties::StepOfBrightness(m_Brightness);
    for (int id = FirstBrightnessId; id <= LastBrightnessId; ++id)
        if (wxWindow* button = FindWindow(id))
            button->Enable(m_AutoCorrection);
    if (m_AmountCombo)
        m_AmountCombo->Enable(m_Sharpen);
    return ocWiz::TransferDataToWindow(all);
}

bool ocWizQuality::TransferDataFromWindow()
{
    // Calls the wxWidgets base directly, bypassing ocWiz. On failure m_Brightness keeps its old
    // value, though validators that ran before the failing one may already have changed their
    // members.
    if (!wxWindowBase::TransferDataFromWindow())
        return false;
    // From here on m_Brightness is the value belonging to a step, even if the profile held
    // something in between.
    m_Brightness = ocBlendingProperties::BrightnessOfStep(m_BrightnessStep);
    return true;
}

bool ocWizQuality::IsPageComplete()
{
    // Two images are the minimum: one gives false, two give true.
    return GetImageCount() > 1;
}

// Returns the next page's id, or -1 if validation, transfer or the base class refuses. Invalid
// input leaves the profile untouched, but a refusal by the base class comes after the values were
// written.
int ocWizQuality::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    WriteProfileBool("auto exposure", m_AutoExposure);
    WriteProfileBool("auto correction", m_AutoCorrection);
    WriteProfileFloat("brightness", m_Brightness);
    WriteProfileBool("auto fine tune", m_AutoFineTune);
    WriteProfileBool("auto improve quality", m_AutoImproveQuality);
    WriteProfileBool("sharpen", m_Sharpen);
    WriteProfileInt("sharpen amount", m_SharpenAmount);
    if (ocWiz::OnWizardNext() == -1)
        return -1;
    return DocumentMethod() ? StitchPage : KindPage;
}

int ocWizQuality::OnWizardBack()
{
    // The base result is ignored, so going back cannot be refused here. This override saves
    // nothing to the profile.
    ocWiz::OnWizardBack();
    return DocumentMethod() ? MethodPage : CameraPage;
}

// Copies the members, not the controls, so it relies on the handlers or OnWizardNext having
// transferred the latest edits.
void ocWizQuality::StoreWizardSettings(ocWizSettings& r)
{
    r.m_QualitySet = true;
    r.m_AutoExposure = m_AutoExposure;
    r.m_AutoCorrection = m_AutoCorrection;
    r.m_Brightness = m_Brightness;
    r.m_AutoFineTune = m_AutoFineTune;
    // No control on this page edits this value; it passes from the profile to the settings and
    // back unchanged.
    r.m_AutoImproveQuality = m_AutoImproveQuality;
    r.m_Sharpen = m_Sharpen;
    r.m_SharpenAmount = m_SharpenAmount;
}

// The order is fine tuning, exposure, sharpening, the same as in InlineTips; change both together.
wxArrayString ocWizQuality::TipTexts()
{
    const wxString texts[] = {FineTuneTip(), ExposureTip(), SharpenTip()};
    return wxArrayString(WXSIZEOF(texts), texts);
}

// The entries are null unless the default layout was built, so callers must expect null pointers.
std::vector<wxWindow*> ocWizQuality::InlineTips()
{
    return {m_TipText1, m_TipText2, m_TipText3};
}

wxBitmap ocWizQuality::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

// ---- handlers ----

void ocWizQuality::OnAutofinetune(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocWizQuality::OnAutoexposure(wxCommandEvent&)
{
    // Fetching comes first: pushing first would reset the clicked box to the old member value. The
    // push then enables or disables the brightness buttons to suit m_AutoCorrection.
    TransferDataFromWindow();
    TransferDataToWindow();
}

void ocWizQuality::OnDarkerLighter(wxCommandEvent&)
{
    TransferDataFromWindow();
}

void ocWizQuality::OnDarkerLighterUpdate(wxUpdateUIEvent& event)
{
    // Uses the same flag as TransferDataToWindow, so idle-time updates and explicit transfers
    // agree on the buttons' state.
    event.Enable(m_AutoCorrection);
}

void ocWizQuality::OnSharpen(wxCommandEvent&)
{
    // Same order as in OnAutoexposure, here so that the amount box follows the new m_Sharpen.
    TransferDataFromWindow();
    TransferDataToWindow(true);
}

void ocWizQuality::OnSharpenAmount(wxCommandEvent&)
{
    // Runs on each text change, when a number may be half typed, so the result is ignored;
    // OnWizardNext validates again before saving.
    TransferDataFromWindow();
}

void ocWizQuality::OnSharpenAmountUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Sharpen);
}
