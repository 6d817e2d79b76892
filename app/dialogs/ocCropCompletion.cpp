/*
 * Edits the crop rectangle of the image window through typed and ticked fields. The rectangle in
 * the crop image is the real state, and the members are a copy of it that validators tie to the
 * fields. The size, angle, symmetry and lock handlers take the fields with BeginEdit, change the
 * rectangle, clear m_DefaultCrop and end in ShowCrop, which reads the rectangle back. SetWindow
 * has to supply the window and the crop image first; until then there is no rectangle to change.
 * OK stores the style in the document and hands the style and the default flag to the crop image.
 */
#include "dialogs/ocCropCompletion.h"

#include "decorations/ocWindow.h"
#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocCropCompletion, ocCompletion);

// The ranges rely on the numbering in the header: ID_LEFT to ID_BELOW is 12010 to 12014 and takes
// in ID_VTOTAL, while ID_WIDTH to ID_BELOW starts at 12008. ID_HTOTAL is 11957, outside both, so
// it needs entries of its own. A new field id must either fall inside a range or be listed
// separately.
wxBEGIN_EVENT_TABLE(ocCropCompletion, ocCompletion)
    EVT_RADIOBUTTON(ocCropCompletion::ID_RECTANGULAR, ocCropCompletion::OnStyle)
    EVT_RADIOBUTTON(ocCropCompletion::ID_PERSPECTIVE, ocCropCompletion::OnStyle)
    EVT_CHECKBOX(ocCropCompletion::ID_HSYMMETRIC, ocCropCompletion::OnSymmetric)
    EVT_CHECKBOX(ocCropCompletion::ID_VSYMMETRIC, ocCropCompletion::OnSymmetric)
    EVT_CHECKBOX(ocCropCompletion::ID_FIXED_HORIZON, ocCropCompletion::OnLock)
    EVT_CHECKBOX(ocCropCompletion::ID_FIXED_WIDTH, ocCropCompletion::OnLock)
    EVT_TEXT_ENTER(ocCropCompletion::ID_WIDTH, ocCropCompletion::OnWidth)
    EVT_TEXT_ENTER(ocCropCompletion::ID_HEIGHT, ocCropCompletion::OnHeight)
    EVT_TEXT_ENTER(ocCropCompletion::ID_HTOTAL, ocCropCompletion::OnAngles)
    EVT_COMMAND_RANGE(ocCropCompletion::ID_LEFT, ocCropCompletion::ID_BELOW, wxEVT_TEXT_ENTER,
                      ocCropCompletion::OnAngles)
    EVT_TEXT(ocCropCompletion::ID_HTOTAL, ocCropCompletion::OnTextChanged)
    EVT_COMMAND_RANGE(ocCropCompletion::ID_WIDTH, ocCropCompletion::ID_BELOW, wxEVT_TEXT,
                      ocCropCompletion::OnTextChanged)
    EVT_BUTTON(wxID_OK, ocCropCompletion::OnOkClick)
    EVT_UPDATE_UI(ocCropCompletion::ID_PERSPECTIVE, ocCropCompletion::OnPerspectiveUpdate)
    EVT_UPDATE_UI(ocCropCompletion::ID_WIDTH, ocCropCompletion::OnSizeUpdate)
    EVT_UPDATE_UI(ocCropCompletion::ID_HEIGHT, ocCropCompletion::OnSizeUpdate)
    EVT_UPDATE_UI(ocCropCompletion::ID_HTOTAL, ocCropCompletion::OnAngleUpdate)
    EVT_UPDATE_UI_RANGE(ocCropCompletion::ID_LEFT, ocCropCompletion::ID_BELOW, ocCropCompletion::OnAngleUpdate)
wxEND_EVENT_TABLE()

using namespace ocCropVector;

namespace
{
const long kBounded = ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM;

// One labelled number field in a group's two-column grid.
void AddField(wxWindow* parent, wxSizer* grid, const wxString& label, int id, const wxValidator& validator)
{
    grid->Add(ocDialogLayout::CreateFieldLabel(parent, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    grid->Add(ocDialogLayout::CreateNumberField(parent, id, validator), 0, wxALL, 3);
}

// A group of labelled fields, `fields` to a row.
wxSizer* AddGroup(wxWindow* parent, wxSizer* top, const wxString& caption, int fields = 1)
{
    wxStaticBoxSizer* group = ocDialogLayout::CreateGroup(parent, caption, wxVERTICAL);
    // Each field takes two columns, one for its label and one for its box. With two fields to a
    // row the grid has four columns, so W and H come out side by side.
    wxFlexGridSizer* grid = new wxFlexGridSizer(2 * fields, 0, 0);
    group->Add(grid, 0, wxALL, 2);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    return grid;
}
}  // namespace

ocCropCompletion::ocCropCompletion() : ocCropCompletion(nullptr, nullptr, nullptr)
{
}

ocCropCompletion::ocCropCompletion(ocPanoramaDoc* doc, ocImage* source, wxWindow* parent)
    : ocCompletion(ID_DIALOG, wxString(), wxString()),
      m_CropStyle(0),
      m_DefaultCrop(false),
      m_FOVKnown(false),
      m_Perspective(false),
      m_CroppedWidth(0),
      m_CroppedHeight(0),
      m_HTotal(0),
      m_Left(0),
      m_Right(0),
      m_HSymmetric(false),
      m_VTotal(0),
      m_Above(0),
      m_Below(0),
      m_VSymmetric(false),
      m_FixedHorizon(false),
      m_FixedWidth(false),
      m_CropWindow(nullptr),
      m_CropImage(nullptr)
{
    // The window and the crop image stay null until SetWindow, so the members are still zero when
    // the controls are built.
    m_doc = doc;
    m_source = source;
    Create(parent, ID_DIALOG, "Crop image", wxDefaultPosition, wxDefaultSize, ocDialogLayout::ToolStyle);
}

bool ocCropCompletion::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style)
{
    ocDialogLayout::CreateTool(this, parent, id, title, pos, size, style);
    CentreOnParent(wxBOTH);
    return true;
}

void ocCropCompletion::CreateControls()
{
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* tool = ocDialogLayout::CreateGroup(this, _("Cropping tool"), wxVERTICAL);
    tool->Add(new wxRadioButton(this, ID_RECTANGULAR, _("Rectangular cropping"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP, ocRadioValidator(&m_Perspective, false, true)),
              0, wxALL, 3);
    tool->Add(new wxRadioButton(this, ID_PERSPECTIVE, _("Perspective cropping")), 0, wxALL, 3);
    // Ties each box to the member it shows. The validators keep these addresses, so the members
    // must live as long as the controls.
    const struct
    {
        int id;
        wxString label;
        bool* value;
    } boxes[] = {{ID_HSYMMETRIC, _("Horizontally symmetric"), &m_HSymmetric},
                 {ID_VSYMMETRIC, _("Vertically symmetric"), &m_VSymmetric},
                 {ID_FIXED_HORIZON, _("Fixed horizon line"), &m_FixedHorizon},
                 {ID_FIXED_WIDTH, _("Fixed width"), &m_FixedWidth}};
    for (const auto& box : boxes)
        tool->Add(new wxCheckBox(this, box.id, box.label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(box.value)),
                  0, wxALL, 3);
    top->Add(tool, 0, wxEXPAND | wxALL, 5);

    // Width and height share a row, so that the panel fits a small screen whole.
    wxSizer* size = AddGroup(this, top, _("Cropped image size (pixels)"), 2);
    const ocIntRange side = ocSettingRange::kCropSide;
    AddField(this, size, _("W"), ID_WIDTH, ocNumberValidator(&m_CroppedWidth, kBounded, side.low, side.high, nullptr));
    AddField(this, size, _("H"), ID_HEIGHT, ocNumberValidator(&m_CroppedHeight, kBounded, side.low, side.high, nullptr));

    wxSizer* across = AddGroup(this, top, _("Horizontal field of view (degrees)"));
    using namespace ocSettingRange;
    // A null grid marks the rows of the vertical group. That group is made when the loop meets the
    // first such row, the fourth, and the fifth and sixth reuse it. Its box is thus created after
    // the horizontal fields and lands below them, in creation order as well as in the layout.
    const struct
    {
        wxSizer* grid;
        wxString label;
        int id;
        double* value;
        ocDecimalRange range;
    } angles[] = {{across, _("Total"), ID_HTOTAL, &m_HTotal, kCropWidthAngle},
                  {across, ocDialogLayout::ContextLabel("hfov~Left"), ID_LEFT, &m_Left, kCropSideAngle},
                  {across, ocDialogLayout::ContextLabel("hfov~Right"), ID_RIGHT, &m_Right, kCropSideAngle},
                  {nullptr, _("Total"), ID_VTOTAL, &m_VTotal, kCropHeightAngle},
                  {nullptr, ocDialogLayout::ContextLabel("vfov~Above"), ID_ABOVE, &m_Above, kCropVerticalAngle},
                  {nullptr, ocDialogLayout::ContextLabel("vfov~Below"), ID_BELOW, &m_Below, kCropVerticalAngle}};
    wxSizer* upDown = nullptr;
    for (const auto& angle : angles)
    {
        wxSizer* grid = angle.grid;
        if (!grid)
        {
            if (!upDown)
                upDown = AddGroup(this, top, _("Vertical field of view (degrees)"));
            grid = upDown;
        }
        // While the field of view is unknown the angles show empty and are not read back.
        AddField(this, grid, angle.label, angle.id,
                 ocNumberValidator(angle.value, kBounded, angle.range.low, angle.range.high, "%.1f", &m_FOVKnown));
    }

    top->Add(ocDialogLayout::CreateButtonRow(this), 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
}

ocCropRect* ocCropCompletion::GetCropRect()
{
    return m_CropImage ? m_CropImage->GetCropRect(m_CropWindow) : nullptr;
}

void ocCropCompletion::GetDimensions()
{
    ocCropRect* rect = GetCropRect();
    if (!rect)
        return;
    // The totals are not read from the rectangle but summed from its sides: 30 degrees left and 45
    // right show as 75. The angles count as known only with a focal length above zero, and
    // m_FOVKnown then governs both their enabling and their validators.
    rect->GetPanoramicAttributes();
    m_CroppedWidth = rect->m_OutputWidth;
    m_CroppedHeight = rect->m_OutputHeight;
    m_Left = rect->m_AngleLeft;
    m_Right = rect->m_AngleRight;
    m_HTotal = m_Left + m_Right;
    m_Above = rect->m_AngleAbove;
    m_Below = rect->m_AngleBelow;
    m_VTotal = m_Above + m_Below;
    m_FOVKnown = rect->m_FocalLength > 0;
    m_HSymmetric = rect->m_HSymmetric;
    m_VSymmetric = rect->m_VSymmetric;
    m_FixedHorizon = rect->m_FixedHorizon;
    m_FixedWidth = rect->m_FixedWidth;
}

void ocCropCompletion::ShowCrop()
{
    GetDimensions();
    // The enabling first, so that the angle fields of an unknown field of view show empty.
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    TransferDataToWindow(true);
}

bool ocCropCompletion::BeginEdit(const wxCommandEvent& event)
{
    // Set before the checks, so even a refused entry leaves the panel marked as changed. The field
    // test applies to Enter alone, since a check box has no number to refuse. The transfer then
    // reads the whole panel, not just the control that sent the event.
    m_unappliedChanges = true;
    // An entered field outside its range changes nothing.
    if (event.GetEventType() == wxEVT_TEXT_ENTER && !ocDialogLayout::FieldAccepted(this, event.GetId()))
        return false;
    return TransferDataFromWindow();
}

void ocCropCompletion::RefusePerspectiveUnlessPossible()
{
    // A missing crop image counts as one that cannot correct perspective. Both members change
    // together, because m_CropStyle is what gets saved while m_Perspective drives the radio
    // buttons and the size fields.
    if (m_Perspective && !(m_CropImage && m_CropImage->CanCorrectPerspective()))
    {
        m_Perspective = false;
        m_CropStyle = CropRectPlain;
    }
}

void ocCropCompletion::OnStyle(wxCommandEvent& event)
{
    // This handler does without BeginEdit: numbers typed but not entered are dropped, as the new
    // rectangle overwrites them in ShowCrop. The style is set on the crop image before
    // DefaultCropRect is asked for a rectangle.
    m_unappliedChanges = true;
    m_Perspective = event.GetId() == ID_PERSPECTIVE;
    m_CropStyle = m_Perspective ? CropRectPerspective : CropRectPlain;
    if (m_CropImage)
    {
        m_CropImage->SetDefaultCropRectStyle(static_cast<CropRectStyle>(m_CropStyle));
        if (m_CropWindow)
        {
            // The default rectangle of the new style replaces whatever was edited before.
            m_CropWindow->DiscardDecorations(nullptr);
            m_CropWindow->AddHeadDecoration(m_CropImage->DefaultCropRect());
            m_DefaultCrop = true;
            m_CropWindow->Invalidate();
        }
    }
    ShowCrop();
}

void ocCropCompletion::OnSymmetric(wxCommandEvent& event)
{
    if (!BeginEdit(event))
        return;
    if (ocCropRect* rect = GetCropRect())
    {
        // Both flags are passed although one box was clicked; BeginEdit has just read the two of
        // them from the window.
        rect->SetSymmetric(m_HSymmetric, m_VSymmetric);
        m_DefaultCrop = false;
    }
    ShowCrop();
}

void ocCropCompletion::OnLock(wxCommandEvent& event)
{
    if (!BeginEdit(event))
        return;
    if (ocCropRect* rect = GetCropRect())
    {
        if (event.GetId() == ID_FIXED_HORIZON)
            rect->m_FixedHorizon = m_FixedHorizon;
        else
            rect->m_FixedWidth = m_FixedWidth;
        m_DefaultCrop = false;
    }
    ShowCrop();
}

void ocCropCompletion::OnWidth(wxCommandEvent& event)
{
    if (!BeginEdit(event))
        return;
    if (ocCropRect* rect = GetCropRect())
    {
        // Invalidated here at its old place and again after ComputeCorners at its new one, so that
        // both areas are redrawn.
        rect->Invalidate();
        // The crop stays centred on the middle of its horizon line.
        const Vector2 middle = (rect->m_Start + rect->m_End) / 2;
        // Half the width goes to each side of the middle. A width of 400 around (500, 300) with
        // direction (1, 0) puts the ends at (300, 300) and (700, 300). The distance equals the
        // typed width only if m_Direction has length one. Multiplying by 0.5 keeps the half pixel
        // of an odd width.
        const double half = m_CroppedWidth * 0.5;
        rect->m_Start = middle - half * rect->m_Direction;
        rect->m_End = middle + half * rect->m_Direction;
        rect->ComputeCorners();
        rect->Invalidate();
        m_DefaultCrop = false;
    }
    ShowCrop();
}

void ocCropCompletion::OnHeight(wxCommandEvent& event)
{
    if (!BeginEdit(event))
        return;
    if (ocCropRect* rect = GetCropRect())
    {
        rect->Invalidate();
        // These are the rectangle's own distances in pixels, not the panel's members of the same
        // names, which hold degrees. The typed height is split evenly about the horizon line, so a
        // crop with 200 above and 100 below becomes 150 and 150 when 300 is entered.
        rect->m_Above = rect->m_Below = m_CroppedHeight * 0.5;
        rect->ComputeCorners();
        rect->Invalidate();
        m_DefaultCrop = false;
    }
    ShowCrop();
}

void ocCropCompletion::OnAngles(wxCommandEvent& event)
{
    if (!BeginEdit(event))
        return;
    if (ocCropRect* rect = GetCropRect())
    {
        // SetFOV takes the four sides, so an entered total is first halved: 90 becomes 45 and 45.
        // An entered side is used as it was typed.
        if (event.GetId() == ID_HTOTAL)
            m_Left = m_Right = m_HTotal / 2;
        else if (event.GetId() == ID_VTOTAL)
            m_Above = m_Below = m_VTotal / 2;
        // Checked before SetFOV, so a refused pair never reaches the rectangle. Returning without
        // ShowCrop leaves the typed text in its field.
        if (!VerticalViewAccepted(event.GetId()))
            return;
        rect->SetFOV(m_Left, m_Right, m_Above, m_Below);
        m_DefaultCrop = false;
    }
    ShowCrop();
}

// Above and below, each within its own bounds, must still make a vertical field of view of at least
// what its total takes: less puts the crop's top edge below its bottom one. A side that does not
// is refused as its field's validator refuses a number, with the bounds the other side leaves it.
bool ocCropCompletion::VerticalViewAccepted(int id)
{
    using namespace ocSettingRange;
    if (m_Above + m_Below >= kCropHeightAngle.low)
        return true;
    // The blame falls on the field just entered if it is ID_BELOW, and otherwise on ID_ABOVE, also
    // when the entry was a horizontal angle.
    const int side = id == ID_BELOW ? ID_BELOW : ID_ABOVE;
    double refused = side == ID_BELOW ? m_Below : m_Above;
    const double other = side == ID_BELOW ? m_Above : m_Below;
    // The lower bound is what the other side leaves. If the total had to be at least 1 and below
    // were -20, above would need 1 + 20 = 21 or more, unless its own minimum is higher still. The
    // validator works on the local copy, so the member is not touched.
    ocNumberValidator bounds(&refused, kBounded, std::max(kCropVerticalAngle.low, kCropHeightAngle.low - other),
                             kCropVerticalAngle.high, "%.1f", nullptr);
    // The validator must know its field before it can check the text in it. The field's own
    // validator stays in place.
    bounds.SetWindow(FindWindow(side));
    bounds.Validate(this);
    // The members go back to what the crop holds; the refused text stays to be mended.
    GetDimensions();
    return false;
}

void ocCropCompletion::OnTextChanged(wxCommandEvent& event)
{
    // Text events also arrive when ShowCrop fills the fields. IsModified is true for what the user
    // typed and not for what the program set, so a mere refresh does not count as a change.
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    if (field && field->IsModified())
        m_unappliedChanges = true;
}

void ocCropCompletion::OnOkClick(wxCommandEvent& event)
{
    // Returning without Skip ends the click here, so the usual OK handling does not follow and the
    // user can mend the field.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // A field still being edited gives up the focus before the crop is stored.
    SetFocus();
    if (m_doc)
        SaveToDocument(m_doc);
    if (m_CropWindow && m_CropImage)
        m_CropImage->SetDefaultCrop(m_DefaultCrop, static_cast<CropRectStyle>(m_CropStyle));
    event.Skip();
}

void ocCropCompletion::OnPerspectiveUpdate(wxUpdateUIEvent& event)
{
    // The same condition as in RefusePerspectiveUnlessPossible; the two must agree, or a style
    // could be chosen that the next load takes back.
    event.Enable(m_CropImage && m_CropImage->CanCorrectPerspective());
}

void ocCropCompletion::OnSizeUpdate(wxUpdateUIEvent& event)
{
    event.Enable(!m_Perspective);
}

void ocCropCompletion::OnAngleUpdate(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const bool total = id == ID_HTOTAL || id == ID_VTOTAL;
    // A symmetric direction is typed as its total and an asymmetric one as its two sides. With
    // m_HSymmetric set, ID_HTOTAL is enabled and ID_LEFT and ID_RIGHT are not. Ids other than the
    // three horizontal ones follow m_VSymmetric.
    const bool symmetric = (id == ID_HTOTAL || id == ID_LEFT || id == ID_RIGHT) ? m_HSymmetric : m_VSymmetric;
    event.Enable(m_FOVKnown && symmetric == total);
}

void ocCropCompletion::SaveToDocument(ocPanoramaDoc* doc)
{
    // The document receives the style alone; the default flag goes to the crop image in OnOkClick.
    doc->m_CropStyle = m_CropStyle;
    ocCompletion::SaveToDocument(doc);
}

void ocCropCompletion::LoadFromDocument(ocPanoramaDoc* doc)
{
    m_CropStyle = doc->m_CropStyle;
    m_DefaultCrop = true;
    m_Perspective = m_CropStyle == CropRectPerspective;
    ocCompletion::LoadFromDocument(doc);
    // Skipped without a crop image, since its absence would count as unable to correct perspective
    // and the style just loaded would be lost. SetWindow repeats the test once the image is known.
    if (m_CropImage)
    {
        m_DefaultCrop = m_CropImage->m_DefaultCrop;
        RefusePerspectiveUnlessPossible();
    }
    ShowCrop();
}

void ocCropCompletion::SetWindow(ocActivatedWindow* window)
{
    ocCompletion::SetWindow(window);
    m_CropWindow = dynamic_cast<ocWindow*>(window);
    // The image must be in place before the calls below, which both depend on it. A null window,
    // or a result that is not a crop image, leaves it null: the style falls back to rectangular
    // and the fields keep their last values.
    m_CropImage = window ? dynamic_cast<ocCropImage*>(window->GetResultImage()) : nullptr;
    if (m_CropImage)
        m_DefaultCrop = m_CropImage->m_DefaultCrop;
    RefusePerspectiveUnlessPossible();
    ShowCrop();
}

void ocCropCompletion::DecorationChanged(ocDecoration*)
{
    // A rectangle changed in the window is no longer the default one, just as after a typed entry.
    m_unappliedChanges = true;
    m_DefaultCrop = false;
    ShowCrop();
}
