// The "Camera properties" tool dialog: camera format, make and model, film or sensor size, focal
// length and how sure the user is of it, accessory lens, barrel and falloff correction, and for
// swing-lens cameras the field of view and projection.
#include "dialogs/ocCameraProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "services/Cor_Format.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/valgen.h>

#include <algorithm>

// Carries the camera settings between a panorama document or a stored profile, the dialog's
// members, and the controls whose validators point at those members. Loading fills the members,
// works out the ones that are not stored, and then refreshes the lists, visible groups and units
// before the values are shown. The event handlers first pull the controls into the members, then
// adjust the members that depend on the change and push the result back, so a member set before
// that pull can be overwritten by its control. The camera format exists as an English name for
// storage, a translated name for the list and an index into the format table, and the three must
// change together. Barrel and falloff are percentages in the members but fractions in the document
// and the profile.
wxIMPLEMENT_DYNAMIC_CLASS(ocCameraProperties, ocProfile);

// Enter in a number field goes to one shared handler, except for the multiplier, whose value has
// to be turned into a film size. The Automatic box for the focal length and the three confidence
// buttons share a handler because together they decide the single value m_Confidence.
wxBEGIN_EVENT_TABLE(ocCameraProperties, ocProfile)
    EVT_TIMER(ocCameraProperties::ID_TIP_TIMER, ocCameraProperties::ShowNewUnitsTip)
    EVT_COMBOBOX(ocCameraProperties::ID_CAMERA_TYPE, ocCameraProperties::OnCameraSelected)
    EVT_COMBOBOX(ocCameraProperties::ID_MAKE, ocCameraProperties::OnManufacturerSelected)
    EVT_COMBOBOX(ocCameraProperties::ID_MODEL, ocCameraProperties::OnModelSelected)
    EVT_TEXT_ENTER(ocCameraProperties::ID_FILM_WIDTH, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_FILM_HEIGHT, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_HFOV, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_FOCAL_LENGTH, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_CONVERTER_FACTOR, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_BARREL_AMOUNT, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_FALLOFF_AMOUNT, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_FALLOFF_SIZE, ocCameraProperties::OnFieldEnter)
    EVT_TEXT_ENTER(ocCameraProperties::ID_MULTIPLIER, ocCameraProperties::OnMultiplierEnter)
    EVT_CHECKBOX(ocCameraProperties::ID_DOCUMENT_STITCHING, ocCameraProperties::OnOptionChecked)
    EVT_CHECKBOX(ocCameraProperties::ID_CONVERTER, ocCameraProperties::OnOptionChecked)
    EVT_CHECKBOX(ocCameraProperties::ID_AUTO_BARREL, ocCameraProperties::OnOptionChecked)
    EVT_CHECKBOX(ocCameraProperties::ID_AUTO_FALLOFF, ocCameraProperties::OnOptionChecked)
    EVT_CHECKBOX(ocCameraProperties::ID_AUTO_FOCAL_LENGTH, ocCameraProperties::OnFocallength)
    EVT_RADIOBUTTON(ocCameraProperties::ID_CONFIDENCE_GUESSED, ocCameraProperties::OnFocallength)
    EVT_RADIOBUTTON(ocCameraProperties::ID_CONFIDENCE_PRETTY_SURE, ocCameraProperties::OnFocallength)
    EVT_RADIOBUTTON(ocCameraProperties::ID_CONFIDENCE_CERTAIN, ocCameraProperties::OnFocallength)
wxEND_EVENT_TABLE()

bool ocCameraProperties::s_NewUnitsTipArmed = false;

namespace
{
const char* const kCameraPropertiesTool = "Camera properties";
using namespace ocSettingRange;
// Both limits are enforced for the number fields below; some of them add a flag for how a blank is
// treated.
const long kBounds = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;
const int kInstructionWidth = 380;
// The widest the instructions may make the dialog: an 800 pixel screen less a window manager's frame.
const int kWidestHeading = 760;

ocTextCtrl* NumberField(wxWindow* parent, int id, const ocNumberValidator& validator)
{
    return ocDialogLayout::CreateNumberField(parent, id, validator);
}

wxStaticBoxSizer* GroupBox(wxWindow* parent, const wxString& label, int orientation = wxHORIZONTAL)
{
    return ocDialogLayout::CreateGroup(parent, label, orientation);
}

// Creates a read-only list bound to `value`, which must outlive the control, so callers pass the
// address of a member. For a read-only list the wx validator selects the entry equal to the value
// and leaves the selection as it was when there is none, so a value has to be in the list before
// it can show.
wxComboBox* List(wxWindow* parent, int id, wxString* value, int width)
{
    return new wxComboBox(parent, id, wxEmptyString, wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                          wxCB_READONLY, wxGenericValidator(value));
}

// Makes the first entry of a list empty exactly when its value is, so that an empty value shows.
void MatchEmptyEntry(wxComboBox* combo, const wxString& value)
{
    // The count is tested first because asking an empty list for entry 0 is an error in wx. With
    // an empty value the list {A, B} becomes {"", A, B}; once the value is A the blank entry goes
    // again. Repeated calls with the same value change nothing more.
    const bool emptyFirst = combo->GetCount() > 0 && combo->GetString(0).empty();
    if (value.empty() && !emptyFirst)
        combo->Insert(wxEmptyString, 0);
    else if (!value.empty() && emptyFirst)
        combo->Delete(0);
}
}  // namespace

// Needed by the wx dynamic class macro, which creates objects without arguments. The dialog gets
// no parent, profile name or document, and shows the defaults from Init.
ocCameraProperties::ocCameraProperties() : ocProfile(ID_DIALOG, kCameraPropertiesTool, wxString())
{
    Init();
    Create(nullptr, ID_DIALOG, kCameraPropertiesTool, wxDefaultPosition, wxDefaultSize, ocDialogLayout::ToolStyle);
}

ocCameraProperties::ocCameraProperties(ocPanoramaDoc* doc, ocImage* image, wxWindow* parent, wxString profile,
                                       const wxPoint& position)
    : ocProfile(ID_DIALOG, kCameraPropertiesTool, profile)
{
    // Must come before Create: CreateControls binds validators to these members and then stores
    // the group pointers that Init sets to null, so a later Init would lose them.
    Init();
    m_doc = doc;
    m_Image = image;
    Create(parent, ID_DIALOG, kCameraPropertiesTool, position, wxDefaultSize, ocDialogLayout::ToolStyle);
    // Loading waits until the controls exist. Without a document the defaults from Init stay.
    if (doc)
        LoadFromDocument(doc);
}

// Sets defaults that agree with one another: a 36 by 24 film gives the multiplier 36 / 36 = 1, a
// field of view of 0 goes with document stitching, and ConfidenceDetect goes with the automatic
// focal length. Changing one of a pair means changing the other.
void ocCameraProperties::Init()
{
    m_FormatIndex = -1;
    m_FilmHeight = 24;
    m_FilmWidth = 36;
    m_Multiplier = 1;
    m_FilmPlane = FilmPlaneFlat;
    m_HFOV = 0;
    m_DocumentStitching = true;
    m_AutoFocalLength = true;
    m_FocalLength = 0;
    m_Confidence = ConfidenceDetect;
    // The choice to fall back on when the user turns Automatic off before ever having picked a
    // confidence button.
    m_RememberedConfidence = ConfidenceGuess;
    m_Converter = false;
    m_ConverterFactor = 1;
    m_AutoBarrel = false;
    m_BarrelAmount = 0;
    m_AutoFalloff = false;
    m_FalloffAmount = 0;
    m_FalloffSize = 0;
    m_Projection = 0;
    m_Image = nullptr;
    m_FilmSizeGroup = m_MakeModelGroup = m_MultiplierGroup = m_HFOVGroup = nullptr;
    m_LensGroup1 = m_LensGroup2 = nullptr;
    // Makes timer events arrive at this dialog under the id that the event table maps to
    // ShowNewUnitsTip.
    m_timer.SetOwner(this, ID_TIP_TIMER);
}

// Builds the window, then measures it with the longest instruction text in place, so that choosing
// another format later does not need a taller or wider dialog.
bool ocCameraProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                const wxSize& size, long style)
{
    // Lets validation and data transfer reach controls nested inside child windows, which wx
    // otherwise leaves out.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    ocDialogLayout::BlockEvents(this);
    ocProfile::Create(parent, id, title, pos, size, style);
    CreateControls();
    ocDialogLayout::FitToSizer(this);

    // Room for the longest instruction of any format, so that no later choice needs more, in the
    // width the heading leaves them on a small screen beside the profile box.
    wxString longest;
    // Longest is judged by the number of characters, not by the rendered height, and in the
    // current language because the texts come from InstructionsForCameraFormat at this moment.
    for (int format = 0; format < FormatCount; ++format)
    {
        const wxString text = InstructionsForCameraFormat(format);
        if (text.length() > longest.length())
            longest = text;
    }
    wxStaticText* instructions = wxStaticCast(FindWindow(ID_INSTRUCTIONS), wxStaticText);
    // What the heading row needs apart from the instruction text: icon, borders and, when side by
    // side, the profile box. This relies on the heading being the first item of the top sizer in
    // CreateControls.
    const int besides = GetSizer()->GetItem(size_t(0))->CalcMin().x - instructions->GetMinSize().x;
    // If the row needs 560 pixels with a 380 pixel text, 180 are taken by the rest and min(380,
    // 760 - 180) keeps 380. If the rest takes 520, the text is narrowed to 240 and wraps onto more
    // lines.
    const int width = std::min(kInstructionWidth, kWidestHeading - besides);
    instructions->SetMinSize(wxSize(width, -1));
    instructions->SetSize(wxSize(width, -1));
    ocDialogLayout::SetWrappedLabel(instructions, longest);
    // Fitted again because the narrower width and the longest text have changed what the sizer
    // needs since the first fit.
    ocDialogLayout::FitToSizer(this);
    return true;
}

// Builds the rows from top to bottom and ties value controls to members through validators.
// Pointers to the groups that depend on the camera type are kept, since
// EnableControlsForCameraFormat works on them. The profile box is created early for its place in
// the layout but handed to the base class at the end.
void ocCameraProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    // The profile box beside the instructions, or under them where it is hidden.
    const bool profileMode = !m_profile.empty();
    wxBoxSizer* heading = new wxBoxSizer(profileMode ? wxVERTICAL : wxHORIZONTAL);
    top->Add(heading, 0, wxEXPAND);
    wxBoxSizer* instructions = new wxBoxSizer(wxHORIZONTAL);
    instructions->Add(new wxStaticBitmap(this, wxID_STATIC, ocTip::GetBitmapResource("icons/tip.xpm"),
                                         wxDefaultPosition, wxSize(36, 26)),
                      0, wxALIGN_TOP | wxALL, 5);
    // The label is a placeholder; Create replaces it with real instruction text once the available
    // width is known.
    instructions->Add(ocDialogLayout::CreateWrappedText(this, ID_INSTRUCTIONS, "$Tip", kInstructionWidth), 1,
                      wxEXPAND | wxALL, 5);
    wxComboBox* profileCombo = nullptr;
    wxStaticBoxSizer* profileBox = nullptr;
    if (profileMode)
    {
        heading->Add(instructions, 0, wxEXPAND);
        profileBox = ocDialogLayout::AddProfileBox(this, heading, &profileCombo);
    }
    else
    {
        profileBox = ocDialogLayout::AddProfileBox(this, heading, &profileCombo);
        heading->Add(instructions, 1, wxEXPAND);
    }

    // The camera type, and the groups the type decides on.
    wxBoxSizer* camera = new wxBoxSizer(wxHORIZONTAL);
    top->Add(camera, 0, wxEXPAND);
    wxStaticBoxSizer* type = GroupBox(this, _("Camera type"));
    wxComboBox* formats = List(this, ID_CAMERA_TYPE, &m_LocalizedFormat, 250);
    LoadCameraFormats(formats);
    type->Add(formats, 0, wxALL, 5);
    camera->Add(type, 0, wxALIGN_TOP | wxALL, 5);
    wxBoxSizer* details = new wxBoxSizer(wxVERTICAL);
    camera->Add(details, 1, wxEXPAND);

    wxStaticBoxSizer* film = GroupBox(this, _("Film dimensions"));
    film->Add(NumberField(this, ID_FILM_WIDTH, ocNumberValidator(&m_FilmWidth, kBounds, kFilmSize.low, kFilmSize.high, "%.4g", nullptr)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // wxTRANSLATE marks the string for the catalogue and returns it unchanged, so any lookup is
    // left to ContextLabel. The part before the tilde keeps this X apart from the focal length X
    // further down, which can then be translated differently.
    film->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel(wxTRANSLATE("wh~X"))), 0,
              wxALIGN_CENTER_VERTICAL);
    film->Add(NumberField(this, ID_FILM_HEIGHT, ocNumberValidator(&m_FilmHeight, kBounds, kFilmSize.low, kFilmSize.high, "%.4g", nullptr)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    film->Add(new wxStaticText(this, wxID_STATIC, _("mm")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    details->Add(film, 0, wxALL, 5);
    m_FilmSizeGroup = film;

    wxBoxSizer* makeModel = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* make = GroupBox(this, _("Make"));
    wxComboBox* makes = List(this, ID_MAKE, &m_Manufacturer, 180);
    // No format is chosen yet, hence -1. Later refills pass the real format index and false as the
    // last argument.
    LoadDigitalCameraManufacturers(-1, makes, true);
    make->Add(makes, 1, wxALL, 5);
    makeModel->Add(make, 0, wxALL, 5);
    wxStaticBoxSizer* model = GroupBox(this, _("Model"));
    wxComboBox* models = List(this, ID_MODEL, &m_Model, 220);
    LoadDigitalCameraModels(-1, wxString(), models, true);
    model->Add(models, 1, wxALL, 5);
    makeModel->Add(model, 0, wxALL, 5);
    details->Add(makeModel, 0);
    m_MakeModelGroup = makeModel;

    wxStaticBoxSizer* multiplier = GroupBox(this, _("Focal length multiplier"));
    // The multiplier is 36 divided by the longer film side, so the limits 0.1 and 10 correspond to
    // long sides of 360 mm and 3.6 mm.
    multiplier->Add(NumberField(this, ID_MULTIPLIER, ocNumberValidator(&m_Multiplier, kBounds, 0.1, 10.0, "%.4g", nullptr)),
                    0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    multiplier->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel(wxTRANSLATE("fl~X"))), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    details->Add(multiplier, 0, wxALL, 5);
    m_MultiplierGroup = multiplier;

    wxStaticBoxSizer* hfov = GroupBox(this, _("Horizontal field of view (degrees)"));
    // The lower limit is 1 although the member may be 0, which stands for document stitching
    // without a known field of view; the extra blank-zero flag is there for that case.
    hfov->Add(NumberField(this, ID_HFOV,
                          ocNumberValidator(&m_HFOV, kBounds | ocVALIDATE_BLANK_ZERO, 1.0, kFieldOfView.high, "%.4g", nullptr)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    hfov->Add(new wxCheckBox(this, ID_DOCUMENT_STITCHING, _("Document stitching"), wxDefaultPosition, wxDefaultSize,
                             0, wxGenericValidator(&m_DocumentStitching)),
              0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    details->Add(hfov, 0, wxALL, 5);
    m_HFOVGroup = hfov;

    // First lens block: the focal length and an accessory lens.
    wxBoxSizer* lens1 = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* focal = GroupBox(this, _("Focal length"), wxVERTICAL);
    focal->Add(new wxCheckBox(this, ID_AUTO_FOCAL_LENGTH, _("Automatic"), wxDefaultPosition, wxDefaultSize, 0,
                              wxGenericValidator(&m_AutoFocalLength)),
               0, wxALL, 5);
    wxBoxSizer* focalRow = new wxBoxSizer(wxHORIZONTAL);
    focalRow->Add(ocDialogLayout::CreateFieldLabel(this, _("Focal length")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    focalRow->Add(NumberField(this, ID_FOCAL_LENGTH, ocNumberValidator(&m_FocalLength, kBounds, kFocalLength.low, kFocalLength.high, "%.4g", nullptr)),
                  0, wxALIGN_CENTER_VERTICAL);
    // A fixed width without automatic resizing keeps the row steady when the label changes from
    // "mm" to the text a particular camera supplies.
    wxStaticText* units =
        new wxStaticText(this, wxID_STATIC, _("mm"), wxDefaultPosition, wxSize(160, -1), wxST_NO_AUTORESIZE);
    // The generic validator works both ways on a static text: a transfer from the window reads the
    // old label back into m_UnitsLabel. Handlers therefore set the member after that transfer, not
    // before.
    units->SetValidator(wxGenericValidator(&m_UnitsLabel));
    focalRow->Add(units, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    focal->Add(focalRow, 0, wxLEFT | wxRIGHT, 5);
    // wxRB_GROUP starts the group and the two buttons created next join it, so no other radio
    // button may be created between them. One validator on the first button serves the group,
    // starting at ConfidenceGuess. ConfidenceDetect has no button; the Automatic box stands for
    // it.
    focal->Add(new wxRadioButton(this, ID_CONFIDENCE_GUESSED, _("I guessed the focal length (+/-50%)"),
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                 ocRadioValidator(&m_Confidence, ConfidenceGuess, true)),
               0, wxLEFT | wxRIGHT | wxTOP, 5);
    focal->Add(new wxRadioButton(this, ID_CONFIDENCE_PRETTY_SURE, _("I am pretty sure of the focal length (+/-10%)")),
               0, wxLEFT | wxRIGHT, 5);
    focal->Add(new wxRadioButton(this, ID_CONFIDENCE_CERTAIN, _("I am certain of the focal length")), 0, wxALL, 5);
    lens1->Add(focal, 0, wxEXPAND | wxALL, 5);
    wxStaticBoxSizer* accessory = GroupBox(this, _("Accessory lens (in addition to standard lens)"));
    accessory->Add(new wxCheckBox(this, ID_CONVERTER, _("Wide angle or tele converter:"), wxDefaultPosition,
                                  wxDefaultSize, 0, wxGenericValidator(&m_Converter)),
                   0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    accessory->Add(NumberField(this, ID_CONVERTER_FACTOR,
                               ocNumberValidator(&m_ConverterFactor, kBounds | ocVALIDATE_BLANK_DISABLED, kFocalLengthFactor.low,
                                                 kFocalLengthFactor.high,
                                                 "%.3g", nullptr)),
                   0, wxALIGN_CENTER_VERTICAL);
    accessory->Add(new wxStaticText(this, wxID_STATIC, ocDialogLayout::ContextLabel(wxTRANSLATE("fl~X"))), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 5);
    lens1->Add(accessory, 0, wxALIGN_TOP | wxALL, 5);
    top->Add(lens1, 0, wxEXPAND);
    m_LensGroup1 = lens1;

    // Second lens block: barrel and falloff correction, and the projection.
    wxBoxSizer* lens2 = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* barrel =
        GroupBox(this, ocDialogLayout::ContextLabel(wxTRANSLATE("option~Correct barrel distortion")), wxVERTICAL);
    barrel->Add(new wxCheckBox(this, ID_AUTO_BARREL, _("Automatic"), wxDefaultPosition, wxDefaultSize, 0,
                               wxGenericValidator(&m_AutoBarrel)),
                0, wxALL, 5);
    wxFlexGridSizer* barrelRows = new wxFlexGridSizer(3, 5, 5);
    barrelRows->Add(ocDialogLayout::CreateFieldLabel(this, _("Amount")), 0, wxALIGN_CENTER_VERTICAL);
    barrelRows->Add(NumberField(this, ID_BARREL_AMOUNT,
                                ocNumberValidator(&m_BarrelAmount, kBounds, kBarrelAmount.low, kBarrelAmount.high, "%.4g", nullptr)));
    barrelRows->Add(new wxStaticText(this, wxID_STATIC, "%"), 0, wxALIGN_CENTER_VERTICAL);
    barrel->Add(barrelRows, 0, wxALL, 5);
    lens2->Add(barrel, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* falloff =
        GroupBox(this, ocDialogLayout::ContextLabel(wxTRANSLATE("option~Correct brightness falloff")), wxVERTICAL);
    falloff->Add(new wxCheckBox(this, ID_AUTO_FALLOFF, _("Automatic"), wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_AutoFalloff)),
                 0, wxALL, 5);
    wxFlexGridSizer* falloffRows = new wxFlexGridSizer(3, 5, 5);
    falloffRows->Add(ocDialogLayout::CreateFieldLabel(this, _("Amount")), 0, wxALIGN_CENTER_VERTICAL);
    falloffRows->Add(NumberField(this, ID_FALLOFF_AMOUNT,
                                 ocNumberValidator(&m_FalloffAmount, kBounds, kFalloff.low, kFalloff.high, "%.4g", nullptr)));
    falloffRows->Add(new wxStaticText(this, wxID_STATIC, "%"), 0, wxALIGN_CENTER_VERTICAL);
    falloffRows->Add(ocDialogLayout::CreateFieldLabel(this, _("Size")), 0, wxALIGN_CENTER_VERTICAL);
    falloffRows->Add(NumberField(this, ID_FALLOFF_SIZE,
                                 ocNumberValidator(&m_FalloffSize, kBounds, kFalloff.low, kFalloff.high, "%.4g", nullptr)));
    falloffRows->Add(new wxStaticText(this, wxID_STATIC, "%"), 0, wxALIGN_CENTER_VERTICAL);
    falloff->Add(falloffRows, 0, wxALL, 5);
    lens2->Add(falloff, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* projection = GroupBox(this, _("Projection"), wxVERTICAL);
    // A fresh wxRB_GROUP is needed here, or these buttons would belong with the confidence buttons
    // and choosing a projection would clear the confidence.
    projection->Add(new wxRadioButton(this, ID_SPHERICAL, _("Spherical projection"), wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP, ocRadioValidator(&m_Projection, 0, true)),
                    0, wxALL, 5);
    projection->Add(new wxRadioButton(this, ID_CYLINDRICAL, _("Cylindrical projection")), 0, wxALL, 5);
    lens2->Add(projection, 0, wxEXPAND | wxALL, 5);
    top->Add(lens2, 0, wxEXPAND);
    m_LensGroup2 = lens2;

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    // Hidden items take no room in a sizer, so the first fit counts the make and model but not
    // these three groups. The recursive flag is needed because the groups sit in nested sizers,
    // not directly in the top one.
    top->Hide(film, true);
    top->Hide(multiplier, true);
    top->Hide(hfov, true);
    ocProfile::CreateControls(profileBox, profileCombo);
}

// Fills the lists before calling the base class, because wx initialises a dialog by moving members
// into controls and a read-only list can select only entries it already holds. Makes depend on the
// format, and models, filled in LookUpCamera, on the make.
void ocCameraProperties::InitDialog()
{
    LoadCameraFormats(wxStaticCast(FindWindow(ID_CAMERA_TYPE), wxComboBox));
    LoadDigitalCameraManufacturers(m_FormatIndex, wxStaticCast(FindWindow(ID_MAKE), wxComboBox), false);
    LookUpCamera();
    // The flag is static and set before the timer starts, so the tip is scheduled once per program
    // run however many of these dialogs are opened. The 200 ms delay lets this function return
    // before the modal tip opens.
    if (!s_NewUnitsTipArmed)
    {
        s_NewUnitsTipArmed = true;
        m_timer.StartOnce(200);
    }
    ocProfile::InitDialog();
}

// Brings the dialog into the current language. The translated format name is worked out again from
// the English one, since the old translation would no longer match an entry of the refilled list.
bool ocCameraProperties::LoadDialogStrings()
{
    // With index -1 the format is not in the table, so the list shows a blank instead of an
    // unknown name.
    m_LocalizedFormat = m_FormatIndex >= 0 ? wxGetTranslation(m_EnglishFormat) : wxString();
    const bool result = ocProfile::LoadDialogStrings();
    // Before initialisation the members are enough, because InitDialog fills the lists and shows
    // the values itself.
    if (!m_initialised)
        return result;
    LoadCameraFormats(wxStaticCast(FindWindow(ID_CAMERA_TYPE), wxComboBox));
    LoadDigitalCameraManufacturers(m_FormatIndex, wxStaticCast(FindWindow(ID_MAKE), wxComboBox), false);
    LookUpCamera();
    return TransferDataToWindow(true);
}

// Brings everything that depends on format, make and model into line with the members. It looks up
// controls by id and uses the stored groups, so it may run only after CreateControls.
void ocCameraProperties::LookUpCamera()
{
    EnableControlsForCameraFormat();
    LoadDigitalCameraModels(m_FormatIndex, m_Manufacturer, wxStaticCast(FindWindow(ID_MODEL), wxComboBox), false);
    // No focal length limits are asked for, so unlike a choice by the user in OnModelSelected,
    // this leaves the focal length alone. The film size is passed by address, however, and the
    // camera's own dimensions can replace the loaded ones.
    GetCameraInfo(m_FormatIndex, m_Manufacturer, m_Model, nullptr, nullptr, &m_UnitsLabel, &m_FilmWidth, &m_FilmHeight);
}

// Hands the members to the longer overload, which knows nothing of this dialog's state. The
// members must be current, so handlers transfer from the window first.
void ocCameraProperties::EnableControlsForCameraFormat()
{
    EnableControlsForCameraFormat(this, m_FormatIndex, m_DocumentStitching, m_FilmSizeGroup, m_MakeModelGroup,
                                  m_MultiplierGroup, m_HFOVGroup, ChoiceOf(m_AutoFocalLength), ChoiceOf(m_Converter),
                                  ChoiceOf(m_AutoBarrel), ChoiceOf(m_AutoFalloff), false, m_LensGroup1, m_LensGroup2,
                                  nullptr);
}

bool ocCameraProperties::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

// Prepares the lists and the multiplier, then lets the base class move the members into the
// controls. The blank entries have to be matched before that, or an empty value could not be
// selected and the previous choice would stay visible.
bool ocCameraProperties::TransferDataToWindow(bool all)
{
    MatchEmptyEntry(wxStaticCast(FindWindow(ID_CAMERA_TYPE), wxComboBox), m_LocalizedFormat);
    MatchEmptyEntry(wxStaticCast(FindWindow(ID_MAKE), wxComboBox), m_Manufacturer);
    MatchEmptyEntry(wxStaticCast(FindWindow(ID_MODEL), wxComboBox), m_Model);

    // A multiplier still being typed stays for correction.
    wxWindow* multiplier = FindWindow(ID_MULTIPLIER);
    // Asked for its message without storing anything, so the text being typed can be judged while
    // m_Multiplier keeps its value.
    ocNumberValidator* typed = static_cast<ocNumberValidator*>(multiplier->GetValidator());
    // The multiplier is recalculated unless its field is visible, enabled and holds text the
    // validator rejects. A hidden or disabled field cannot be corrected by the user, so its text
    // does not count.
    if (!(multiplier->IsShown() && multiplier->IsEnabled() && !typed->ValidateMessage().empty()))
    {
        // The multiplier is derived from the film size and never stored in the document or
        // profile. A 22.5 by 15 sensor gives 36 / 22.5 = 1.6, and turning it to 15 by 22.5 changes
        // nothing because the longer side counts. A size of zero yields 0 and avoids the division.
        const double side = std::max(m_FilmWidth, m_FilmHeight);
        m_Multiplier = side > 0 ? 36.0 / side : 0.0;
    }
    return ocProfile::TransferDataToWindow(all);
}

bool ocCameraProperties::TransferDataFromWindow()
{
    const bool result = ocProfile::TransferDataFromWindow();
    // Has to follow the base transfer, which may write the selected button's value into
    // m_Confidence. While Automatic is checked, ConfidenceDetect overrides that button.
    if (m_AutoFocalLength)
        m_Confidence = ConfidenceDetect;
    return result;
}

bool ocCameraProperties::Validate()
{
    // Taken before the base validation, which applies (and so cleans) every typed field.
    const bool focalEdited = wxStaticCast(FindWindow(ID_FOCAL_LENGTH), ocTextCtrl)->IsModified();
    // The explicit transfer brings m_FocalLength and the format up to date for the check below; a
    // refused field ends the validation here.
    if (!ocProfile::Validate() || !TransferDataFromWindow())
        return false;
    // The focal length is compared with the camera only if the user has changed it, so a value
    // that came with the document raises no question when the dialog is closed untouched.
    return !focalEdited || CheckFocalLength(this, m_FormatIndex, m_Manufacturer, m_Model, m_FocalLength);
}

// Writes one member to its control and leaves the other fields as they are. The id must belong to
// an existing control with a validator.
void ocCameraProperties::RefreshField(int id)
{
    FindWindow(id)->GetValidator()->TransferToWindow();
}

// Applies a typed number when Enter is pressed. Writing the members back also updates what depends
// on them: with a height of 12, entering a width of 18 shows the multiplier 36 / 18 = 2.
void ocCameraProperties::OnFieldEnter(wxCommandEvent& event)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(FindWindow(event.GetId()));
    if (!field || !field->IsModified() || !TransferDataFromWindow())
        return;
    // Cleared only after a successful transfer, so a refused entry still counts as modified and
    // the next Enter tries it again.
    field->MarkClean();
    TransferDataToWindow();
}

// The reverse of the calculation in TransferDataToWindow: here the multiplier decides the film
// size. Afterwards the multiplier is worked out again from the new size and comes back the same.
void ocCameraProperties::OnMultiplierEnter(wxCommandEvent&)
{
    ocTextCtrl* field = wxStaticCast(FindWindow(ID_MULTIPLIER), ocTextCtrl);
    if (!field->IsModified() || !TransferDataFromWindow())
        return;
    field->MarkClean();
    ocNumberValidator* width = static_cast<ocNumberValidator*>(FindWindow(ID_FILM_WIDTH)->GetValidator());
    // The film size is replaced only if the width field holds an acceptable number, and a
    // multiplier of zero must not reach the division.
    if (width->ValidateMessage().empty() && m_Multiplier > 0)
    {
        // A multiplier of 1.5 gives 24 by 16. The result has the 3:2 shape of 35 mm film, whatever
        // proportions were entered before.
        m_FilmWidth = 36.0 / m_Multiplier;
        m_FilmHeight = 24.0 / m_Multiplier;
        RefreshField(ID_FILM_WIDTH);
        RefreshField(ID_FILM_HEIGHT);
    }
    TransferDataToWindow();
}

// The boxes decide which fields are enabled, so their state must be in the members before
// EnableControlsForCameraFormat reads them. The result of the transfer is not tested, so a refused
// number does not stop the update.
void ocCameraProperties::OnOptionChecked(wxCommandEvent&)
{
    TransferDataFromWindow();
    EnableControlsForCameraFormat();
    TransferDataToWindow();
}

// Keeps the confidence across a detour through Automatic. If the user picks "pretty sure", it is
// remembered; checking Automatic sets ConfidenceDetect and leaves the memory alone; after
// unchecking, a value still at ConfidenceDetect is replaced by the remembered one.
void ocCameraProperties::OnFocallength(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    EnableControlsForCameraFormat();
    if (!m_AutoFocalLength)
    {
        if (m_Confidence != ConfidenceDetect)
            m_RememberedConfidence = m_Confidence;
        else
            m_Confidence = m_RememberedConfidence;
    }
    TransferDataToWindow();
}

void ocCameraProperties::OnCameraSelected(wxCommandEvent&)
{
    // Copied before the transfer overwrites the member, as this is the only way to tell a new
    // choice from the same entry picked again. CameraNotInList relies on this comparison.
    const wxString before = m_LocalizedFormat;
    if (!TransferDataFromWindow() || m_LocalizedFormat == before)
        return;
    // The list yields the translated name; the index and the English name are derived from it so
    // that all three agree. A name that is not found gives -1 and an empty English name.
    m_FormatIndex = CameraFormatForLocalized(m_LocalizedFormat);
    m_EnglishFormat = m_FormatIndex >= 0 ? Format[m_FormatIndex].m_Name : wxString();
    // A swing lens fixes both the film plane and the projection. For other types only the film
    // plane is reset, and the projection keeps its last value.
    if (TypeOfFormat(m_FormatIndex) == CameraTypeSwingLens)
    {
        m_FilmPlane = FilmPlaneSwing;
        m_Projection = ProjectionCylindrical;
    }
    else
        m_FilmPlane = FilmPlaneFlat;
    EnableControlsForCameraFormat();

    // Width and height are settled separately, in this order: the size from the format table if
    // positive, else the present value if positive, else 36 or 24. A format without a size thus
    // keeps a 22.5 mm width already entered.
    const CameraFormat* row = m_FormatIndex >= 0 ? &Format[m_FormatIndex] : nullptr;
    if (row && row->m_Width > 0)
        m_FilmWidth = row->m_Width;
    else if (m_FilmWidth <= 0)
        m_FilmWidth = 36;
    if (row && row->m_Height > 0)
        m_FilmHeight = row->m_Height;
    else if (m_FilmHeight <= 0)
        m_FilmHeight = 24;
    RefreshField(ID_FILM_WIDTH);
    RefreshField(ID_FILM_HEIGHT);

    // The make and model belong to the previous format. They are cleared after the transfer, which
    // would otherwise read them back from the lists, and the model list is then loaded for an
    // empty make.
    m_Manufacturer.clear();
    m_Model.clear();
    LoadDigitalCameraManufacturers(m_FormatIndex, wxStaticCast(FindWindow(ID_MAKE), wxComboBox), false);
    LoadDigitalCameraModels(m_FormatIndex, wxString(), wxStaticCast(FindWindow(ID_MODEL), wxComboBox), false);
    m_UnitsLabel = _("mm");
    TransferDataToWindow();
}

// Reacts only for compact and SLR digital formats, and only when the make has really changed. The
// old model is dropped because it belongs to another make.
void ocCameraProperties::OnManufacturerSelected(wxCommandEvent&)
{
    const wxString before = m_Manufacturer;
    const CameraType type = TypeOfFormat(m_FormatIndex);
    if (!TransferDataFromWindow() || m_Manufacturer == before ||
        (type != CameraTypeCompactDigital && type != CameraTypeDigitalSLR))
        return;
    m_Model.clear();
    // The lists hold an entry for cameras that are missing from them. Choosing it switches the
    // whole format, which refreshes the lists and fields itself, so nothing more is done here.
    if (m_Manufacturer == NotInList())
    {
        CameraNotInList();
        return;
    }
    LoadDigitalCameraModels(m_FormatIndex, m_Manufacturer, wxStaticCast(FindWindow(ID_MODEL), wxComboBox), false);
    m_UnitsLabel = _("mm");
    TransferDataToWindow();
}

void ocCameraProperties::OnModelSelected(wxCommandEvent&)
{
    const wxString before = m_Model;
    const CameraType type = TypeOfFormat(m_FormatIndex);
    if (!TransferDataFromWindow() || m_Model == before ||
        (type != CameraTypeCompactDigital && type != CameraTypeDigitalSLR))
        return;
    if (m_Model == NotInList())
    {
        CameraNotInList();
        return;
    }
    // These limits stay in force if GetCameraInfo does not set any for the camera.
    int minFocal = 1, maxFocal = 1000;
    GetCameraInfo(m_FormatIndex, m_Manufacturer, m_Model, &minFocal, &maxFocal, &m_UnitsLabel, &m_FilmWidth,
                  &m_FilmHeight);
    // Pulls the focal length into the range of the chosen camera: with limits 7 and 21, a value of
    // 50 becomes 21 and 0 becomes 7.
    m_FocalLength = std::min<double>(std::max<double>(m_FocalLength, minFocal), maxFocal);
    // GetCameraInfo may have changed the film size, so this also brings the multiplier up to date.
    TransferDataToWindow();
}

// Explains what to do when a camera is missing, then selects the first format of the 35 mm
// equivalent type with an automatic focal length, as the message announces.
void ocCameraProperties::CameraNotInList()
{
    // The six arguments fill %1 to %6, so a translation can use them in another order. They are
    // translated separately to match what the user sees on the controls and in the format list,
    // and must stay equal to those source strings.
    const wxString text =
        Cor_String(_("If your camera is not in the list, first be sure you have chosen the correct camera type.  If "
                     "your camera has interchangeable lenses, you should choose\n    \"%1\".\nOtherwise you should "
                     "choose\n    \"%2\".\n\nIf you still cannot find your camera in the list, in most cases you will "
                     "get excellent results by choosing \n    \"%3\"\nand selecting\n    \"%4\"\nunder\n    "
                     "\"%5\".\nThese options will be set automatically when you press \"OK\" on this message "
                     "box.\n\nOr, if your camera has interchangeable lenses and you know the dimensions of its imaging "
                     "sensor, choose\n    \"%6\".\nConsult your camera's owners manual for the sensor dimensions."),
                   wxGetTranslation("Digital SLR"), wxGetTranslation("Digital camera"),
                   wxGetTranslation("Other digital camera -- using 35mm equivalent"), wxGetTranslation("Automatic"),
                   wxGetTranslation("Focal length"),
                   wxGetTranslation("Other digital camera -- using sensor dimensions"));
    ocTip tip(text, "camera not in list", this, m_helpId, wxOK, wxID_CANCEL);
    tip.ShowModal();

    for (int format = 0; format < FormatCount; ++format)
        if (Format[format].m_Type == CameraTypeOtherDigital35mm)
        {
            m_FormatIndex = format;
            break;
        }
    m_EnglishFormat = Format[m_FormatIndex].m_Name;
    m_LocalizedFormat = wxGetTranslation(m_EnglishFormat);
    // Set before the transfer to the window, because OnCameraSelected reads the check box back
    // into this member.
    m_AutoFocalLength = true;
    TransferDataToWindow();
    // The list now shows the new format while the member is empty. OnCameraSelected reads the name
    // back and sees a change; if the member kept the name, both would be equal and the handler
    // would return without updating film size, make and model.
    m_LocalizedFormat.clear();
    // No real selection took place, so the handler is called directly with an event made up for
    // it; it ignores the contents.
    wxCommandEvent selected(wxEVT_COMBOBOX, ID_CAMERA_TYPE);
    OnCameraSelected(selected);
}

void ocCameraProperties::ShowNewUnitsTip(wxTimerEvent&)
{
    ocTip tip(_("In V3.1 the numeric values for barrel correction and brightness falloff correction were changed "
                "from decimal fractions to percentages.\n\nThis change applies to the Camera properties and Overlap "
                "region dialog boxes.\n\nClick Help for more information."),
              "V3.1 new units for barrel and falloff", this, 123, wxOK, wxID_CANCEL);
    tip.ShowModal();
}

// Completes the members after a load from either source. It needs the English format, the field of
// view and the confidence to be final, so both loaders call it after setting these.
void ocCameraProperties::DeriveLoadedValues()
{
    m_FormatIndex = CameraFormatForEnglish(m_EnglishFormat);
    m_LocalizedFormat = wxGetTranslation(m_EnglishFormat);
    // A field of view of 0 means document stitching and 60, for example, means a known angle.
    // Saving writes 0 when the box is checked, so the state survives without a value of its own.
    m_DocumentStitching = m_HFOV <= 0;
    m_AutoFocalLength = m_Confidence == ConfidenceDetect;
    m_RememberedConfidence = m_Confidence != ConfidenceDetect ? m_Confidence : static_cast<int>(ConfidenceGuess);
}

void ocCameraProperties::LoadFromDocument(ocPanoramaDoc* doc)
{
    if (!doc)
        return;
    m_EnglishFormat = doc->m_CameraFormat;
    m_Manufacturer = FixManufacturerName(doc->m_CameraManufacturer);
    // The model is corrected with the already corrected make, so these two lines cannot change
    // places.
    m_Model = FixModelName(m_Manufacturer, doc->m_CameraModel);
    m_FilmHeight = doc->m_FilmHeight;
    m_FilmWidth = doc->m_FilmWidth;
    m_HFOV = doc->m_HFOV;
    m_Confidence = doc->m_FocalLengthConfidence;
    m_FocalLength = doc->m_FocalLength;
    m_Converter = doc->m_FocalLengthConverter;
    m_ConverterFactor = doc->m_FocalLengthFactor;
    m_AutoBarrel = doc->m_AutoBarrelCorrection;
    // The document stores fractions and the fields show percentages: 0.05 becomes 5 here and
    // SaveToDocument divides it back to 0.05.
    m_BarrelAmount = doc->m_BarrelAmount * 100.0;
    m_AutoFalloff = doc->m_AutoFalloffCorrection;
    m_FalloffAmount = doc->m_FalloffAmount * 100.0;
    m_FalloffSize = doc->m_FalloffSize * 100.0;
    m_FilmPlane = doc->m_FilmPlane;
    // A swing-lens film plane implies the cylindrical projection, whatever projection the document
    // holds.
    m_Projection = doc->m_FilmPlane == FilmPlaneSwing ? static_cast<int>(ProjectionCylindrical) : doc->m_Projection;
    DeriveLoadedValues();
    // Before initialisation this is left to InitDialog, which does the same lookup.
    if (m_initialised)
        LookUpCamera();
    ocProfile::LoadFromDocument(doc);
}

// Writes the members as they stand, without reading the controls, so the caller must have
// transferred them first. The document must not be null, unlike in LoadFromDocument.
void ocCameraProperties::SaveToDocument(ocPanoramaDoc* doc)
{
    doc->m_CameraFormat = m_EnglishFormat;
    doc->m_CameraManufacturer = m_Manufacturer;
    doc->m_CameraModel = m_Model;
    doc->m_FilmHeight = m_FilmHeight;
    doc->m_FilmWidth = m_FilmWidth;
    // Derived here so that it agrees with the two sides just written; 24 by 36 and 36 by 24 both
    // give 36.
    doc->m_FilmLongSide = std::max(m_FilmWidth, m_FilmHeight);
    doc->m_HFOV = m_DocumentStitching ? 0.0 : m_HFOV;
    doc->m_FocalLengthConfidence = static_cast<Confidence>(m_Confidence);
    doc->m_FocalLength = m_FocalLength;
    doc->m_FocalLengthConverter = m_Converter;
    // Without a converter the factor is stored as 1, which has no effect in a multiplication, and
    // the number left in the disabled field is not kept.
    doc->m_FocalLengthFactor = m_Converter ? m_ConverterFactor : 1.0;
    doc->m_AutoBarrelCorrection = m_AutoBarrel;
    doc->m_BarrelAmount = m_BarrelAmount / 100.0;
    doc->m_AutoFalloffCorrection = m_AutoFalloff;
    doc->m_FalloffAmount = m_FalloffAmount / 100.0;
    doc->m_FalloffSize = m_FalloffSize / 100.0;
    doc->m_FilmPlane = static_cast<FilmPlane>(m_FilmPlane);
    doc->m_Projection = m_Projection;
    ocProfile::SaveToDocument(doc);
}

void ocCameraProperties::SaveToProfile(wxString profile)
{
    // A refused field stops the save before the first key, so a profile is not left half new and
    // half old. Before initialisation the controls hold nothing newer, and the members are written
    // directly.
    if (m_initialised && !TransferDataFromWindow())
        return;
    const wxString section = profile + "/" + m_tool;
    WriteProfileString(section, "camera format", m_EnglishFormat);
    WriteProfileString(section, "camera manufacturer", m_Manufacturer);
    WriteProfileString(section, "camera model", m_Model);
    WriteProfileFloat(section, "width", m_FilmWidth);
    WriteProfileFloat(section, "height", m_FilmHeight);
    WriteProfileFloat(section, "hfov", m_DocumentStitching ? 0.0 : m_HFOV);
    WriteProfileInt(section, "focal length confidence", m_Confidence);
    // False only for ConfidenceCertain. LoadFromProfile reads it back after the confidence, and a
    // false value wins over the number stored there.
    WriteProfileBool(section, "refine focal length", m_Confidence != ConfidenceCertain);
    WriteProfileFloat(section, "focal length", m_FocalLength);
    WriteProfileBool(section, "focal length converter", m_Converter);
    WriteProfileFloat(section, "focal length factor", m_Converter ? m_ConverterFactor : 1.0);
    WriteProfileBool(section, "auto barrel correction", m_AutoBarrel);
    WriteProfileFloat(section, "barrel amount", m_BarrelAmount / 100.0);
    WriteProfileBool(section, "auto falloff correction", m_AutoFalloff);
    WriteProfileFloat(section, "falloff amount", m_FalloffAmount / 100.0);
    WriteProfileFloat(section, "falloff size", m_FalloffSize / 100.0);
    WriteProfileInt(section, "film plane", m_FilmPlane);
    WriteProfileInt(section, "projection", m_Projection);
}

// Reads the settings with the current members as defaults, so a missing key leaves its setting
// unchanged. Make and model are read into locals and assigned once their names have been
// corrected.
void ocCameraProperties::LoadFromProfile(wxString profile)
{
    const wxString section = profile + "/" + m_tool;
    m_EnglishFormat = GetProfileString(section, "camera format", m_EnglishFormat);
    const wxString make = GetProfileString(section, "camera manufacturer", m_Manufacturer);
    const wxString model = GetProfileString(section, "camera model", m_Model);
    // Each number comes into what its field takes, one of no number keeps the field's value; the
    // lens corrections are stored as fractions.
    const auto decimal = [&](const char* key, double value, const ocDecimalRange& range, double scale = 1.0) {
        // The default is divided by the scale because it stands in for a stored fraction, and the
        // result is multiplied before clamping because the ranges are in the field's units. A
        // stored 0.05 with scale 100 becomes 5; a missing key with a member of 5 goes 5 to 0.05
        // and back to 5.
        return range.Clamp(GetProfileFloat(section, key, value / scale) * scale, value);
    };
    const auto integer = [&](const char* key, int value, const ocIntRange& range) {
        return range.Clamp(GetProfileInt(section, key, value));
    };
    m_FilmWidth = decimal("width", m_FilmWidth, kFilmSize);
    m_FilmHeight = decimal("height", m_FilmHeight, kFilmSize);
    m_HFOV = decimal("hfov", m_DocumentStitching ? 0.0 : m_HFOV, kFieldOfView);
    m_FocalLength = decimal("focal length", m_FocalLength, kFocalLength);
    m_Converter = GetProfileBool(section, "focal length converter", m_Converter);
    m_ConverterFactor = decimal("focal length factor", m_ConverterFactor, kFocalLengthFactor);
    m_Confidence = integer("focal length confidence", m_Confidence, kConfidence);
    // A missing flag counts as true and leaves the confidence as read; false forces
    // ConfidenceCertain.
    if (!GetProfileBool(section, "refine focal length", true))
        m_Confidence = ConfidenceCertain;
    m_BarrelAmount = decimal("barrel amount", m_BarrelAmount, kBarrelAmount, 100.0);
    m_AutoBarrel = GetProfileBool(section, "auto barrel correction", m_AutoBarrel);
    m_FalloffAmount = decimal("falloff amount", m_FalloffAmount, kFalloff, 100.0);
    m_FalloffSize = decimal("falloff size", m_FalloffSize, kFalloff, 100.0);
    m_AutoFalloff = GetProfileBool(section, "auto falloff correction", m_AutoFalloff);
    // Taken from the format name just read, since m_FormatIndex still describes the previous
    // format until DeriveLoadedValues runs. It supplies the film plane when the profile has no key
    // for it.
    const bool swing = TypeOfFormat(CameraFormatForEnglish(m_EnglishFormat)) == CameraTypeSwingLens;
    m_FilmPlane = integer("film plane", swing ? FilmPlaneSwing : FilmPlaneFlat, kFilmPlane);
    m_Projection = integer("projection", m_Projection, kProjection);
    m_Manufacturer = FixManufacturerName(make);
    m_Model = FixModelName(m_Manufacturer, model);
    DeriveLoadedValues();
    // Without initialised controls there is nothing to refresh; InitDialog will do the lookup and
    // show these values.
    if (!m_initialised)
        return;
    LookUpCamera();
    TransferDataToWindow(true);
}
