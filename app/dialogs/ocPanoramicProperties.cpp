/*
 * Lets the user edit the projection and the viewing angles of one image, working on member copies
 * until OK. Validators tie the controls to those members, so a handler first pulls the fields into
 * the members, then recomputes the dependent angles with the image's own conversions, and finally
 * pushes the result back through ShowValues. The update handlers derive the enabling of the
 * controls from the same members and from two flags of the image. OK writes to the image only when
 * the values differ from the snapshot taken at opening.
 */
#include "dialogs/ocPanoramicProperties.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "image/ocImage.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(ocPanoramicProperties, ocLocalizedDialog);

// The angle fields recompute the others on Enter, not while the user types, so a half-typed number
// never drives a conversion.
wxBEGIN_EVENT_TABLE(ocPanoramicProperties, ocLocalizedDialog)
    EVT_CHECKBOX(ocPanoramicProperties::ID_PANORAMIC, ocPanoramicProperties::OnPanoramic)
    EVT_RADIOBUTTON(ocPanoramicProperties::ID_SPHERICAL, ocPanoramicProperties::OnProjection)
    EVT_RADIOBUTTON(ocPanoramicProperties::ID_CYLINDRICAL, ocPanoramicProperties::OnProjection)
    EVT_RADIOBUTTON(ocPanoramicProperties::ID_CUBIC_NATIVE, ocPanoramicProperties::OnProjection)
    EVT_RADIOBUTTON(ocPanoramicProperties::ID_CUBIC_QTVR, ocPanoramicProperties::OnProjection)
    EVT_RADIOBUTTON(ocPanoramicProperties::ID_CUBIC_CRUCIFORM, ocPanoramicProperties::OnProjection)
    EVT_CHECKBOX(ocPanoramicProperties::ID_SYMMETRIC, ocPanoramicProperties::OnSymmetric)
    EVT_TEXT_ENTER(ocPanoramicProperties::ID_HFOV, ocPanoramicProperties::OnHFOVEnter)
    EVT_TEXT_ENTER(ocPanoramicProperties::ID_VFOV, ocPanoramicProperties::OnVFOVEnter)
    EVT_TEXT_ENTER(ocPanoramicProperties::ID_ABOVE, ocPanoramicProperties::OnAboveBelowEnter)
    EVT_TEXT_ENTER(ocPanoramicProperties::ID_BELOW, ocPanoramicProperties::OnAboveBelowEnter)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_PANORAMIC, ocPanoramicProperties::OnPanoramicUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_SPHERICAL, ocPanoramicProperties::OnProjectionUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_CYLINDRICAL, ocPanoramicProperties::OnProjectionUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_CUBIC_NATIVE, ocPanoramicProperties::OnProjectionUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_CUBIC_QTVR, ocPanoramicProperties::OnProjectionUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_CUBIC_CRUCIFORM, ocPanoramicProperties::OnProjectionUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_HFOV, ocPanoramicProperties::OnFieldOfViewUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_SYMMETRIC, ocPanoramicProperties::OnFieldOfViewUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_VFOV, ocPanoramicProperties::OnVFOVUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_ABOVE, ocPanoramicProperties::OnAboveBelowUpdate)
    EVT_UPDATE_UI(ocPanoramicProperties::ID_BELOW, ocPanoramicProperties::OnAboveBelowUpdate)
    EVT_BUTTON(wxID_OK, ocPanoramicProperties::OnOk)
wxEND_EVENT_TABLE()

int ocPanoramicProperties::m_aiProjection[5] = {ProjectionSpherical, ProjectionCylindrical, ProjectionCubicNative,
                                                ProjectionCubicQTVR, ProjectionCubicCruciform};

namespace
{
// The range test relies on the spherical projection having the lowest and the cruciform one the
// highest value of the panoramic projections. Flat is excluded by name, so the answer stays right
// wherever its value lies.
bool IsPanoramicProjection(int projection)
{
    return projection >= ProjectionSpherical && projection <= ProjectionCubicCruciform &&
           projection != ProjectionFlat;
}

ocTextCtrl* AngleField(wxWindow* parent, int id, double* value, double minimum, double maximum)
{
    // The validator keeps the address of the member, which therefore has to live as long as the
    // field. "%.6g" shows six significant digits, so a value read back from the field can differ
    // slightly from the one put in.
    return new ocTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_ENTER,
                          ocNumberValidator(value, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM | ocVALIDATE_BLANK_ZERO,
                                            minimum, maximum, "%.6g", nullptr));
}

// Fills two cells, label then field, so the grid must have two columns and the order of the calls
// is the order of the rows.
void AddLabelledField(wxWindow* parent, wxSizer* grid, const wxString& label, ocTextCtrl* field)
{
    grid->Add(ocDialogLayout::CreateFieldLabel(parent, label), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    grid->Add(field);
}
}  // namespace

// The flat projection and the zero angles are mere starting values; InitDialog replaces them with
// those of the image before the controls show them.
ocPanoramicProperties::ocPanoramicProperties(ocImage* image, wxWindow* parent)
    : ocLocalizedDialog(ID_DIALOG),
      m_Panoramic(false),
      m_Projection(ProjectionFlat),
      m_VFOV(0),
      m_HFOV(0),
      m_Symmetric(false),
      m_Above(0),
      m_Below(0),
      m_Image(image)
{
    Create(parent, ID_DIALOG, "Panoramic image properties", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
}

bool ocPanoramicProperties::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    // Null until CreateControls has made the fields, so that the pointers never hold garbage in
    // between.
    m_HFOVField = m_VFOVField = m_AboveField = m_BelowField = nullptr;
    ocDialogLayout::BlockEvents(this);
    ocLocalizedDialog::Create(parent, id, title, pos, size, style);
    CreateControls();
    // Fitting needs the sizer that CreateControls sets, and centring needs the final size, hence
    // this order.
    ocDialogLayout::FitToSizer(this);
    Centre(wxBOTH);
    return true;
}

void ocPanoramicProperties::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* panoramic = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Panoramic image")), wxVERTICAL);
    panoramic->Add(new wxCheckBox(this, ID_PANORAMIC, _("This is a panoramic image"), wxDefaultPosition, wxDefaultSize,
                                  0, wxGenericValidator(&m_Panoramic)),
                   0, wxALL, 5);
    top->Add(panoramic, 0, wxEXPAND | wxALL, 5);

    wxStaticBoxSizer* projection = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Projection")), wxVERTICAL);
    // wxTRANSLATE only marks these labels for the translation catalogue; wxGetTranslation looks
    // them up when the buttons are made.
    const struct
    {
        int id;
        const char* label;
    } buttons[] = {{ID_SPHERICAL, wxTRANSLATE("Spherical projection")},
                   {ID_CYLINDRICAL, wxTRANSLATE("Cylindrical projection")},
                   {ID_CUBIC_NATIVE, wxTRANSLATE("Cubic projection (native)")},
                   {ID_CUBIC_QTVR, wxTRANSLATE("Cubic projection (QTVR)")},
                   {ID_CUBIC_CRUCIFORM, wxTRANSLATE("Cubic projection (cruciform)")}};
    for (const auto& button : buttons)
    {
        // wxRB_GROUP on the first button starts the group and the later ones join it. The one
        // validator sits on that first button, and m_aiProjection lists the projections in the
        // same order as the buttons, so a change to one list needs the same change in the other.
        const bool first = button.id == ID_SPHERICAL;
        wxRadioButton* radio = new wxRadioButton(this, button.id, wxGetTranslation(button.label), wxDefaultPosition,
                                                 wxDefaultSize, first ? wxRB_GROUP : 0);
        if (first)
            radio->SetValidator(ocRadioValidator(&m_Projection, m_aiProjection, true));
        projection->Add(radio, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    }
    top->Add(projection, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* horizontal =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Horizontal field of view (degrees)")), wxHORIZONTAL);
    wxFlexGridSizer* hgrid = new wxFlexGridSizer(2, 5, 5);
    m_HFOVField = AngleField(this, ID_HFOV, &m_HFOV, 1, 720);
    AddLabelledField(this, hgrid, _("HFOV"), m_HFOVField);
    horizontal->Add(hgrid, 0, wxALL, 5);
    top->Add(horizontal, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    wxStaticBoxSizer* vertical =
        new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Vertical field of view (degrees)")), wxVERTICAL);
    vertical->Add(new wxCheckBox(this, ID_SYMMETRIC, _("Vertically symmetric"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(&m_Symmetric)),
                  0, wxALL, 5);
    wxFlexGridSizer* vgrid = new wxFlexGridSizer(2, 5, 5);
    m_VFOVField = AngleField(this, ID_VFOV, &m_VFOV, 1, 360);
    AddLabelledField(this, vgrid, _("VFOV"), m_VFOVField);
    // Above and below are measured from the horizon and may be negative, for an image that lies
    // wholly on one side of it: 60 above and -20 below make a VFOV of 40.
    m_AboveField = AngleField(this, ID_ABOVE, &m_Above, -360, 360);
    AddLabelledField(this, vgrid, ocDialogLayout::ContextLabel(wxTRANSLATE("vfov~Above")), m_AboveField);
    m_BelowField = AngleField(this, ID_BELOW, &m_Below, -360, 360);
    AddLabelledField(this, vgrid, ocDialogLayout::ContextLabel(wxTRANSLATE("vfov~Below")), m_BelowField);
    vertical->Add(vgrid, 0, wxALL, 5);
    top->Add(vertical, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

void ocPanoramicProperties::InitDialog()
{
    // A sharpened, filtered or resized image shows the panorama it keeps the geometry of.
    const ocImage* shown = m_Image->ProjectionSource();
    m_Projection = shown->m_Projection;
    m_HFOV = shown->m_HFov;
    m_Above = shown->m_VFovAbove;
    m_Below = shown->m_VFovBelow;
    m_Panoramic = IsPanoramicProjection(m_Projection);
    m_VFOV = m_Above + m_Below;
    // An exact comparison: angles that differ at all open as not symmetric, with the above and
    // below fields enabled in place of the VFOV field.
    m_Symmetric = m_Above == m_Below;
    ocLocalizedDialog::InitDialog();
    // The values as the fields show them: OK writes nothing unless the user changed one.
    TransferDataFromWindow();
    // Taken after the read-back, because the fields round: a stored 57.29578 shows as 57.2958, and
    // a snapshot of the stored number would make an untouched dialog look changed on OK.
    m_Opened = Values();
}

// Holds what OK would write. The total VFOV and the symmetry flag are left out, since both follow
// from the angles above and below.
std::array<double, 5> ocPanoramicProperties::Values() const
{
    return {m_Panoramic ? 1.0 : 0.0, static_cast<double>(m_Projection), m_HFOV, m_Above, m_Below};
}

void ocPanoramicProperties::ShowValues()
{
    // Shown once with the enabling they were edited under, then again once the enabling follows
    // them: a field that comes to life gets its value, and a projection button only shows
    // checked while it is enabled.
    TransferDataToWindow();
    // Runs the update handlers at once instead of at the next idle time. They read the members, so
    // a handler must have finished changing these before it calls ShowValues.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    TransferDataToWindow();
}

// The cubic layouts get their angles from ApplyCubicLayout, so the handlers skip the conversions
// between horizontal and vertical angles for them.
bool ocPanoramicProperties::IsCubic() const
{
    return m_Projection == ProjectionCubicQTVR || m_Projection == ProjectionCubicNative ||
           m_Projection == ProjectionCubicCruciform;
}

// Keeps the horizon on its pixel row when the projection changes. The row is found with the old
// projection, `from`, while m_Projection must already hold the new one. With a height of 1000 and
// the horizon at row 400, the 400 rows above and the 600 below are each converted to an angle
// anew; HFOV stays.
void ocPanoramicProperties::KeepHorizon(int from)
{
    const double row = m_Image->GetHorizonFromFOV(m_HFOV, m_Above, m_Below, from);
    m_Above = m_Image->VFOVfromHFOV(m_HFOV, m_Projection, row);
    m_Below = m_Image->VFOVfromHFOV(m_HFOV, m_Projection, m_Image->m_Height - row);
    m_VFOV = m_Above + m_Below;
}

// Returns false after telling the user when the image has the wrong shape, with the members
// untouched; the caller then has to put the old projection back.
bool ocPanoramicProperties::ApplyCubicLayout()
{
    // Width to height of each face layout.
    int across = 6, down = 1;
    if (m_Projection == ProjectionCubicNative)
        across = 2;
    else if (m_Projection == ProjectionCubicCruciform)
    {
        across = 4;
        down = 3;
    }
    // Multiplying crosswise compares the ratio exactly, without division: a cruciform image of
    // 4096 by 3072 passes, as 4096 * 3 and 3072 * 4 are both 12288. The wider type keeps the
    // products of large sizes from overflowing.
    if (static_cast<long long>(m_Image->m_Width) * down != static_cast<long long>(m_Image->m_Height) * across)
    {
        app->MessageBox(this, Cor_Message(_("The ratio of the image width to height must be exactly %1!d! to %2!d!."),
                                          across, down),
                        wxOK | wxICON_ERROR, 0);
        return false;
    }
    // The six faces cover the full sphere, so the angles are fixed, with the horizon in the
    // middle.
    m_HFOV = 360;
    m_VFOV = 180;
    m_Above = m_Below = 90;
    m_Symmetric = true;
    return true;
}

// Runs for ticking and unticking alike. A flat image becomes spherical with the horizon at half
// its height; a projection that is already panoramic is kept, so unticking and ticking again
// brings it back.
void ocPanoramicProperties::OnPanoramic(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    if (!IsPanoramicProjection(m_Projection))
    {
        m_Projection = ProjectionSpherical;
        m_Above = m_Below = m_Image->VFOVfromHFOV(m_HFOV, ProjectionSpherical, m_Image->m_Height * 0.5);
        m_Symmetric = true;
        m_VFOV = m_Above + m_Below;
    }
    ShowValues();
}

void ocPanoramicProperties::OnProjection(wxCommandEvent&)
{
    // Remembered before the transfer, which overwrites m_Projection with the button just clicked.
    const int before = m_Projection;
    if (!TransferDataFromWindow())
        return;
    // Between spherical and cylindrical the horizon is kept. A newly chosen cubic layout must fit
    // the image's shape, or the old projection returns and ShowValues checks its button again.
    // Other changes, such as cubic to spherical, leave the angles alone.
    if ((m_Projection == ProjectionSpherical && before == ProjectionCylindrical) ||
        (m_Projection == ProjectionCylindrical && before == ProjectionSpherical))
        KeepHorizon(before);
    else if (IsCubic() && m_Projection != before && !ApplyCubicLayout())
        m_Projection = before;
    ShowValues();
}

void ocPanoramicProperties::OnSymmetric(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // The total is kept and split evenly: 50 above and 30 below become 40 and 40. HFOV is then
    // derived from the new halves, except for cubic layouts.
    m_Above = m_Below = m_VFOV / 2;
    if (!IsCubic())
        m_HFOV = m_Image->HFOVfromVFOV(m_Above, m_Below, m_Projection);
    ShowValues();
}

// True only when the user edited the field and its value was accepted and transferred. Enter in an
// untouched field therefore recomputes nothing, and clearing the modified mark makes a second
// Enter do nothing either.
bool ocPanoramicProperties::TakeEnteredField(ocTextCtrl* field)
{
    // A value outside the field's range is refused before the other angles are computed from it.
    if (!field->IsModified() || !ocDialogLayout::FieldAccepted(this, field->GetId()) || !TransferDataFromWindow())
        return false;
    field->MarkClean();
    return true;
}

void ocPanoramicProperties::OnHFOVEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_HFOVField))
        return;
    if (!IsCubic())
    {
        if (m_Symmetric)
            m_Above = m_Below = m_Image->VFOVfromHFOV(m_HFOV, m_Projection, m_Image->m_Height / 2);
        else
        {
            // Splits the image at the horizon row and converts each part with the new HFOV; the
            // two parts add up to the full height, so nothing of the image is left out of the
            // total.
            const double row = m_Image->GetHorizonFromFOV(m_HFOV, m_Above, m_Below, m_Projection);
            m_Above = m_Image->VFOVfromHFOV(m_HFOV, m_Projection, row);
            m_Below = m_Image->VFOVfromHFOV(m_HFOV, m_Projection, m_Image->m_Height - row);
        }
        m_VFOV = m_Above + m_Below;
    }
    ShowValues();
}

void ocPanoramicProperties::OnVFOVEnter(wxCommandEvent&)
{
    if (!TakeEnteredField(m_VFOVField))
        return;
    // The entered total is split evenly, 90 becoming 45 and 45, and HFOV follows from it.
    m_Symmetric = true;
    m_Above = m_Below = m_VFOV / 2;
    if (!IsCubic())
        m_HFOV = m_Image->HFOVfromVFOV(m_Above, m_Below, m_Projection);
    ShowValues();
}

void ocPanoramicProperties::OnAboveBelowEnter(wxCommandEvent& event)
{
    // One handler serves both fields, so the event's id tells which one must have been edited.
    if (!TakeEnteredField(event.GetId() == ID_ABOVE ? m_AboveField : m_BelowField))
        return;
    // Entering one side leaves the other as it is; the total and HFOV follow from the pair.
    m_Symmetric = false;
    m_VFOV = m_Above + m_Below;
    if (!IsCubic())
        m_HFOV = m_Image->HFOVfromVFOV(m_Above, m_Below, m_Projection);
    ShowValues();
}

void ocPanoramicProperties::OnPanoramicUpdate(wxUpdateUIEvent& event)
{
    // Does not depend on m_Panoramic, unlike the other controls: an unticked box has to stay
    // enabled or it could not be ticked.
    event.Enable(m_Image->m_ProjectionEditable);
}

void ocPanoramicProperties::OnProjectionUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Panoramic && m_Image->m_ProjectionEditable);
}

void ocPanoramicProperties::OnFieldOfViewUpdate(wxUpdateUIEvent& event)
{
    // Also serves the symmetry box. The image permits changes of the angles separately from
    // changes of the projection.
    event.Enable(m_Panoramic && m_Image->m_FovEditable);
}

void ocPanoramicProperties::OnVFOVUpdate(wxUpdateUIEvent& event)
{
    // The opposite symmetry test to OnAboveBelowUpdate, so the user edits either the total or the
    // two sides, not both at once.
    event.Enable(m_Panoramic && m_Image->m_FovEditable && m_Symmetric);
}

void ocPanoramicProperties::OnAboveBelowUpdate(wxUpdateUIEvent& event)
{
    event.Enable(m_Panoramic && m_Image->m_FovEditable && !m_Symmetric);
}

void ocPanoramicProperties::OnOk(wxCommandEvent& event)
{
    // Returning without Skip keeps the event from the default handling that closes the dialog, so
    // the user can correct the value.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // Written unchanged, the values would make an image that follows its source's geometry fix
    // its own, and round the others to what the fields show.
    if (Values() == m_Opened)
    {
        event.Skip();
        return;
    }
    // Unticked means flat, whichever projection button is checked. The values go to the edited
    // image itself, even where InitDialog read them from the source it follows.
    m_Image->SetProjection(m_Panoramic ? m_Projection : static_cast<int>(ProjectionFlat));
    m_Image->m_HFov = m_HFOV;
    m_Image->m_VFovAbove = m_Above;
    m_Image->m_VFovBelow = m_Below;
    event.Skip();
}
