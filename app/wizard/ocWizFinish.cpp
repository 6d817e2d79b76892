/*
 * Runs the last wizard page, where the user picks internet or print output, a maximum or chosen
 * size and its unit, and then has the panorama built. Radio validators tie the button groups to
 * integer members, and EnableControls corrects those members to what the output format held by the
 * kind page allows. Because it can change them, it has to run before the values are shown, and a
 * changed choice goes from controls to members, through the correction and back to the controls.
 * OnWizardNext reads the controls, checks the size, saves the choices to the profile and only then
 * asks the frame to build.
 */
#include "wizard/ocWizFinish.h"

#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizMethod.h"

#include "dialogs/ocDialogLayout.h"
#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocSettingRanges.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImageInfo.h"
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWizFinish, ocWiz);

namespace
{
enum
{
    PixelsId = 12143,
    InchesId = 12144,
    CentimetresId = 12145,
    InternetId = 12347,
    PrintId = 12348,
    MaximumId = 12349,
    WidthId = 12350,
    HeightId = 12351,
    DimensionId = 12352,
};

wxString PreparationTip()
{
    return _("To control the image size in pixels, select the internet display option.  To control pixels/inch or "
             "pixels/cm, choose the printing option.");
}

wxString SizeTip()
{
    return _("Setting the image width and height determines the resolution of the final image.  You will have an "
             "opportunity to set the viewer size, create a thumbnail and limit the output file size (kilobytes) when "
             "you save the image.");
}

wxString CreateTip()
{
    return _("Select Next to create the panorama.  Be patient, it may take a while....");
}
}  // namespace

// The size and output choices, and Enter in the number field, go to OnChoice because they can
// change which controls are usable. The unit buttons have a lighter handler, since nothing else on
// the page depends on the unit.
wxBEGIN_EVENT_TABLE(ocWizFinish, ocWiz)
    EVT_UPDATE_UI(ocWiz::FinishPage, ocWiz::OnWizUpdate)
    EVT_RADIOBUTTON(InternetId, ocWizFinish::OnChoice)
    EVT_RADIOBUTTON(PrintId, ocWizFinish::OnChoice)
    EVT_RADIOBUTTON(MaximumId, ocWizFinish::OnChoice)
    EVT_RADIOBUTTON(WidthId, ocWizFinish::OnChoice)
    EVT_RADIOBUTTON(HeightId, ocWizFinish::OnChoice)
    EVT_TEXT_ENTER(DimensionId, ocWizFinish::OnChoice)
    EVT_RADIOBUTTON(PixelsId, ocWizFinish::OnUnits)
    EVT_RADIOBUTTON(InchesId, ocWizFinish::OnUnits)
    EVT_RADIOBUTTON(CentimetresId, ocWizFinish::OnUnits)
wxEND_EVENT_TABLE()

ocWizFinish::ocWizFinish(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_InternetRadio(nullptr),
      m_PrintRadio(nullptr),
      m_TipText1(nullptr),
      m_MaximumRadio(nullptr),
      m_WidthRadio(nullptr),
      m_HeightRadio(nullptr),
      m_DimensionText(nullptr),
      m_PixelsRadio(nullptr),
      m_InchesRadio(nullptr),
      m_CentimetresRadio(nullptr),
      m_TipText2(nullptr),
      m_TipText3(nullptr)
{
    m_TipKey = wxS("Instructions for Create your panorama");
    // The default of -1 means no size was given: IsPageComplete accepts a chosen width or height
    // only when the number is above zero.
    m_Dimension = GetProfileDecimal("dimension", -1.0, ocSettingRange::kDimension);
    // The stored integers select radio buttons and steer EnableControls, so they are clamped to
    // their ranges in case the profile holds something else.
    m_PrepareImage = ocSettingRange::kPrepareImage.Clamp(GetProfileInt("prepare image", 1));
    m_Units = ocSettingRange::kUnits.Clamp(GetProfileInt("units", 0));
    m_SpecifyDimension = ocSettingRange::kSpecifyDimension.Clamp(GetProfileInt("specify dimension", 0));
    m_ShowSourceImages = false;
    m_HideComputedThumbnails = false;
    m_ShowComputedThumbnails = false;
    Create(wizard, FinishPage);
}

// Reads the format from the kind page at each call, so a change made there is seen here. Without a
// frame or a kind page the plain image format is assumed, which allows both internet and print.
wxString ocWizFinish::OutputFormat() const
{
    return m_Frame && m_Frame->m_WizKind ? m_Frame->m_WizKind->m_PanoramaType : wxString("Image file only");
}

// ---- controls ----

wxSizer* ocWizFinish::DimensionRow()
{
    // Only arranges controls that already exist; CreateControls has to make the field and the
    // three unit buttons first.
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(5, 5);
    row->Add(m_DimensionText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* units = new wxBoxSizer(wxVERTICAL);
    row->Add(units, 0, wxALIGN_CENTER_VERTICAL);
    units->Add(m_PixelsRadio, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    units->Add(m_InchesRadio, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    units->Add(m_CentimetresRadio, 0, wxALL, 5);
    return row;
}

wxSizer* ocWizFinish::TipRow(wxStaticText* tip, bool spacer)
{
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    if (spacer)
        row->Add(5, 5);
    row->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
    // Proportion 1 gives the text all the width the picture leaves.
    row->Add(tip, 1, wxALL, 5);
    return row;
}

void ocWizFinish::CreateControls()
{
    // Cleared before the children are destroyed, so that no member points at a deleted control
    // while the page is rebuilt. EnableControls takes a null m_MaximumRadio to mean that there are
    // no controls yet.
    m_InternetRadio = m_PrintRadio = m_MaximumRadio = m_WidthRadio = m_HeightRadio = nullptr;
    m_PixelsRadio = m_InchesRadio = m_CentimetresRadio = nullptr;
    m_DimensionText = nullptr;
    m_TipText1 = m_TipText2 = m_TipText3 = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Create your panorama")), 0, wxALL, 5);
    if (m_Layout == WizardLayoutFloating)
        top->Add(NewPicture("wizard_bitmaps/wiz_final.xpm"), 0, wxALIGN_RIGHT | wxALL, 5);

    // Creation order matters: wxRB_GROUP starts a group, and the radio buttons made after it
    // belong to that group until the next one with the style. Moving a button changes its group
    // and the number it stands for. Here internet is 0 and print is 1.
    m_InternetRadio = new wxRadioButton(this, InternetId, _("Prepare image for internet display"),
                                        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_InternetRadio->SetValidator(ocRadioValidator(&m_PrepareImage, 0, true));
    m_PrintRadio = new wxRadioButton(this, PrintId, _("Prepare image for printing"));
    if (m_Layout == WizardLayoutFloating)
        m_TipText1 = NewTipText(wxID_STATIC);
    m_MaximumRadio =
        new wxRadioButton(this, MaximumId, _("Maximum size"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    // One validator on the group's first button serves all three: 0 is the maximum size, 1 the
    // width and 2 the height.
    m_MaximumRadio->SetValidator(ocRadioValidator(&m_SpecifyDimension, 0, true));
    m_WidthRadio = new wxRadioButton(this, WidthId, _("Image width"));
    m_HeightRadio = new wxRadioButton(this, HeightId, _("Image height"));
    // Without wxTE_PROCESS_ENTER the field would send no Enter event, and OnChoice would not run
    // for typed numbers.
    m_DimensionText = new ocTextCtrl(this, DimensionId, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                                     ocNumberValidator(&m_Dimension, 113, 1.0, "%.4g", nullptr));
    m_PixelsRadio = new wxRadioButton(this, PixelsId, _("pixels"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    // Units count in button order: 0 pixels, 1 inches, 2 centimetres. EnableControls and
    // SizeCanBeMade rely on these numbers.
    m_PixelsRadio->SetValidator(ocRadioValidator(&m_Units, 0, true));
    m_InchesRadio = new wxRadioButton(this, InchesId, _("inches"));
    m_CentimetresRadio = new wxRadioButton(this, CentimetresId, _("cm"));
    if (m_Layout == WizardLayoutFloating)
        m_TipText2 = NewTipText(wxID_STATIC);
    m_TipText3 = NewTipText(wxID_STATIC);

    const int upper = wxLEFT | wxRIGHT | wxTOP;
    top->Add(m_InternetRadio, 0, upper, 5);
    top->Add(m_PrintRadio, 0, wxALL, 5);
    wxBoxSizer* sizes = new wxBoxSizer(wxVERTICAL);
    for (wxRadioButton* radio : {m_MaximumRadio, m_WidthRadio, m_HeightRadio})
        sizes->Add(radio, 0, wxEXPAND | upper, 5);
    sizes->Add(DimensionRow());
    switch (m_Layout)
    {
    case WizardLayoutHorizontal:
    {
        top->Add(5, 5);
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 1, wxEXPAND);
        row->Add(sizes);
        row->Add(TipRow(m_TipText3, true), 1, wxEXPAND);
        break;
    }
    case WizardLayoutVertical:
        top->Add(5, 5);
        top->Add(sizes);
        // The stretch takes up the spare height and pushes the tip to the bottom of the page.
        top->AddStretchSpacer();
        top->Add(TipRow(m_TipText3, false), 0, wxEXPAND);
        break;
    // The floating layout lands here; it is the one for which the first two tips were created
    // above.
    default:
        top->Add(TipRow(m_TipText1, false), 0, wxEXPAND);
        top->Add(sizes);
        top->Add(TipRow(m_TipText2, false), 0, wxEXPAND);
        top->Add(TipRow(m_TipText3, false), 0, wxEXPAND);
        break;
    }
    ocWiz::CreateControls();
}

// ---- data ----

void ocWizFinish::EnableControls()
{
    // Works in two stages: first the members are forced to a combination the format supports,
    // then, if the controls exist, labels and enabling follow from the members. For example, PSD
    // with internet (0) and pixels (0) becomes print (1) and inches (1).
    const wxString format = OutputFormat();
    bool printing = true;
    bool internet = true;
    bool pixels = true;
    if (format == wxS("PSD"))
    {
        internet = pixels = false;
        m_PrepareImage = 1;
    }
    else if (format != wxS("Image file only"))
    {
        ocExport* exporter = nullptr;
        ExportList& exporters = app->m_exportList;
        // Finds the first exporter whose type name equals the format, passing over records without
        // m_fromExtension and filters that are not an ocExport. If none matches, both output
        // choices are disabled and the value falls to 0.
        for (size_t i = 0; i < exporters.m_records.GetCount() && !exporter; ++i)
            if (exporters.m_records[i].m_fromExtension)
            {
                ocExport* candidate = dynamic_cast<ocExport*>(exporters.Filter(static_cast<int>(i)));
                if (candidate && candidate->TypeName() == format)
                    exporter = candidate;
            }
        printing = exporter && exporter->CanBePrinted();
        internet = exporter && exporter->CanCreateHtml();
        if (!printing)
            m_PrepareImage = 0;
        else if (!internet)
            m_PrepareImage = 1;
    }
    // Internet output is measured in pixels only, so a unit left over from printing is reset.
    // Printing keeps pixels as a choice except for PSD, where they turn into inches.
    if (m_PrepareImage == 0)
        m_Units = 0;
    else if (!pixels && m_Units == 0)
        m_Units = 1;
    // The page can be activated before its controls are made; the members are already corrected by
    // then.
    if (!m_MaximumRadio)
        return;
    // The same three size buttons serve both purposes, so their labels change with the output
    // choice.
    const bool print = m_PrepareImage == 1;
    m_MaximumRadio->SetLabel(print ? _("Default resolution") : _("Maximum size"));
    m_WidthRadio->SetLabel(print ? _("Printed width") : _("Image width"));
    m_HeightRadio->SetLabel(print ? _("Printed height") : _("Image height"));
    const bool sized = m_SpecifyDimension != 0;
    m_InternetRadio->Enable(internet);
    m_PrintRadio->Enable(printing);
    m_PixelsRadio->Enable(pixels && sized);
    m_InchesRadio->Enable(print && sized);
    m_CentimetresRadio->Enable(print && sized);
    m_DimensionText->Enable(sized);
}

bool ocWizFinish::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocWizFinish::TransferDataToWindow(bool all)
{
    // Must come first: it may change the members that the controls are about to show.
    EnableControls();
    return ocWiz::TransferDataToWindow(all);
}

void ocWizFinish::InitDialog()
{
    DoSetActive();
    ocWiz::InitDialog();
}

bool ocWizFinish::IsPageComplete()
{
    // Written as a negated comparison so that a value that is not a number also counts as
    // incomplete, along with zero and negatives.
    if (m_SpecifyDimension != 0 && !(m_Dimension > 0))
        return false;
    // At least two images are needed.
    return GetImageCount() > 1;
}

void ocWizFinish::DoSetActive()
{
    // Manual document stitching allows only a plain image, so the kind page's own choice is
    // overwritten. This has to happen before EnableControls, which reads it through OutputFormat.
    if (m_Frame && m_Frame->m_WizMethod && m_Frame->m_WizMethod->m_Method == StitchManualDocument &&
        m_Frame->m_WizKind)
        m_Frame->m_WizKind->m_PanoramaType = wxS("Image file only");
    EnableControls();
    ocWiz::DoSetActive();
}

void ocWizFinish::StoreWizardSettings(ocWizSettings& r)
{
    r.m_FinishSet = true;
    r.m_PrepareImage = m_PrepareImage;
    r.m_SpecifyDimension = m_SpecifyDimension;
    r.m_Dimension = m_Dimension;
    r.m_Units = m_Units;
}

wxArrayString ocWizFinish::TipTexts()
{
    const wxString texts[] = {PreparationTip(), SizeTip(), CreateTip()};
    return wxArrayString(WXSIZEOF(texts), texts);
}

// Same order as TipTexts. The first two are null outside the floating layout, so whoever uses the
// list must expect null entries.
std::vector<wxWindow*> ocWizFinish::InlineTips()
{
    return {m_TipText1, m_TipText2, m_TipText3};
}

bool ocWizFinish::SizeCanBeMade()
{
    // Only a size given in pixels can be compared with the limit, and the limit itself is still
    // accepted. Inches, centimetres and the maximum size pass unchecked here.
    if (m_SpecifyDimension == 0 || m_Units != 0 || m_Dimension <= ocImageLimits::kMaxSide)
        return true;
    app->MessageBox(Cor_Message(_("A panorama cannot be more than %1 pixels wide or high. Please enter a smaller "
                                  "number."),
                                wxString::Format("%lld", ocImageLimits::kMaxSide)),
                    wxOK | wxICON_EXCLAMATION, 0);
    if (m_DimensionText)
        m_DimensionText->SetFocus();
    return false;
}

int ocWizFinish::OnWizardNext()
{
    // The order matters: SizeCanBeMade looks at the members, which are current only after the
    // transfer. A result of -1 refuses the step.
    if (!Validate() || !TransferDataFromWindow() || !SizeCanBeMade())
        return -1;
    // A size that is not in use leaves the saved one alone. The unit is saved only for printing,
    // because internet output forces it to pixels and would wipe out the user's preferred print
    // unit.
    if (m_SpecifyDimension != 0)
    {
        WriteProfileFloat("dimension", m_Dimension);
        if (m_PrepareImage == 1)
            WriteProfileInt("units", m_Units);
    }
    // Other formats can force this value in EnableControls, so only the format that leaves the
    // choice free may update the saved preference.
    if (OutputFormat() == wxS("Image file only"))
        WriteProfileInt("prepare image", m_PrepareImage);
    WriteProfileInt("specify dimension", m_SpecifyDimension);
    if (ocWiz::OnWizardNext() == -1)
        return -1;
    if (m_Frame && m_Frame->WizardBuildProject())
        return 0;
    // The base class had already accepted the step when the build failed, so the frame's step
    // count is taken back by one and the page refuses to move on.
    if (m_Frame)
        --m_Frame->m_WizardStep;
    return -1;
}

int ocWizFinish::OnWizardBack()
{
    if (ocWiz::OnWizardBack() == -1)
        return -1;
    // Automatic stitching goes back to the kind page, other methods to the preview. A missing
    // method page counts as 0.
    const int method = m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : 0;
    return method == StitchAutomatic ? KindPage : PreviewPage;
}

wxBitmap ocWizFinish::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

// ---- handlers ----

void ocWizFinish::OnChoice(wxCommandEvent&)
{
    // The controls are read first, since DoSetActive works on the members and the second transfer
    // would otherwise overwrite the new choice with the old one. Switching from print in
    // centimetres to internet, for instance, reads 0 and 2, resets the unit to 0 and shows pixels
    // selected.
    if (!TransferDataFromWindow())
        return;
    DoSetActive();
    TransferDataToWindow();
}

void ocWizFinish::OnUnits(wxCommandEvent&)
{
    TransferDataFromWindow();
}
