/*
 * Shows an image's pixel size, colour profiles and storage choices, and edits its physical size
 * and resolution. InitDialog copies the image's values into members, the handlers work on those
 * copies, and only OnOk writes to the image, so leaving the dialog any other way changes nothing
 * in it. The pixel counts are fixed, and each physical size is kept equal to pixels divided by
 * resolution. While the unit is unknown the fields show substitute numbers, and both transfer
 * methods take care that these do not replace the real ones held in the members.
 */
#include "dialogs/ocImageProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "image/ocImage.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(ocImageProperties, ocLocalizedDialog);

// The update range runs from ID_HORIZONTAL_SIZE to ID_VERTICAL_RESOLUTION and the storage range
// from ID_SAVE_RECIPE to ID_ARCHIVE_DEFAULT, so the ids between those ends must belong to the same
// kinds of control.
wxBEGIN_EVENT_TABLE(ocImageProperties, ocLocalizedDialog)
    EVT_TIMER(ocImageProperties::ID_TIP_TIMER, ocImageProperties::ShowPanoramicTip)
    EVT_TEXT(ocImageProperties::ID_HORIZONTAL_SIZE, ocImageProperties::OnHorizontalEdited)
    EVT_TEXT(ocImageProperties::ID_HORIZONTAL_RESOLUTION, ocImageProperties::OnHorizontalEdited)
    EVT_TEXT(ocImageProperties::ID_VERTICAL_SIZE, ocImageProperties::OnVerticalEdited)
    EVT_TEXT(ocImageProperties::ID_VERTICAL_RESOLUTION, ocImageProperties::OnVerticalEdited)
    EVT_TEXT_ENTER(ocImageProperties::ID_HORIZONTAL_SIZE, ocImageProperties::OnSizeEnter)
    EVT_TEXT_ENTER(ocImageProperties::ID_VERTICAL_SIZE, ocImageProperties::OnSizeEnter)
    EVT_TEXT_ENTER(ocImageProperties::ID_HORIZONTAL_RESOLUTION, ocImageProperties::OnSizeEnter)
    EVT_TEXT_ENTER(ocImageProperties::ID_VERTICAL_RESOLUTION, ocImageProperties::OnSizeEnter)
    EVT_UPDATE_UI_RANGE(ocImageProperties::ID_HORIZONTAL_SIZE, ocImageProperties::ID_VERTICAL_RESOLUTION,
                        ocImageProperties::OnPhysicalUpdate)
    EVT_UPDATE_UI(ocImageProperties::ID_ISOMETRIC, ocImageProperties::OnPhysicalUpdate)
    EVT_RADIOBUTTON(ocImageProperties::ID_UNITS_UNKNOWN, ocImageProperties::OnUnits)
    EVT_RADIOBUTTON(ocImageProperties::ID_UNITS_INCH, ocImageProperties::OnUnits)
    EVT_RADIOBUTTON(ocImageProperties::ID_UNITS_CM, ocImageProperties::OnUnits)
    EVT_CHECKBOX(ocImageProperties::ID_ISOMETRIC, ocImageProperties::OnIsometric)
    EVT_UPDATE_UI_RANGE(ocImageProperties::ID_SAVE_RECIPE, ocImageProperties::ID_ARCHIVE_DEFAULT,
                        ocImageProperties::OnStorageUpdate)
    EVT_BUTTON(wxID_OK, ocImageProperties::OnOk)
wxEND_EVENT_TABLE()

bool ocImageProperties::s_FirstOpening = true;

namespace
{
// A size or resolution divided by a zero stands for "very large".
double Ratio(double numerator, double denominator)
{
    // The exact test is enough to keep an infinity or NaN from a zero divisor out of the fields.
    return denominator == 0 ? 99999.0 : numerator / denominator;
}

ocTextCtrl* PhysicalField(wxWindow* parent, int id, double* value)
{
    // wxTE_PROCESS_ENTER is what makes the field send the Enter event that OnSizeEnter handles;
    // without it typed values would not be recalculated on Enter.
    return new ocTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER,
                          ocNumberValidator(value, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM, ocSettingRange::kPhysicalSize.low,
                                            ocSettingRange::kPhysicalSize.high, "%.6g", nullptr));
}

// A group of the three storage choices.
wxSizer* StorageGroup(wxWindow* parent, const wxString& title, int firstId, int* option)
{
    wxStaticBoxSizer* box = new wxStaticBoxSizer(new wxStaticBox(parent, wxID_ANY, title), wxVERTICAL);
    box->Add(new wxRadioButton(parent, firstId, _("Image recipe only"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                               ocRadioValidator(option, ImageOptionRecipe, true)),
             0, wxALL, 3);
    // The ids of the second and third button are counted up from firstId, so each group needs
    // three consecutive ids in this order.
    box->Add(new wxRadioButton(parent, firstId + 1, _("Image (.tiff or .bmp) and recipe")), 0, wxALL, 3);
    box->Add(new wxRadioButton(parent, firstId + 2, _("Use project default")), 0, wxALL, 3);
    return box;
}
}  // namespace

ocImageProperties::ocImageProperties(ocImage* image, wxWindow* parent) : ocLocalizedDialog(ID_DIALOG)
{
    // Init clears m_Image, so the pointer is stored after it.
    Init();
    m_Image = image;
    Create(parent, ID_DIALOG, "Image properties", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

void ocImageProperties::Init()
{
    m_Height = m_Width = 0;
    m_SaveOption = m_ArchiveOption = 0;
    m_VerticalSize = m_HorizontalSize = 0;
    m_HorizontalResolution = m_VerticalResolution = 0;
    m_Isometric = false;
    m_Units = ResolutionNone;
    m_Image = nullptr;
    m_VerticalEditedLast = false;
    // Timer events go to this dialog under ID_TIP_TIMER, the id the event table links to
    // ShowPanoramicTip.
    m_Timer.SetOwner(this, ID_TIP_TIMER);
}

bool ocImageProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
{
    m_SizeBox = nullptr;
    m_HorizontalSizeField = m_VerticalSizeField = nullptr;
    m_HorizontalResolutionField = m_VerticalResolutionField = nullptr;
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    // The controls are children of the dialog, so the window has to exist first; fitting and
    // centring then need the finished layout.
    CreateControls();
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocImageProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* pixels = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Image size (pixels)")),
                                                    wxHORIZONTAL);
    pixels->Add(ocDialogLayout::CreateFieldLabel(this, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    pixels->Add(new ocTextCtrl(this, ID_WIDTH, wxEmptyString, wxDefaultPosition, wxSize(80, -1), 0,
                               ocNumberValidator(&m_Width, 0, nullptr)),
                0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    pixels->Add(ocDialogLayout::CreateFieldLabel(this, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    pixels->Add(new ocTextCtrl(this, ID_HEIGHT, wxEmptyString, wxDefaultPosition, wxSize(80, -1), 0,
                               ocNumberValidator(&m_Height, 0, nullptr)),
                0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The pixel counts are for display, and OnOk writes neither of them back.
    FindWindow(ID_WIDTH)->Disable();
    FindWindow(ID_HEIGHT)->Disable();
    top->Add(pixels, 0, wxEXPAND | wxALL, 5);

    // Kept in a member because TransferDataToWindow changes the caption with the unit.
    m_SizeBox = new wxStaticBox(this, wxID_ANY, _("Image size (inches)"));
    wxStaticBoxSizer* physical = new wxStaticBoxSizer(m_SizeBox, wxHORIZONTAL);
    physical->Add(ocDialogLayout::CreateFieldLabel(this, _("W")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_HorizontalSizeField = PhysicalField(this, ID_HORIZONTAL_SIZE, &m_HorizontalSize);
    physical->Add(m_HorizontalSizeField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    physical->Add(ocDialogLayout::CreateFieldLabel(this, _("H")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_VerticalSizeField = PhysicalField(this, ID_VERTICAL_SIZE, &m_VerticalSize);
    physical->Add(m_VerticalSizeField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(physical, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* resolution =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Image resolution")), wxVERTICAL);
    wxFlexGridSizer* fields = new wxFlexGridSizer(2, 5, 5);
    fields->Add(ocDialogLayout::CreateFieldLabel(this, ocDialogLayout::ContextLabel(wxTRANSLATE("resolution~Horizontal"))),
                0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    m_HorizontalResolutionField = PhysicalField(this, ID_HORIZONTAL_RESOLUTION, &m_HorizontalResolution);
    fields->Add(m_HorizontalResolutionField);
    fields->Add(ocDialogLayout::CreateFieldLabel(this, ocDialogLayout::ContextLabel(wxTRANSLATE("resolution~Vertical"))),
                0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    m_VerticalResolutionField = PhysicalField(this, ID_VERTICAL_RESOLUTION, &m_VerticalResolution);
    fields->Add(m_VerticalResolutionField);
    resolution->Add(fields, 0, wxALL, 5);
    resolution->Add(new wxRadioButton(this, ID_UNITS_UNKNOWN, _("unknown"), wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP, ocRadioValidator(&m_Units, ResolutionNone, true)),
                    0, wxLEFT | wxRIGHT, 5);
    resolution->Add(new wxRadioButton(this, ID_UNITS_INCH, _("pixels / inch")), 0, wxLEFT | wxRIGHT, 5);
    resolution->Add(new wxRadioButton(this, ID_UNITS_CM, _("pixels / cm")), 0, wxLEFT | wxRIGHT, 5);
    resolution->Add(new wxCheckBox(this, ID_ISOMETRIC, _("Isometric"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxGenericValidator(&m_Isometric)),
                    0, wxALL, 5);
    top->Add(resolution, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* profiles = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Color profiles")), wxVERTICAL);
    wxFlexGridSizer* names = new wxFlexGridSizer(2, 3, 10);
    names->AddGrowableCol(1);
    const struct
    {
        wxString label;
        wxString* value;
    } rows[] = {{_("Embedded"), &m_EmbeddedProfile},
                {_("Assigned"), &m_AssignedProfile},
                {_("Converted to"), &m_ConvertedProfile}};
    for (const auto& row : rows)
    {
        names->Add(new wxStaticText(this, wxID_STATIC, row.label));
        wxStaticText* name = new wxStaticText(this, wxID_STATIC, "$profile");
        // Replaces the placeholder text with the string that ReadProfiles fills, once data is
        // transferred to the window.
        name->SetValidator(wxGenericValidator(row.value));
        names->Add(name, 1, wxEXPAND);
    }
    profiles->Add(names, 1, wxEXPAND | wxALL, 5);
    top->Add(profiles, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxBoxSizer* storage = new wxBoxSizer(wxHORIZONTAL);
    storage->Add(StorageGroup(this, _("Save in project"), ID_SAVE_RECIPE, &m_SaveOption), 1, wxEXPAND | wxRIGHT, 5);
    storage->Add(StorageGroup(this, _("Save in archive"), ID_ARCHIVE_RECIPE, &m_ArchiveOption), 1, wxEXPAND);
    top->Add(storage, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void ocImageProperties::InitDialog()
{
    m_Height = m_Image->m_Height;
    m_Width = m_Image->m_Width;
    m_HorizontalResolution = m_Image->m_XResolution;
    m_VerticalResolution = m_Image->m_YResolution;
    // The image stores no such setting: the box starts ticked when both resolutions are exactly
    // equal.
    m_Isometric = m_HorizontalResolution == m_VerticalResolution;
    const ImageResolutionUnits unit = m_Image->m_ResolutionUnits;
    // A unit value other than per inch or per centimetre is treated as unknown.
    m_Units = unit == ResolutionPerInch || unit == ResolutionPerCentimetre ? unit : ResolutionNone;
    // Without a unit the resolutions still tell the pixels' aspect: they are kept as they are, so
    // that OK leaves them; only missing ones stand in as 1 until a unit is chosen.
    if (m_Units == ResolutionNone && (m_HorizontalResolution <= 0 || m_VerticalResolution <= 0))
        m_HorizontalResolution = m_VerticalResolution = 1.0;
    // Follows the substitution above, so missing resolutions divide by 1 and give the pixel
    // counts. With 3000 x 2000 pixels at 300 per inch the sizes are 10 and 6.667.
    RecomputeSizes();
    m_ArchiveOption = m_Image->m_ArchiveOption;
    m_SaveOption = m_Image->m_SaveOption;
    ReadProfiles();
    // The flag is shared by all dialogs of this class, so the tip is started once per program run.
    if (s_FirstOpening)
    {
        s_FirstOpening = false;
        // The tip is modal. Opened right here it would hold up InitDialog before the fields are
        // filled, so a one-shot timer shows it 200 ms later.
        m_Timer.StartOnce(200);
    }
    // Comes last because the standard dialog initialisation transfers the members to the controls.
    ocLocalizedDialog::InitDialog();
}

// The embedded name is shown whether or not colour management is on. An assigned profile appears
// only for an image without an embedded one, and the conversion target only when it differs from
// both.
void ocImageProperties::ReadProfiles()
{
    m_EmbeddedProfile = m_Image->m_Profile.m_UniqueName;
    // Cleared before the early return, so that no name from an earlier reading stays on display.
    m_AssignedProfile.clear();
    m_ConvertedProfile.clear();
    ocPanoramaDoc* doc = m_Image->m_Document;
    if (!doc || !doc->m_EnableColorManagement)
        return;
    m_ConvertedProfile = doc->WorkingProfileInUse()->m_UniqueName;
    if (m_EmbeddedProfile.empty())
        m_AssignedProfile = doc->AssignProfile()->m_UniqueName;
    if (m_ConvertedProfile == m_EmbeddedProfile || m_ConvertedProfile == m_AssignedProfile)
        m_ConvertedProfile.clear();
}

void ocImageProperties::RecomputeSizes()
{
    m_HorizontalSize = Ratio(m_Width, m_HorizontalResolution);
    m_VerticalSize = Ratio(m_Height, m_VerticalResolution);
}

std::array<double, 4> ocImageProperties::PhysicalValues() const
{
    // SetPhysicalValues takes the four numbers in this same order: sizes, then resolutions,
    // horizontal before vertical.
    return {m_HorizontalSize, m_VerticalSize, m_HorizontalResolution, m_VerticalResolution};
}

void ocImageProperties::SetPhysicalValues(const std::array<double, 4>& values)
{
    m_HorizontalSize = values[0];
    m_VerticalSize = values[1];
    m_HorizontalResolution = values[2];
    m_VerticalResolution = values[3];
}

bool ocImageProperties::TransferDataToWindow()
{
    // wxWidgets calls the version without an argument; forwarding it gives those calls the same
    // treatment of an unknown unit.
    return TransferDataToWindow(false);
}

bool ocImageProperties::TransferDataToWindow(bool all)
{
    // While the unit is unknown the fields show pixel counts at resolution 1; the physical values
    // stay for when a unit is chosen again.
    const std::array<double, 4> kept = PhysicalValues();
    const bool unknown = m_Units == ResolutionNone;
    // Filling the fields raises text events. The flag tells the edit handlers that they do not
    // come from the user, so m_VerticalEditedLast keeps its value.
    m_transferring = true;
    if (unknown)
    {
        // An image of 3000 x 2000 pixels at 300 shows 3000, 2000, 1 and 1 here, while `kept` holds
        // 10, 6.667, 300 and 300.
        m_HorizontalSize = m_Width;
        m_VerticalSize = m_Height;
        m_HorizontalResolution = m_VerticalResolution = 1.0;
        for (ocTextCtrl* field : {m_HorizontalSizeField, m_VerticalSizeField, m_HorizontalResolutionField,
                                  m_VerticalResolutionField})
            field->GetValidator()->TransferToWindow();
    }
    // The validators read the members, so the substitute numbers must stay in place until this
    // call is done; the kept values go back right after it.
    const bool result = ocLocalizedDialog::TransferDataToWindow(all);
    if (unknown)
        SetPhysicalValues(kept);
    m_SizeBox->SetLabel(m_Units == ResolutionPerInch         ? _("Image size (inches)")
                        : m_Units == ResolutionPerCentimetre ? _("Image size (cm)")
                                                             : _("Image size (unknown units)"));
    m_transferring = false;
    return result;
}

bool ocImageProperties::TransferDataFromWindow()
{
    const std::array<double, 4> kept = PhysicalValues();
    // The unit is read by this same transfer, so the test below sees the choice just made. If it
    // is unknown, the physical values from before the read are put back, and numbers such as 3000
    // and 1 from the fields do not replace them.
    const bool result = ocLocalizedDialog::TransferDataFromWindow();
    if (m_Units == ResolutionNone)
        SetPhysicalValues(kept);
    return result;
}

void ocImageProperties::ShowPanoramicTip(wxTimerEvent&)
{
    ocTip tip(_("Starting in V4.0, projection and field of view are shown in the new Panoramic image properties "
                "dialog box (Image menu)."),
              "V4.0 panoramic properties", this, 125, wxOK, wxID_CANCEL);
    tip.ShowModal();
}

void ocImageProperties::OnHorizontalEdited(wxCommandEvent&)
{
    // Remembers which direction the user typed in last; OnIsometric takes its resolution from that
    // one.
    if (!m_transferring)
        m_VerticalEditedLast = false;
}

void ocImageProperties::OnVerticalEdited(wxCommandEvent&)
{
    if (!m_transferring)
        m_VerticalEditedLast = true;
}

void ocImageProperties::OnSizeEnter(wxCommandEvent& event)
{
    ocTextCtrl* field = wxStaticCast(FindWindow(event.GetId()), ocTextCtrl);
    // Enter in a field the user has not changed does nothing, and a failed transfer leaves the
    // other values as they were.
    if (!field->IsModified() || !TransferDataFromWindow())
        return;
    // The field counts as unmodified again only when its validator has no complaint.
    if (static_cast<ocNumberValidator*>(field->GetValidator())->ValidateMessage().empty())
        field->MarkClean();
    // Pixels are fixed, so a new size determines the resolution and a new resolution determines
    // the sizes. For 3000 x 2000 pixels, a width of 10 gives 300 pixels per unit; with Isometric
    // on, the vertical resolution becomes 300 too and the height 6.667.
    switch (event.GetId())
    {
    case ID_HORIZONTAL_SIZE:
        m_HorizontalResolution = Ratio(m_Width, m_HorizontalSize);
        if (m_Isometric)
        {
            m_VerticalResolution = m_HorizontalResolution;
            // Uses the vertical resolution assigned just above, so the order of these two lines
            // matters.
            m_VerticalSize = Ratio(m_Height, m_VerticalResolution);
        }
        break;
    case ID_VERTICAL_SIZE:
        m_VerticalResolution = Ratio(m_Height, m_VerticalSize);
        if (m_Isometric)
        {
            m_HorizontalResolution = m_VerticalResolution;
            m_HorizontalSize = Ratio(m_Width, m_HorizontalResolution);
        }
        break;
    case ID_HORIZONTAL_RESOLUTION:
        if (m_Isometric)
            m_VerticalResolution = m_HorizontalResolution;
        // The resolutions must be equalised before this. Entering 150 for 3000 x 2000 pixels with
        // Isometric on gives sizes of 20 and 13.333.
        RecomputeSizes();
        break;
    // The event table sends only four ids here, so this case is the vertical resolution.
    default:
        if (m_Isometric)
            m_HorizontalResolution = m_VerticalResolution;
        RecomputeSizes();
        break;
    }
    TransferDataToWindow();
}

void ocImageProperties::OnPhysicalUpdate(wxUpdateUIEvent& event)
{
    // Without a unit the fields hold substitute numbers, so they and the Isometric box are locked.
    event.Enable(m_Units == ResolutionPerInch || m_Units == ResolutionPerCentimetre);
}

// Changing the unit converts nothing: 300 pixels per inch becomes 300 pixels per centimetre, and a
// width of 10 inches becomes 10 centimetres. The caption of the size box changes with it.
void ocImageProperties::OnUnits(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // The fields follow the unit at once, so that the next choice reads them as they now are.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    TransferDataToWindow();
}

void ocImageProperties::OnIsometric(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // Ticking the box copies the resolution edited last over the other. With 300 and 200 on 3000 x
    // 2000 pixels and a vertical edit last, both become 200 and the sizes 15 and 10. Clearing it
    // changes no number.
    if (m_Isometric)
    {
        if (m_VerticalEditedLast)
            m_HorizontalResolution = m_VerticalResolution;
        else
            m_VerticalResolution = m_HorizontalResolution;
        RecomputeSizes();
    }
    TransferDataToWindow();
}

void ocImageProperties::OnStorageUpdate(wxUpdateUIEvent& event)
{
    // The storage choices are open only for an image marked as computed; for others they show
    // their values but stay locked.
    event.Enable(m_Image && m_Image->m_Computed);
}

void ocImageProperties::OnOk(wxCommandEvent& event)
{
    // Returning without Skip keeps the dialog open, and the image has not been touched yet.
    if (!Validate() || !TransferDataFromWindow())
        return;
    m_Image->SetArchiveOption(m_ArchiveOption);
    m_Image->SetSaveOption(m_SaveOption);
    // With an unknown unit the transfer above has put the kept resolutions back, so the image gets
    // those and not the 1 shown in the fields. Sizes and the Isometric state are not stored, as
    // they follow from the resolutions and pixel counts.
    m_Image->m_XResolution = m_HorizontalResolution;
    m_Image->m_YResolution = m_VerticalResolution;
    // Only 0, 1 and 2 are accepted as units; another value is stored as unknown.
    m_Image->m_ResolutionUnits = m_Units >= 0 && m_Units < 3 ? m_Units : ResolutionNone;
    // Passes the event on to the standard OK handling, which closes the dialog.
    event.Skip();
}
