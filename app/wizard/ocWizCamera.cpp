/*
 * Runs the wizard page on which the user describes the camera and lens behind the source images.
 * The constructor loads the last answers from the settings section, CreateControls builds fields
 * bound to those members by validators, and the handlers read the fields into the members, adjust
 * the values that depend on them and write them back. The chosen format drives the rest: which
 * rows are shown, the film size, and the make and model lists. Next saves the answers to the
 * settings section, while StoreWizardSettings copies them to the document's record and drops pair
 * solutions when the lens geometry has changed.
 */
#include "wizard/ocWizCamera.h"

#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocDialogLayout.h"
#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"
#include "wizard/ocWizMethod.h"

#include "dialogs/ocNumberValidator.h"
#include "document/ocSettingRanges.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(ocWizCamera, ocWiz);

namespace
{
typedef ocCameraProperties CP;
// FocalContent finds the units label by this id, so it must stay unique among the page's children.
const int UnitsId = 12346;
// The plain labels use this same id, so the control has to be reached through m_CorrectionTipText
// and not through FindWindow.
const int CorrectionTipId = wxID_STATIC;

// The inline tip and the quick tip both take their text from here, so their wording stays the
// same.
wxString BarrelAndFalloffText()
{
    return _("Barrel distortion and brightness falloff are caused by imperfections in your camera's optics.  "
             "Correcting them may produce an improvement in image quality.  These options increase stitching time.");
}

// CP::EnableControlsForCameraFormat takes Choice values, while the page's checkboxes are bound to
// plain bools.
Choice AsChoice(bool value)
{
    return value ? ChoiceYes : ChoiceNo;
}
}  // namespace

// Number fields have a handler only for Enter. A number typed without Enter reaches its member
// when another handler transfers the whole page, or at Next.
wxBEGIN_EVENT_TABLE(ocWizCamera, ocWiz)
    EVT_UPDATE_UI(ocWiz::CameraPage, ocWiz::OnWizUpdate)
    EVT_COMBOBOX(CP::ID_CAMERA_TYPE, ocWizCamera::OnCameraSelected)
    EVT_TEXT_ENTER(CP::ID_FILM_WIDTH, ocWizCamera::OnFilmwidthEnter)
    EVT_TEXT_ENTER(CP::ID_FILM_HEIGHT, ocWizCamera::OnFilmheightEnter)
    EVT_COMBOBOX(CP::ID_MAKE, ocWizCamera::OnManufacturerSelected)
    EVT_COMBOBOX(CP::ID_MODEL, ocWizCamera::OnModelSelected)
    EVT_TEXT_ENTER(CP::ID_MULTIPLIER, ocWizCamera::OnMultiplierEnter)
    EVT_TEXT_ENTER(CP::ID_HFOV, ocWizCamera::OnHfovEnter)
    EVT_CHECKBOX(CP::ID_DOCUMENT_STITCHING, ocWizCamera::OnRefresh)
    EVT_CHECKBOX(CP::ID_AUTO_FOCAL_LENGTH, ocWizCamera::OnFocallength)
    EVT_TEXT_ENTER(CP::ID_FOCAL_LENGTH, ocWizCamera::OnFocallengthEnter)
    EVT_RADIOBUTTON(CP::ID_CONFIDENCE_GUESSED, ocWizCamera::OnFocallength)
    EVT_RADIOBUTTON(CP::ID_CONFIDENCE_PRETTY_SURE, ocWizCamera::OnFocallength)
    EVT_RADIOBUTTON(CP::ID_CONFIDENCE_CERTAIN, ocWizCamera::OnFocallength)
    EVT_CHECKBOX(CP::ID_CONVERTER, ocWizCamera::OnRefresh)
    EVT_TEXT_ENTER(CP::ID_CONVERTER_FACTOR, ocWizCamera::OnFocallengthConversionEnter)
    EVT_CHECKBOX(CP::ID_AUTO_BARREL, ocWizCamera::OnRefresh)
    EVT_CHECKBOX(CP::ID_AUTO_FALLOFF, ocWizCamera::OnRefresh)
wxEND_EVENT_TABLE()

ocWizCamera::ocWizCamera(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_FormatCombo(nullptr),
      m_FilmRow(nullptr),
      m_FilmWidthText(nullptr),
      m_FilmHeightText(nullptr),
      m_MakeModelRow(nullptr),
      m_MakeCombo(nullptr),
      m_ModelCombo(nullptr),
      m_MultiplierRow(nullptr),
      m_MultiplierText(nullptr),
      m_HfovRow(nullptr),
      m_HfovText(nullptr),
      m_FocalGroup(nullptr),
      m_FocalText(nullptr),
      m_ConverterGroup(nullptr),
      m_FactorText(nullptr),
      m_CorrectionGroup(nullptr),
      m_CorrectionTipText(nullptr)
{
    // The saved numbers are brought into their ranges before anything uses them, so an odd setting
    // cannot reach the fields or the multiplier division below unchecked.
    m_FocalLength = GetProfileDecimal("focal length", 40, ocSettingRange::kFocalLength);
    m_Converter = GetProfileBool("focal length converter", false);
    m_ConverterFactor = GetProfileDecimal("focal length factor", 1, ocSettingRange::kFocalLengthFactor);
    m_Confidence = ocSettingRange::kConfidence.Clamp(GetProfileInt("focal length confidence", ConfidenceDetect));
    // This flag overrides the stored confidence. OnWizardNext writes false just when the
    // confidence is ConfidenceCertain, so the two settings agree unless one of them was changed
    // elsewhere.
    if (!GetProfileBool("refine focal length", true))
        m_Confidence = ConfidenceCertain;
    m_AutoFocal = m_Confidence == ConfidenceDetect;
    // Remembers which radio button to return to when detection is switched off. With detection on
    // there is no earlier choice to restore, so it starts as a guess.
    m_ManualConfidence = m_Confidence == ConfidenceDetect ? ConfidenceGuess : m_Confidence;
    m_AutoBarrel = GetProfileBool("auto barrel correction", false);
    m_AutoFalloff = GetProfileBool("auto falloff correction", false);
    m_FilmWidth = GetProfileDecimal("width", 36, ocSettingRange::kFilmSize);
    m_FilmHeight = GetProfileDecimal("height", 24, ocSettingRange::kFilmSize);
    m_Hfov = GetProfileDecimal("hfov", 0, ocSettingRange::kFieldOfView);
    // A field of view of 0, which is also the default, stands for document stitching. The field
    // itself accepts nothing below 1, so 0 cannot be typed there.
    m_DocumentStitching = m_Hfov <= 0;
    // The setting holds the untranslated name, so it still matches after a change of language. The
    // label is its translation, which is what the combo box shows and its validator compares.
    m_FormatName = GetProfileString("camera format", CP::Format[0].m_Name);
    m_FormatLabel = wxGetTranslation(m_FormatName);
    m_FormatIndex = CP::CameraFormatForEnglish(m_FormatName);
    // Derived from the format, not read back from the "film plane" setting that OnWizardNext
    // writes: 1 for a swing lens, 0 for the other kinds.
    m_FilmPlane = FormatKind() == CameraTypeSwingLens ? 1 : 0;
    // The make has to be corrected first, because the model is looked up under the corrected make.
    m_Make = CP::FixManufacturerName(GetProfileString("camera manufacturer", wxString()));
    m_Model = CP::FixModelName(m_Make, GetProfileString("camera model", wxString()));
    // Relates the longer film side to the 36 mm of a 35mm frame: 36 x 24 gives 1, 24 x 16 gives
    // 1.5. The longer side must be above 0.
    m_Multiplier = 36.0 / std::max(m_FilmWidth, m_FilmHeight);
    // Comes last because the controls it makes have validators pointing at the members set above.
    // It is called here and not in the base constructor, where a virtual call could not reach this
    // page's CreateControls.
    Create(wizard, CameraPage);
}

// A negative result means that no known format is chosen; IsPageComplete then keeps the page
// incomplete.
int ocWizCamera::FormatKind() const
{
    return CP::TypeOfFormat(m_FormatIndex);
}

// ---- controls ----

void ocWizCamera::MakeControls()
{
    // Creates the input controls without placing them; the row builders below and CreateControls
    // put them into sizers. The order of creation is also the keyboard's tab order, whatever the
    // layout.
    m_FormatCombo = new wxComboBox(this, CP::ID_CAMERA_TYPE, wxString(), wxDefaultPosition, wxSize(250, -1), 0,
                                   nullptr, wxCB_READONLY, wxGenericValidator(&m_FormatLabel));
    m_FilmWidthText = ocDialogLayout::CreateNumberField(
        this, CP::ID_FILM_WIDTH, ocNumberValidator(&m_FilmWidth, 5, ocSettingRange::kFilmSize.low, ocSettingRange::kFilmSize.high, "%.4g", nullptr));
    m_FilmHeightText = ocDialogLayout::CreateNumberField(
        this, CP::ID_FILM_HEIGHT, ocNumberValidator(&m_FilmHeight, 5, ocSettingRange::kFilmSize.low, ocSettingRange::kFilmSize.high, "%.4g", nullptr));
    m_MakeCombo = new wxComboBox(this, CP::ID_MAKE, wxString(), wxDefaultPosition, wxSize(100, -1), 0, nullptr,
                                 wxCB_READONLY, wxGenericValidator(&m_Make));
    m_ModelCombo = new wxComboBox(this, CP::ID_MODEL, wxString(), wxDefaultPosition, wxSize(100, -1), 0, nullptr,
                                  wxCB_READONLY, wxGenericValidator(&m_Model));
    m_MultiplierText = ocDialogLayout::CreateNumberField(
        this, CP::ID_MULTIPLIER, ocNumberValidator(&m_Multiplier, 5, ocSettingRange::kFocalLengthFactor.low, ocSettingRange::kFocalLengthFactor.high, "%.4g", nullptr));
    // The lower limit is 1 and not the range's own low end, because 0 is reserved for document
    // stitching.
    m_HfovText = ocDialogLayout::CreateNumberField(this, CP::ID_HFOV,
                                                   ocNumberValidator(&m_Hfov, 37, 1.0, ocSettingRange::kFieldOfView.high, "%.4g", nullptr));
    new wxCheckBox(this, CP::ID_DOCUMENT_STITCHING, _("Document stitching"), wxDefaultPosition, wxDefaultSize, 0,
                   wxGenericValidator(&m_DocumentStitching));
    new wxCheckBox(this, CP::ID_AUTO_FOCAL_LENGTH, _("Automatically detect focal length (recommended)"),
                   wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_AutoFocal));
    m_FocalText = ocDialogLayout::CreateNumberField(
        this, CP::ID_FOCAL_LENGTH, ocNumberValidator(&m_FocalLength, 5, ocSettingRange::kFocalLength.low, ocSettingRange::kFocalLength.high, "%.4g", nullptr));
    wxStaticText* units = new wxStaticText(this, UnitsId, _("mm"));
    // The label has a validator so that a transfer to the window also refreshes the unit text,
    // which CP::GetCameraInfo may change with the camera.
    units->SetValidator(wxGenericValidator(&m_FocalUnits));
    // wxRB_GROUP starts the group, and the two buttons created right after it join it. Another
    // radio button created in between would become part of the same choice.
    wxRadioButton* guessed = new wxRadioButton(this, CP::ID_CONFIDENCE_GUESSED,
                                               _("I guessed the focal length (+/-50%)"), wxDefaultPosition,
                                               wxDefaultSize, wxRB_GROUP);
    new wxRadioButton(this, CP::ID_CONFIDENCE_PRETTY_SURE, _("I am pretty sure of the focal length (+/-10%)"));
    new wxRadioButton(this, CP::ID_CONFIDENCE_CERTAIN, _("I am certain of the focal length"));
    // The group has a single validator, on its first button, bound to m_Confidence.
    // ConfidenceDetect has no button of its own; it comes from the automatic detection checkbox.
    guessed->SetValidator(ocRadioValidator(&m_Confidence, ConfidenceGuess, true));
    new wxCheckBox(this, CP::ID_CONVERTER, _("Wide angle or tele converter (accessory lens):"), wxDefaultPosition,
                   wxDefaultSize, 0, wxGenericValidator(&m_Converter));
    m_FactorText = ocDialogLayout::CreateNumberField(
        this, CP::ID_CONVERTER_FACTOR, ocNumberValidator(&m_ConverterFactor, 21, ocSettingRange::kFocalLengthFactor.low, ocSettingRange::kFocalLengthFactor.high, "%.3g", nullptr));
    new wxCheckBox(this, CP::ID_AUTO_BARREL, ocDialogLayout::ContextLabel("option~Correct barrel distortion"),
                   wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_AutoBarrel));
    new wxCheckBox(this, CP::ID_AUTO_FALLOFF, ocDialogLayout::ContextLabel("option~Correct brightness falloff"),
                   wxDefaultPosition, wxDefaultSize, 0, wxGenericValidator(&m_AutoFalloff));
}

// Places the film fields and remembers the sizer in m_FilmRow, through which the whole row, labels
// included, is shown or hidden. The other row builders work the same way with their own members.
wxSizer* ocWizCamera::FilmRow()
{
    // Docked at a side, the fields keep their own width; in the other layouts they share the width
    // of the row.
    const int stretch = m_Layout == WizardLayoutVertical ? 0 : 1;
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, wxID_STATIC, _("Film dimensions")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    block->Add(row, 0, wxEXPAND);
    row->Add(m_FilmWidthText, stretch, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel("wh~X")), 0,
             wxALIGN_CENTER_VERTICAL | wxBOTTOM, 5);
    row->Add(m_FilmHeightText, stretch, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("mm")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, 5);
    m_FilmRow = block;
    return block;
}

wxSizer* ocWizCamera::MakeModelRow(bool spacer)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    // Both columns get proportion 1, so the make and model lists stay equally wide whatever their
    // entries are.
    auto column = [this, row](const wxString& label, wxComboBox* list) {
        wxBoxSizer* c = new wxBoxSizer(wxVERTICAL);
        c->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxLEFT | wxRIGHT | wxTOP, 5);
        c->Add(list, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        row->Add(c, 1);
    };
    column(_("Make"), m_MakeCombo);
    // The wider layouts leave a gap between the columns; the narrow side layout does without it to
    // save width.
    if (spacer)
        row->Add(5, 5);
    column(_("Model"), m_ModelCombo);
    m_MakeModelRow = row;
    return row;
}

wxSizer* ocWizCamera::MultiplierRow()
{
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, wxID_STATIC, _("Focal length multiplier")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    block->Add(row);
    row->Add(m_MultiplierText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel("fl~X")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_MultiplierRow = block;
    return block;
}

wxSizer* ocWizCamera::HfovRow()
{
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, wxID_STATIC, _("Horizontal field of view (degrees)")), 0,
               wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    block->Add(row);
    row->Add(m_HfovText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The checkbox sits in this row so that it is shown and hidden together with the field of view
    // it replaces.
    row->Add(FindWindow(CP::ID_DOCUMENT_STITCHING), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_HfovRow = block;
    return block;
}

// Most controls are fetched by id, so MakeControls must have run first. The caller decides whether
// the returned sizer becomes m_FocalGroup itself or part of a larger group.
wxSizer* ocWizCamera::FocalContent()
{
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(FindWindow(CP::ID_AUTO_FOCAL_LENGTH), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* indent = new wxBoxSizer(wxHORIZONTAL);
    content->Add(indent);
    // The spacer indents the focal length and the confidence buttons, which shows that they belong
    // to the checkbox above them.
    indent->Add(5, 5);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    indent->Add(column);
    column->Add(new wxStaticText(this, wxID_STATIC, _("Focal length")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* field = new wxBoxSizer(wxHORIZONTAL);
    column->Add(field);
    field->Add(m_FocalText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    field->Add(FindWindow(UnitsId), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    column->Add(FindWindow(CP::ID_CONFIDENCE_GUESSED), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(FindWindow(CP::ID_CONFIDENCE_PRETTY_SURE), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(FindWindow(CP::ID_CONFIDENCE_CERTAIN), 0, wxALL, 5);
    return content;
}

// `indents` counts 5-unit spacers before the factor field: 2 in the side layout gives 10, 1 in the
// others gives 5. Like FocalContent, it needs the controls from MakeControls.
wxSizer* ocWizCamera::ConverterContent(int indents)
{
    wxBoxSizer* content = new wxBoxSizer(wxVERTICAL);
    content->Add(FindWindow(CP::ID_CONVERTER), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    content->Add(row);
    for (int i = 0; i < indents; ++i)
        row->Add(5, 5);
    row->Add(m_FactorText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel("fl~X")), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return content;
}

// Rebuilds the whole page for m_Layout and can run more than once. The control pointers are
// cleared before the children are destroyed, so code that tests them for null does not touch a
// dead window. The values survive a rebuild because they live in the members, not in the controls.
void ocWizCamera::CreateControls()
{
    m_FormatCombo = m_MakeCombo = m_ModelCombo = nullptr;
    m_FilmRow = m_MakeModelRow = m_MultiplierRow = m_HfovRow = nullptr;
    m_FocalGroup = m_ConverterGroup = m_CorrectionGroup = nullptr;
    m_FilmWidthText = m_FilmHeightText = m_MultiplierText = m_HfovText = m_FocalText = m_FactorText = nullptr;
    m_CorrectionTipText = nullptr;
    DestroyChildren();
    MakeControls();
    wxWindow* barrel = FindWindow(CP::ID_AUTO_BARREL);
    wxWindow* falloff = FindWindow(CP::ID_AUTO_FALLOFF);

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    // The flag deletes the previous sizer tree. Its windows are already gone by then, so the new
    // tree starts with only the controls just made.
    SetSizer(top, true);
    wxWindow* title = MakeTitle(_("Describe your camera"));
    wxStaticText* typeLabel = new wxStaticText(this, wxID_STATIC, _("Camera type"));

    // Every layout has to place all controls from MakeControls. One left out of the sizers would
    // stay at its default position and lie over the others.
    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        top->Add(title, 0, wxALL, 5);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        wxBoxSizer* format = new wxBoxSizer(wxVERTICAL);
        row->Add(format, 1);
        format->Add(typeLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        format->Add(m_FormatCombo, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        wxBoxSizer* rows = new wxBoxSizer(wxVERTICAL);
        row->Add(rows, 1);
        rows->Add(FilmRow(), 0, wxEXPAND);
        rows->Add(MakeModelRow(true), 0, wxEXPAND);
        rows->Add(MultiplierRow());
        rows->Add(HfovRow());
        top->Add(5, 5);
        wxBoxSizer* focal = new wxBoxSizer(wxHORIZONTAL);
        // In this wide layout the converter and the correction checkboxes share the focal length's
        // block, so this one group covers all three. m_ConverterGroup and m_CorrectionGroup stay
        // null and are passed on as null.
        m_FocalGroup = focal;
        top->Add(focal, 0, wxEXPAND);
        focal->Add(FocalContent(), 1, wxBOTTOM, 5);
        wxBoxSizer* lens = new wxBoxSizer(wxVERTICAL);
        focal->Add(lens, 1, wxBOTTOM, 5);
        lens->Add(ConverterContent(1));
        lens->Add(5, 5);
        lens->Add(barrel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        lens->Add(falloff, 0, wxALL, 5);
        break;
    }
    // Docked at a side, everything goes into one column, and the focal length, converter and
    // corrections become three groups that can be handled separately.
    case WizardLayoutVertical:
    {
        top->Add(title, 0, wxALL, 5);
        top->Add(typeLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        top->Add(m_FormatCombo, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        top->Add(HfovRow());
        top->Add(MultiplierRow());
        top->Add(MakeModelRow(false), 0, wxEXPAND);
        top->Add(FilmRow());
        top->Add(5, 5);
        m_FocalGroup = FocalContent();
        top->Add(m_FocalGroup, 0, wxBOTTOM, 5);
        m_ConverterGroup = ConverterContent(2);
        top->Add(m_ConverterGroup, 0, wxBOTTOM, 5);
        wxBoxSizer* corrections = new wxBoxSizer(wxVERTICAL);
        m_CorrectionGroup = corrections;
        top->Add(corrections);
        corrections->Add(barrel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        corrections->Add(falloff, 0, wxALL, 5);
        break;
    }
    // The floating layout, and also the fallback for an unexpected value. It alone has room for
    // the page picture and the inline tips.
    default:
    {
        top->Add(title, 0, wxALL, 5);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
        row->Add(left);
        left->Add(typeLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        left->Add(m_FormatCombo, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        left->Add(FilmRow(), 0, wxEXPAND);
        left->Add(MakeModelRow(true), 0, wxEXPAND);
        left->Add(MultiplierRow());
        left->Add(HfovRow());
        left->Add(5, 5);
        m_FocalGroup = FocalContent();
        left->Add(m_FocalGroup, 0, wxBOTTOM, 5);
        m_ConverterGroup = ConverterContent(1);
        left->Add(m_ConverterGroup, 0, wxBOTTOM, 5);
        wxBoxSizer* corrections = new wxBoxSizer(wxVERTICAL);
        row->Add(corrections);
        corrections->Add(barrel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
        corrections->Add(falloff, 0, wxALL, 5);
        row->Add(5, 5);
        wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
        row->Add(right, 1);
        right->Add(NewPicture("wizard_bitmaps/wiz_camera.xpm"), 0, wxALIGN_RIGHT | wxALL, 5);
        right->Add(5, 5);
        wxBoxSizer* tipRow = new wxBoxSizer(wxHORIZONTAL);
        right->Add(tipRow, 0, wxEXPAND);
        tipRow->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
        tipRow->Add(NewTipText(CP::ID_RECOMMENDATION), 1, wxALL, 5);
        wxBoxSizer* lowerTip = new wxBoxSizer(wxHORIZONTAL);
        // Here the group is the tip row about the corrections, not the two checkboxes as in the
        // side layout; those sit in the column beside the focal length.
        m_CorrectionGroup = lowerTip;
        top->Add(lowerTip, 0, wxEXPAND);
        lowerTip->Add(5, 5);
        lowerTip->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxALL, 5);
        m_CorrectionTipText = NewTipText(CorrectionTipId);
        lowerTip->Add(m_CorrectionTipText, 1, wxALL, 5);
        break;
    }
    }
    // These rows start hidden, and EnableControlsForCameraFormat decides later which of them the
    // format needs. A new layout must build all three, since the loop uses the pointers without a
    // test.
    for (wxSizer* row : {m_FilmRow, m_MultiplierRow, m_HfovRow})
        row->ShowItems(false);
    pTiming->Start(27);
    CP::LoadCameraFormats(m_FormatCombo);
    pTiming->Stop(27);
    pTiming->Start(28);
    pTiming->Stop(28);
    pTiming->Start(29);
    pTiming->Stop(29);
    ocWiz::CreateControls();
}

// Hands the page's state to the shared routine that adapts the controls to the format. It passes
// the members and not the field contents, so a handler has to transfer from the window before
// calling it.
void ocWizCamera::EnableControlsForCameraFormat()
{
    CP::EnableControlsForCameraFormat(this, m_FormatIndex, m_DocumentStitching, m_FilmRow, m_MakeModelRow,
                                      m_MultiplierRow, m_HfovRow, AsChoice(m_AutoFocal), AsChoice(m_Converter),
                                      AsChoice(m_AutoBarrel), AsChoice(m_AutoFalloff), true, m_FocalGroup,
                                      m_ConverterGroup, m_CorrectionGroup);
}

// ---- data ----

void ocWizCamera::InitDialog()
{
    // The lists are filled before the base class transfers the values, because a read-only combo
    // box can only select an entry it already holds. The two nulls leave out the focal length
    // limits, which only OnModelSelected needs.
    CP::LoadDigitalCameraManufacturers(m_FormatIndex, m_MakeCombo, false);
    CP::LoadDigitalCameraModels(m_FormatIndex, m_Make, m_ModelCombo, false);
    CP::GetCameraInfo(m_FormatIndex, m_Make, m_Model, nullptr, nullptr, &m_FocalUnits, &m_FilmWidth, &m_FilmHeight);
    ocWiz::InitDialog();
}

// Brings the derived members and the controls in line after the main members were set directly.
// The label, index and detection flag are worked out afresh from the format name and the
// confidence.
void ocWizCamera::ShowValues()
{
    m_FormatLabel = m_FormatName.empty() ? wxString() : wxGetTranslation(m_FormatName);
    m_FormatIndex = CP::CameraFormatForEnglish(m_FormatName);
    m_AutoFocal = m_Confidence == ConfidenceDetect;
    // While detection is on, the last manual choice is left alone so that it can be restored
    // later.
    if (!m_AutoFocal)
        m_ManualConfidence = m_Confidence;
    for (wxComboBox* list : {m_MakeCombo, m_ModelCombo})
        if (list)
            list->Clear();
    // TransferDataToWindow fills the emptied lists for the new format and make.
    EnableControlsForCameraFormat();
    // True also overwrites number fields holding rejected text, because here the members are the
    // values to show, not what the user was typing.
    TransferDataToWindow(true);
}

// The handlers refresh the page through this form, so a number the user has not finished
// correcting is not wiped by an unrelated change.
bool ocWizCamera::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

// Keeps a blank first entry in the list just while the value is empty, since a read-only combo box
// could not show an empty value otherwise. Entries A and B with an empty value become blank, A, B;
// once A is the value, the blank is removed. A null combo is ignored.
void ocWizCamera::MatchEmptyEntry(wxComboBox* combo, const wxString& value)
{
    if (!combo)
        return;
    const bool firstEmpty = combo->GetCount() > 0 && combo->GetString(0).empty();
    if (value.empty() && !firstEmpty)
        combo->Insert(wxString(), 0);
    else if (!value.empty() && firstEmpty)
        combo->Delete(0);
}

bool ocWizCamera::TransferDataToWindow(bool all)
{
    // An empty list is the sign that it needs loading, which is why ShowValues clears both lists.
    // Loading must come before the blank entries are matched below, or they would be matched
    // against an empty list.
    if (m_MakeCombo && m_MakeCombo->GetCount() == 0)
        CP::LoadDigitalCameraManufacturers(m_FormatIndex, m_MakeCombo, false);
    if (m_ModelCombo && m_ModelCombo->GetCount() == 0)
        CP::LoadDigitalCameraModels(m_FormatIndex, m_Make, m_ModelCombo, false);
    MatchEmptyEntry(m_FormatCombo, m_FormatLabel);
    MatchEmptyEntry(m_MakeCombo, m_Make);
    MatchEmptyEntry(m_ModelCombo, m_Model);
    ocNumberValidator* multiplier =
        m_MultiplierText ? dynamic_cast<ocNumberValidator*>(m_MultiplierText->GetValidator()) : nullptr;
    // The multiplier follows the film size, so it is recomputed before every transfer to the
    // window. If its field holds text the validator rejects, the member is left as it was.
    if (multiplier && multiplier->ValidateMessage().empty())
        m_Multiplier = 36.0 / std::max(m_FilmWidth, m_FilmHeight);
    return ocWiz::TransferDataToWindow(all);
}

// Tells whether the answers are sufficient to go on. It reads the members only, so typed text
// counts once it has been transferred.
bool ocWizCamera::IsPageComplete()
{
    const int kind = FormatKind();
    if (kind < 0)
        return false;
    // Only these two kinds are tested for a film size; both sides have to be above 0.
    if ((kind == CameraTypeOtherFilm || kind == CameraTypeOtherDigitalSensor) && (m_FilmWidth <= 0 || m_FilmHeight <= 0))
        return false;
    // A swing lens needs no focal length here. For the other kinds the value must not be 0, even
    // while automatic detection is on.
    if (kind != CameraTypeSwingLens && m_FocalLength == 0)
        return false;
    // Stitching needs at least two source images.
    return GetImageCount() > 1;
}

// Makes the format valid for the chosen stitching method and then updates everything derived from
// it. The handlers for the format, make and model call it too, not just the opening of the page.
void ocWizCamera::DoSetActive()
{
    const int method = m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : 0;
    // A swing lens works only with automatic stitching. If the user has since picked another
    // method, the page falls back to the first format in the table.
    if (FormatKind() == CameraTypeSwingLens && method != StitchAutomatic)
    {
        m_FormatIndex = 0;
        m_FormatName = CP::Format[0].m_Name;
    }
    // Label, index and film plane are derived again because the fallback above may have replaced
    // the format.
    m_FormatLabel = wxGetTranslation(m_FormatName);
    m_FormatIndex = CP::CameraFormatForEnglish(m_FormatName);
    m_FilmPlane = FormatKind() == CameraTypeSwingLens ? 1 : 0;
    EnableControlsForCameraFormat();
    CP::GetCameraInfo(m_FormatIndex, m_Make, m_Model, nullptr, nullptr, &m_FocalUnits, &m_FilmWidth, &m_FilmHeight);
    ocWiz::DoSetActive();
}

void ocWizCamera::UpdateTips()
{
    EnableControlsForCameraFormat();
    // Only the floating layout makes this control; when docked the pointer is null.
    if (m_CorrectionTipText)
        SetWrappedTip(m_CorrectionTipText, BarrelAndFalloffText());
}

// Rebuilds m_Tips on each call and returns its address, so the list belongs to the page and its
// contents last until the next call. The first item is the tip's untranslated name and the rest
// are its paragraphs. Names that include the format let each format have a tip of its own.
ArrayOfTipItem* ocWizCamera::Tip()
{
    m_Tips.Clear();
    const wxString instructions = CP::InstructionsForCameraFormat(m_FormatIndex);
    if (FormatKind() == CameraTypeSwingLens)
    {
        m_Tips.Add(TipItem(wxS("Instructions for ") + m_FormatName, 0));
        m_Tips.Add(TipItem(instructions, 0));
    }
    else if (m_AutoFocal)
    {
        m_Tips.Add(TipItem(wxS("Recommend autodetect focal length"), 0));
        m_Tips.Add(TipItem(CP::Recommendation(), 0));
        m_Tips.Add(TipItem(BarrelAndFalloffText(), 0));
    }
    else
    {
        // The name differs from the "Instructions for" name used in OnCameraSelected, because this
        // list holds more paragraphs and counts as a separate tip.
        m_Tips.Add(TipItem(wxS("Long instructions for ") + m_FormatName, 0));
        m_Tips.Add(TipItem(instructions, 0));
        m_Tips.Add(TipItem(CP::Recommendation(), 0));
        m_Tips.Add(TipItem(BarrelAndFalloffText(), 0));
    }
    return &m_Tips;
}

// Success also means that the members now hold what the page shows, so a caller can use them
// straight away.
bool ocWizCamera::Validate()
{
    return ocWiz::Validate() && TransferDataFromWindow();
}

// Saves the answers as the defaults for the next run. The constructor reads the same keys, except
// "film plane", so a key renamed here must be renamed there.
int ocWizCamera::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    WriteProfileFloat("focal length", m_FocalLength);
    WriteProfileBool("focal length converter", m_Converter);
    // With the converter off, a factor of 1 is saved whatever the field says: 0.7 typed and then
    // switched off is stored as 1. The document's record keeps the typed factor together with the
    // switch.
    WriteProfileFloat("focal length factor", m_Converter ? m_ConverterFactor : 1.0);
    // The radio buttons may have left a manual value in m_Confidence, so the checkbox has the last
    // word. StoreWizardSettings does the same before it compares and stores.
    if (m_AutoFocal)
        m_Confidence = ConfidenceDetect;
    WriteProfileBool("refine focal length", m_Confidence != ConfidenceCertain);
    WriteProfileInt("focal length confidence", m_Confidence);
    WriteProfileBool("auto barrel correction", m_AutoBarrel);
    WriteProfileBool("auto falloff correction", m_AutoFalloff);
    WriteProfileFloat("width", m_FilmWidth);
    WriteProfileFloat("height", m_FilmHeight);
    WriteProfileFloat("hfov", StoredHfov());
    WriteProfileString("camera format", m_FormatName);
    WriteProfileString("camera manufacturer", m_Make);
    WriteProfileString("camera model", m_Model);
    WriteProfileInt("film plane", m_FilmPlane);
    return ocWiz::OnWizardNext();
}

void ocWizCamera::OnWizardCancel()
{
    ocWiz::OnWizardCancel();
}

// Compares the record with the page before overwriting it; the other way round, no change would
// ever be found. A record without camera data counts as changed. Falloff correction is left out of
// the comparison because it affects brightness, not where points lie.
void ocWizCamera::StoreWizardSettings(ocWizSettings& r)
{
    if (m_AutoFocal)
        m_Confidence = ConfidenceDetect;
    // A change of the lens geometry makes every pair solve its stitching points again.
    if (Document()->m_WizardPanorama &&
        (!r.m_CameraSet || r.m_CameraFormat != m_FormatName || r.m_CameraManufacturer != m_Make ||
         r.m_CameraModel != m_Model || r.m_FilmHeight != m_FilmHeight || r.m_FilmWidth != m_FilmWidth ||
         r.m_HFOV != StoredHfov() || r.m_FocalLength != m_FocalLength || r.m_FocalLengthConverter != m_Converter ||
         r.m_FocalLengthFactor != m_ConverterFactor || r.m_FocalLengthConfidence != m_Confidence ||
         r.m_AutoBarrelCorrection != m_AutoBarrel))
        ClearStitchingSolutions();
    r.m_CameraSet = true;
    r.m_CameraFormat = m_FormatName;
    r.m_CameraManufacturer = m_Make;
    r.m_CameraModel = m_Model;
    r.m_FilmHeight = m_FilmHeight;
    r.m_FilmWidth = m_FilmWidth;
    r.m_HFOV = StoredHfov();
    r.m_FocalLength = m_FocalLength;
    r.m_FocalLengthConverter = m_Converter;
    r.m_FocalLengthFactor = m_ConverterFactor;
    // The member is not of the enum type, hence the cast; the constructor clamps the value it
    // loads to the range for confidences.
    r.m_FocalLengthConfidence = static_cast<Confidence>(m_Confidence);
    r.m_AutoBarrelCorrection = m_AutoBarrel;
    r.m_AutoFalloffCorrection = m_AutoFalloff;
}

wxBitmap ocWizCamera::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

// ---- handlers ----

void ocWizCamera::SetFormat(int index)
{
    // Keeps index, name and film plane in step. The index is set first because FormatKind reads
    // it, and an index outside the table leaves the name empty. The label is not touched; that is
    // left to the caller.
    m_FormatIndex = index;
    m_FormatName = index >= 0 && index < CP::FormatCount ? CP::Format[index].m_Name : wxString();
    m_FilmPlane = FormatKind() == CameraTypeSwingLens ? 1 : 0;
}

// Writes just the two film fields through their own validators. Unlike the usual transfer to the
// window, it does not check first whether the text in them is rejected.
void ocWizCamera::ShowFilmSize()
{
    for (ocTextCtrl* field : {m_FilmWidthText, m_FilmHeightText})
        if (field && field->GetValidator())
            field->GetValidator()->TransferToWindow();
}

void ocWizCamera::OnCameraSelected(wxCommandEvent&)
{
    // Kept for two purposes: choosing the same entry again changes nothing, and cancelling the
    // question below can restore the old label.
    const wxString previous = m_FormatLabel;
    if (!TransferDataFromWindow() || m_FormatLabel == previous)
        return;
    const int chosen = CP::CameraFormatForLocalized(m_FormatLabel);
    ocWizMethod* method = m_Frame ? m_Frame->m_WizMethod : nullptr;
    // Swing lens formats work only with automatic stitching, so with any other method the user has
    // to agree to the switch first.
    if (CP::TypeOfFormat(chosen) == CameraTypeSwingLens && method && method->m_Method != StitchAutomatic)
    {
        const int answer = app->MessageBox(
            Cor_Message(_("Semi-automatic and manual stitching are not implemented for swing lens and rotational "
                          "cameras.\n\nSwitch to fully automatic stitching?")),
            wxOK | wxCANCEL, 0);
        if (answer == wxID_CANCEL)
        {
            // Only the label has changed so far; the index and name are set further down.
            // Restoring the label and showing it again therefore undoes the choice completely.
            m_FormatLabel = previous;
            TransferDataToWindow();
            return;
        }
        // The method has to change before DoSetActive runs below, which would otherwise replace
        // the swing lens with the first format.
        method->m_Method = StitchAutomatic;
    }
    SetFormat(chosen);
    EnableControlsForCameraFormat();
    if (chosen >= 0)
    {
        const CameraFormat& format = CP::Format[chosen];
        // A size fixed by the format wins. If the format has none, the present size stays, and 36
        // x 24 is used only when there is no usable size either. A format width of 0 thus keeps a
        // present width of 23.5.
        if (format.m_Width > 0)
            m_FilmWidth = format.m_Width;
        else if (m_FilmWidth <= 0)
            m_FilmWidth = 36;
        if (format.m_Height > 0)
            m_FilmHeight = format.m_Height;
        else if (m_FilmHeight <= 0)
            m_FilmHeight = 24;
    }
    ShowFilmSize();
    // The old make and model belong to the previous format's lists. They are cleared before the
    // lists are loaded again, and the final transfer then shows both as blank.
    m_Make.clear();
    m_Model.clear();
    CP::LoadDigitalCameraManufacturers(m_FormatIndex, m_MakeCombo, false);
    CP::LoadDigitalCameraModels(m_FormatIndex, m_Make, m_ModelCombo, false);
    DoSetActive();
    TransferDataToWindow();
    // Instructions matter when the user has to supply the lens data. With detection on they are
    // shown for swing lenses only.
    if (FormatKind() == CameraTypeSwingLens || !m_AutoFocal)
    {
        ArrayOfTipItem tip;
        tip.Add(TipItem(wxS("Instructions for ") + m_FormatName, 0));
        tip.Add(TipItem(CP::InstructionsForCameraFormat(m_FormatIndex), 0));
        PopupTip(&tip);
    }
}

// Answers the "not in list" entry of the make and model lists: it explains the alternatives, then
// switches the page to the 35mm-equivalent format with automatic detection, as the message
// announces.
void ocWizCamera::NotInList()
{
    const wxString text = Cor_String(
        _("If your camera is not in the list, first be sure you have chosen the correct camera type.  If your camera "
          "has interchangeable lenses, you should choose\n    \"%1\".\nOtherwise you should choose\n    \"%2\".\n\nIf "
          "you still cannot find your camera in the list, in most cases you will get excellent results by choosing "
          "\n    \"%3\"\nand selecting\n    \"%4\".\nThese options will be set automatically when you press \"OK\" on "
          "this message box.\n\nOr, if your camera has interchangeable lenses and you know the dimensions of its "
          "imaging sensor, choose\n    \"%5\".\nConsult your camera's owners manual for the sensor dimensions."),
        wxGetTranslation("Digital SLR"), wxGetTranslation("Digital camera"),
        wxGetTranslation("Other digital camera -- using 35mm equivalent"),
        wxGetTranslation("Automatically detect focal length (recommended)"),
        wxGetTranslation("Other digital camera -- using sensor dimensions"));
    ocTip tip(text, wxS("wizard quick tip/camera not in list"), this, CameraPage, wxOK, wxID_CANCEL);
    tip.ShowModal();
    // Takes the first format of this type. The table is searched by type so that its order can
    // change without affecting this choice.
    for (int format = 0; format < CP::FormatCount; ++format)
        if (CP::Format[format].m_Type == CameraTypeOtherDigital35mm)
        {
            SetFormat(format);
            break;
        }
    m_FormatLabel = wxGetTranslation(m_FormatName);
    m_AutoFocal = true;
    // The combo box must show the new format now, because OnCameraSelected reads the label back
    // from the window.
    TransferDataToWindow();
    // Emptying only the member makes the handler see a change when it reads the label from the
    // combo box. Without this, old and new label would be equal and it would return at once,
    // leaving the film size, make and model as they were.
    m_FormatLabel.clear();
    wxCommandEvent selected(wxEVT_COMBOBOX, CP::ID_CAMERA_TYPE);
    OnCameraSelected(selected);
}

void ocWizCamera::OnManufacturerSelected(wxCommandEvent&)
{
    const wxString previous = m_Make;
    if (!TransferDataFromWindow() || m_Make == previous)
        return;
    const int kind = FormatKind();
    // Only these two kinds continue to the model list and the "not in list" entry.
    if (kind != CameraTypeCompactDigital && kind != CameraTypeDigitalSLR)
        return;
    // The model belonged to the previous make, so it is dropped before the new list is loaded.
    m_Model.clear();
    if (m_Make == CP::NotInList())
    {
        NotInList();
        // NotInList has already refreshed the page by way of OnCameraSelected, which also clears
        // the make, so nothing is left to do here.
        return;
    }
    CP::LoadDigitalCameraModels(m_FormatIndex, m_Make, m_ModelCombo, false);
    DoSetActive();
    TransferDataToWindow();
}

void ocWizCamera::OnModelSelected(wxCommandEvent&)
{
    const wxString previous = m_Model;
    if (!TransferDataFromWindow() || m_Model == previous)
        return;
    const int kind = FormatKind();
    if (kind != CameraTypeCompactDigital && kind != CameraTypeDigitalSLR)
        return;
    if (m_Model == CP::NotInList())
    {
        NotInList();
        return;
    }
    // These limits apply if the lookup does not set narrower ones.
    int minimum = 1;
    int maximum = 1000;
    CP::GetCameraInfo(m_FormatIndex, m_Make, m_Model, &minimum, &maximum, &m_FocalUnits, &m_FilmWidth, &m_FilmHeight);
    // Moves the focal length into the limits of the chosen camera. With limits of 7 and 21, a
    // value of 40 becomes 21 and a value of 5 becomes 7.
    if (m_FocalLength < minimum)
        m_FocalLength = minimum;
    if (m_FocalLength > maximum)
        m_FocalLength = maximum;
    DoSetActive();
    TransferDataToWindow();
}

// Handles Enter in a number field. An untouched field is ignored, and if the transfer fails the
// field stays marked as modified, so the next Enter tries again.
void ocWizCamera::CommitField(ocTextCtrl* field)
{
    if (!field || !field->IsModified() || !TransferDataFromWindow())
        return;
    field->MarkClean();
    // Shows the accepted number in its standard format and updates what depends on it: entering 24
    // as the width beside a height of 16 turns the multiplier into 1.5.
    TransferDataToWindow();
}

void ocWizCamera::OnFilmwidthEnter(wxCommandEvent&)
{
    CommitField(m_FilmWidthText);
}

void ocWizCamera::OnFilmheightEnter(wxCommandEvent&)
{
    CommitField(m_FilmHeightText);
}

void ocWizCamera::OnHfovEnter(wxCommandEvent&)
{
    CommitField(m_HfovText);
}

void ocWizCamera::OnFocallengthEnter(wxCommandEvent&)
{
    CommitField(m_FocalText);
}

void ocWizCamera::OnFocallengthConversionEnter(wxCommandEvent&)
{
    CommitField(m_FactorText);
}

// Cannot use CommitField, because the transfer to the window recomputes the multiplier from the
// film size and would undo the entry. The film size is therefore derived from the multiplier
// first.
void ocWizCamera::OnMultiplierEnter(wxCommandEvent&)
{
    if (!m_MultiplierText || !m_MultiplierText->IsModified() || !TransferDataFromWindow())
        return;
    m_MultiplierText->MarkClean();
    ocNumberValidator* width =
        m_FilmWidthText ? dynamic_cast<ocNumberValidator*>(m_FilmWidthText->GetValidator()) : nullptr;
    // If the width field holds rejected text, the film size is left alone, and the transfer below
    // sets the multiplier back to match it.
    if (width && width->ValidateMessage().empty())
    {
        // Scales a 36 x 24 frame down by the multiplier: 1.6 gives 22.5 x 15, and the transfer's
        // 36 / 22.5 gives 1.6 again. The sides always come out as 3 to 2, whatever they were
        // before.
        m_FilmWidth = 36.0 / m_Multiplier;
        m_FilmHeight = 24.0 / m_Multiplier;
        ShowFilmSize();
    }
    TransferDataToWindow();
}

// Serves both the detection checkbox and the three confidence buttons, which is why it has to work
// out which manual confidence applies.
void ocWizCamera::OnFocallength(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    EnableControlsForCameraFormat();
    if (!m_AutoFocal)
    {
        // A real choice among the buttons is remembered. If the value still says detect, because
        // detection was just switched off, the remembered choice is restored; on a page that
        // opened with detection on, that is the guess.
        if (m_Confidence != ConfidenceDetect)
            m_ManualConfidence = m_Confidence;
        else
            m_Confidence = m_ManualConfidence;
    }
    TransferDataToWindow();
    // Tip builds its list from the values just transferred, so the text matches the new choice
    // between detection and manual entry.
    PopupTip(Tip());
}

// For checkboxes that only change which controls are usable: the members are read first, because
// EnableControlsForCameraFormat works from them. If the transfer fails, the page is left as it is.
void ocWizCamera::RefreshControls()
{
    if (!TransferDataFromWindow())
        return;
    EnableControlsForCameraFormat();
    TransferDataToWindow();
}

void ocWizCamera::OnRefresh(wxCommandEvent&)
{
    RefreshControls();
}
