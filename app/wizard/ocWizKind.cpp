/*
 * Lets the user choose the output format, a partial or full circle panorama, and the projection,
 * and keeps the three compatible. The format is held twice: as the fixed name that is stored and
 * compared, and as the translated text shown in the combo box, with conversions on each transfer.
 * Formats beyond the two built-in ones come from the application's exporters. What the exporter
 * can write and the lens on the camera page decide which projections are enabled. Next saves the
 * choices and picks the following page from the stitching method.
 */
#include "wizard/ocWizKind.h"

#include "dialogs/ocCameraProperties.h"
#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizSave.h"

#include "dialogs/ocNamedBitmap.h"
#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "services/ocApp.h"
#include "webexport/ocExport.h"

#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_CLASS(ocWizKind, ocWiz);

// The projection value for each radio button, in the order in which the buttons are created: 0
// spherical, 1 cylindrical, 2 perspective.
int ocWizKind::m_aiProjection[3] = {0, 1, 2};

namespace
{
enum
{
    TypeId = 12371,
    PartialId = 12372,
    FullCircleId = 12373,
    SphericalId = 11973,
    CylindricalId = 11974,
    PerspectiveId = 12003,
};

// Fixed names for the profile and for comparisons. They are never translated, so a stored choice
// survives a change of language; "PSD" is shown as "Layered Photoshop image".
const wchar_t* const ImageFileOnly = L"Image file only";
const wchar_t* const Layered = L"PSD";

wxString TypeTip()
{
    return _("Choose the type of VR viewer you want to use.  Press the Help button at the bottom of this dialog box "
             "to learn more about output formats.");
}

wxString CircleTip()
{
    return _("Choose 360 degree panorama to connect the ends of your picture into a ring.");
}

wxString ProjectionTip()
{
    return _("Most VR viewers require spherical or cylindrical projection.  For perspective projection, it is best to "
             "keep images under about 100 degrees.  When preparing an image for printing or static display, this "
             "option is an esthetic choice.");
}
}  // namespace

wxBEGIN_EVENT_TABLE(ocWizKind, ocWiz)
    EVT_UPDATE_UI(ocWiz::KindPage, ocWiz::OnWizUpdate)
    EVT_COMBOBOX(TypeId, ocWizKind::OnKindSelected)
    EVT_RADIOBUTTON(PartialId, ocWizKind::OnChoice)
    EVT_RADIOBUTTON(FullCircleId, ocWizKind::OnChoice)
    EVT_RADIOBUTTON(SphericalId, ocWizKind::OnChoice)
    EVT_RADIOBUTTON(CylindricalId, ocWizKind::OnChoice)
    EVT_RADIOBUTTON(PerspectiveId, ocWizKind::OnChoice)
wxEND_EVENT_TABLE()

ocWizKind::ocWizKind(ocFrame* frame, ocWizard* wizard)
    : ocWiz(frame, wizard),
      m_TypeCombo(nullptr),
      m_TipText1(nullptr),
      m_SampleBitmap(nullptr),
      m_TipText2(nullptr),
      m_SphericalRadio(nullptr),
      m_CylindricalRadio(nullptr),
      m_PerspectiveRadio(nullptr),
      m_TipText3(nullptr)
{
    m_TipKey = wxS("Instructions for Select panorama type");
    m_PanoramaType = GetProfileString("panorama type", ImageFileOnly);
    // -1 marks a profile without this key, since the page itself writes only 0 or 1.
    const int circle = GetProfileInt("360 degree panorama", -1);
    if (circle < 0)
    {
        // Types from before the 360 degree choice carried it in their name.
        m_Panorama360 = m_PanoramaType != wxS("Flat panorama");
        // The circle flag is taken from the old name before that name is replaced here. "Flat
        // panorama" gives a partial image file and "360 degree flat panorama" a full circle one.
        // Any other name is kept and counts as full circle, as does an empty profile, which starts
        // with the image file type.
        if (m_PanoramaType == wxS("Flat panorama") || m_PanoramaType == wxS("360 degree flat panorama"))
            m_PanoramaType = ImageFileOnly;
    }
    else
        m_Panorama360 = circle != 0;
    m_Projection = ocSettingRange::kWizardProjection.Clamp(GetProfileInt("projection", 0));
    // Perspective is not stored as a projection but as crop style 1 beside projection 0; this
    // turns the pair back into 2. OnWizardNext writes it the same way.
    if (GetProfileInt("crop style", 0) == 1)
        m_Projection = 2;
    Create(wizard, KindPage);
}

// The two built-in formats have no exporter to ask, so EnableProjection starts them with every
// projection allowed.
bool ocWizKind::PlainOutput() const
{
    return m_PanoramaType == ImageFileOnly || m_PanoramaType == Layered;
}

// Finds the exporter by comparing its type name with m_PanoramaType. The result is null when no
// exporter carries the name, for instance when the profile names one that is no longer installed,
// so callers must test it.
ocExport* ocWizKind::MatchingExporter() const
{
    ExportList& exporters = app->m_exportList;
    for (size_t i = 0; i < exporters.m_records.GetCount(); ++i)
    {
        if (!exporters.m_records[i].m_fromExtension)
            continue;
        ocExport* exporter = dynamic_cast<ocExport*>(exporters.Filter(static_cast<int>(i)));
        if (exporter && exporter->TypeName() == m_PanoramaType)
            return exporter;
    }
    return nullptr;
}

// ---- controls ----

void ocWizKind::CreateControls()
{
    // Cleared before DestroyChildren deletes the windows. The tips and the sample are created
    // again only in the floating layout and stay null in the others, while the three projection
    // buttons are created in every layout.
    m_TypeCombo = nullptr;
    m_TipText1 = m_TipText2 = m_TipText3 = nullptr;
    m_SampleBitmap = nullptr;
    m_SphericalRadio = m_CylindricalRadio = m_PerspectiveRadio = nullptr;
    DestroyChildren();

    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Select panorama type")), 0, wxALL, 5);
    wxStaticText* typeLabel = new wxStaticText(this, wxID_STATIC, _("Output format"));
    // The validator exchanges the displayed text, not a position, so the order of the entries
    // carries no meaning. The box is read-only, so only listed texts can be chosen.
    m_TypeCombo = new wxComboBox(this, TypeId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY, wxGenericValidator(&m_PanoramaTypeText));
    wxRadioButton* partial = new wxRadioButton(this, PartialId, _("Partial panorama"), wxDefaultPosition,
                                               wxDefaultSize, wxRB_GROUP);
    partial->SetValidator(ocRadioValidator(&m_Panorama360, false, true));
    wxRadioButton* circle = new wxRadioButton(this, FullCircleId, _("360 degree panorama"));
    // wxRB_GROUP ends the partial and full circle pair and starts the projection group. The
    // grouping rests on creation order, so a new radio button has to be created next to its own
    // group.
    m_SphericalRadio = new wxRadioButton(this, SphericalId, _("Spherical projection"), wxDefaultPosition,
                                         wxDefaultSize, wxRB_GROUP);
    m_SphericalRadio->SetValidator(ocRadioValidator(&m_Projection, m_aiProjection, true));
    m_CylindricalRadio = new wxRadioButton(this, CylindricalId, _("Cylindrical projection"));
    m_PerspectiveRadio = new wxRadioButton(this, PerspectiveId, _("Perspective projection"));
    const int upper = wxLEFT | wxRIGHT | wxTOP;

    if (m_Layout == WizardLayoutFloating)
    {
        auto tipRow = [this](wxStaticText* tip) {
            wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(5, 5);
            row->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxLEFT | wxTOP | wxBOTTOM, 5);
            row->Add(tip, 1, wxALL, 5);
            return row;
        };
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        row->Add(column, 1, wxALIGN_CENTER_VERTICAL);
        column->Add(typeLabel, 0, upper, 5);
        column->Add(m_TypeCombo, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        m_TipText1 = NewTipText(wxID_STATIC);
        column->Add(tipRow(m_TipText1), 0, wxEXPAND | wxBOTTOM, 5);
        column->Add(partial, 0, upper, 5);
        column->Add(circle, 0, wxALL, 5);
        m_SampleBitmap = NewPicture("wizard_bitmaps/wiz_ivr.xpm");
        row->Add(m_SampleBitmap, 0, wxALL, 5);
        m_TipText2 = NewTipText(wxID_STATIC);
        top->Add(tipRow(m_TipText2), 0, wxEXPAND | wxBOTTOM, 5);
        top->Add(m_SphericalRadio, 0, upper, 5);
        top->Add(m_CylindricalRadio, 0, upper, 5);
        top->Add(m_PerspectiveRadio, 0, wxALL, 5);
        m_TipText3 = NewTipText(wxID_STATIC);
        top->Add(tipRow(m_TipText3), 0, wxEXPAND | wxBOTTOM, 5);
    }
    else
    {
        // In the vertical layout the border of 5 is added on all sides, making each gap 5 + 2 x 5
        // = 15 high. Otherwise no side is flagged and the gap stays at 5.
        const int spacerFlags = wxALIGN_CENTER_HORIZONTAL | (m_Layout == WizardLayoutVertical ? wxALL : 0);
        wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
        top->Add(column, 0, wxEXPAND);
        column->Add(typeLabel, 0, upper, 5);
        column->Add(m_TypeCombo, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        column->Add(5, 5, 0, spacerFlags, 5);
        column->Add(partial, 0, upper, 5);
        column->Add(circle, 0, wxALL, 5);
        column->Add(5, 5, 0, spacerFlags, 5);
        column->Add(m_SphericalRadio, 0, upper, 5);
        column->Add(m_CylindricalRadio, 0, upper, 5);
        column->Add(m_PerspectiveRadio, 0, wxALL, 5);
    }

    // The two translated texts must match those in SetTypeText and TransferDataFromWindow exactly.
    // The exporters pass the same filter as in MatchingExporter, so every exporter listed can be
    // found again by its name.
    m_TypeCombo->Clear();
    m_TypeCombo->Append(_("Image file only"));
    m_TypeCombo->Append(_("Layered Photoshop image"));
    ExportList& exporters = app->m_exportList;
    for (size_t i = 0; i < exporters.m_records.GetCount(); ++i)
        if (exporters.m_records[i].m_fromExtension)
            if (ocExport* exporter = dynamic_cast<ocExport*>(exporters.Filter(static_cast<int>(i))))
                m_TypeCombo->Append(exporter->TypeName());
    ShowSample();
    ocWiz::CreateControls();
}

// ---- data ----

void ocWizKind::SetTypeText()
{
    // Exporter names are shown as they are; only the built-in formats have a translated text.
    if (m_PanoramaType == ImageFileOnly)
        m_PanoramaTypeText = _("Image file only");
    else if (m_PanoramaType == Layered)
        m_PanoramaTypeText = _("Layered Photoshop image");
    else
        m_PanoramaTypeText = m_PanoramaType;
}

// Sends the plain call through the overload below, so the combo text is renewed on either route.
bool ocWizKind::TransferDataToWindow()
{
    return TransferDataToWindow(false);
}

bool ocWizKind::TransferDataToWindow(bool all)
{
    // The combo's validator reads m_PanoramaTypeText, so the text must be renewed before the base
    // transfers it; otherwise a changed m_PanoramaType would not show.
    SetTypeText();
    return ocWiz::TransferDataToWindow(all);
}

bool ocWizKind::TransferDataFromWindow()
{
    // Runs the window's validators directly, bypassing ocWiz, and then turns the combo text back
    // into the fixed name. On failure m_PanoramaType keeps its value.
    if (!wxWindowBase::TransferDataFromWindow())
        return false;
    if (m_PanoramaTypeText == _("Image file only"))
        m_PanoramaType = ImageFileOnly;
    else if (m_PanoramaTypeText == _("Layered Photoshop image"))
        m_PanoramaType = Layered;
    else
        m_PanoramaType = m_PanoramaTypeText;
    return true;
}

void ocWizKind::InitDialog()
{
    SetTypeText();
    // A stored format that the list does not offer falls back to the image file.
    if (m_TypeCombo && m_TypeCombo->FindString(m_PanoramaTypeText) == wxNOT_FOUND)
        m_PanoramaType = ImageFileOnly;
    if (m_Projection < 0)
        m_Projection = 0;
    EnableProjection();
    if (m_PanoramaType != ImageFileOnly)
    {
        // An exporter may be listed and still lack what it needs. The check is silent here, so the
        // format falls back without a message; the layered format normally matches no exporter and
        // skips it.
        ocExport* exporter = MatchingExporter();
        if (exporter && !exporter->CheckInstallation(this, ExportCheckSilent))
            m_PanoramaType = ImageFileOnly;
    }
    ocWiz::InitDialog();
}

void ocWizKind::DoSetActive()
{
    // The camera page may have changed the lens since the last visit, so the allowed projections
    // are worked out again. The sample follows because it depends on the projection that results.
    EnableProjection();
    ShowSample();
    ocWiz::DoSetActive();
}

// Enables the radio buttons and corrects m_Projection and m_Panorama360, but does not move the
// selection on screen; OnKindSelected transfers the members to the window afterwards.
void ocWizKind::EnableProjection()
{
    bool spherical = true;
    bool cylindrical = true;
    bool perspective = true;
    if (!PlainOutput())
    {
        ocExport* exporter = MatchingExporter();
        // Without a matching exporter all three projections are closed.
        spherical = exporter && exporter->CanExportSpherical();
        cylindrical = exporter && exporter->CanExportCylindrical();
        perspective = exporter && exporter->CanExportConventional();
    }
    // A format index outside the table counts as a camera that is not a swing lens.
    ocWizCamera* camera = m_Frame ? m_Frame->m_WizCamera : nullptr;
    bool circle = true;
    // For a swing lens the lens alone decides: spherical is closed, and the other choices are open
    // only when a field of view above 0 is stored.
    if (camera && camera->FormatKind() == CameraTypeSwingLens)
    {
        spherical = false;
        // Without the lens's field of view nothing tells a set that goes round from a row whose
        // ends happen to look alike ("Document stitching").
        cylindrical = perspective = circle = camera->StoredHfov() > 0;
    }
    if (m_SphericalRadio)
    {
        m_SphericalRadio->Enable(spherical);
        m_CylindricalRadio->Enable(cylindrical);
        m_PerspectiveRadio->Enable(perspective);
    }
    if (wxWindow* full = FindWindow(FullCircleId))
        full->Enable(circle);
    if (!circle)
        m_Panorama360 = false;
    // Moves a projection that is no longer allowed to one that is. With a swing lens of known
    // field of view, spherical (0) becomes cylindrical (1). Perspective prefers spherical, then
    // cylindrical, and stays at 2 when neither is allowed.
    if (spherical && !cylindrical && m_Projection == 1)
        m_Projection = 0;
    else if (!spherical && cylindrical && m_Projection == 0)
        m_Projection = 1;
    else if (!perspective && m_Projection == 2)
        m_Projection = spherical ? 0 : cylindrical ? 1 : 2;
}

// Perspective shows the partial picture even for a full circle. Otherwise the format decides
// first, then the projection, then the circle: an exporter format with cylindrical projection and
// a full circle gives "wiz_qtvr".
wxString ocWizKind::SampleName() const
{
    if (m_Projection == 2)
        return wxS("wiz_cylinder_part");
    if (PlainOutput())
        return m_Panorama360 ? wxS("wiz_cylinder") : wxS("wiz_cylinder_part");
    if (m_Projection == 0)
        return m_Panorama360 ? wxS("wiz_ivr") : wxS("wiz_ivr_part");
    return m_Panorama360 ? wxS("wiz_qtvr") : wxS("wiz_qtvr_part");
}

void ocWizKind::ShowSample()
{
    if (!m_SampleBitmap)
        return;
    ocBitmap sample = ocNamedBitmap::GetByName(SampleName().wc_str());
    if (sample.ThisIsUnrealizedFor(m_SampleBitmap->GetBitmap()))
        return;
    m_SampleBitmap->SetBitmap(sample);
    // Paints the new picture at once instead of waiting for the next paint event.
    Update();
}

bool ocWizKind::IsPageComplete()
{
    return GetImageCount() > 1;
}

int ocWizKind::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    // Saved before the checks below, so the choices are remembered even when differing image sizes
    // or the base keep the wizard on this page.
    WriteProfileString("panorama type", m_PanoramaType);
    WriteProfileInt("360 degree panorama", m_Panorama360 ? 1 : 0);
    WriteProfileInt("projection", m_Projection == 2 ? 0 : m_Projection);
    WriteProfileInt("crop style", m_Projection == 2 ? 1 : 0);
    if (!SourcesHaveOneSize())
        return -1;
    // Only a refusal by the base counts; any other page it returns is replaced by the choice
    // below.
    if (ocWiz::OnWizardNext() == -1)
        return -1;
    // A manual method needs the stitch page in between, while automatic stitching goes straight to
    // the finish page. Without a method page, method 0 is assumed.
    const int method = m_Frame && m_Frame->m_WizMethod ? m_Frame->m_WizMethod->m_Method : 0;
    return method != StitchAutomatic ? StitchPage : FinishPage;
}

void ocWizKind::StoreWizardSettings(ocWizSettings& r)
{
    r.m_KindSet = true;
    r.m_PanoramaType = m_PanoramaType;
    r.m_360DegreePanorama = m_Panorama360;
    r.m_Projection = m_Projection;
}

wxArrayString ocWizKind::TipTexts()
{
    const wxString texts[] = {TypeTip(), CircleTip(), ProjectionTip()};
    return wxArrayString(WXSIZEOF(texts), texts);
}

// In the same order as TipTexts; all three are null outside the floating layout.
std::vector<wxWindow*> ocWizKind::InlineTips()
{
    return {m_TipText1, m_TipText2, m_TipText3};
}

wxBitmap ocWizKind::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

// ---- handlers ----

void ocWizKind::OnKindSelected(wxCommandEvent&)
{
    // Picking the current format again ends here, so neither the installation check nor the save
    // page's flag is triggered without a real change.
    const wxString previous = m_PanoramaType;
    if (!TransferDataFromWindow() || m_PanoramaType == previous)
        return;
    // EnableProjection may change the projection and the circle, so the sample is drawn and the
    // window refreshed only after it.
    EnableProjection();
    ShowSample();
    TransferDataToWindow();
    // This time the exporter may speak to the user. The result is not used, so the format stays
    // chosen even if the check fails; InitDialog tests it again.
    if (m_PanoramaType != ImageFileOnly)
        if (ocExport* exporter = MatchingExporter())
            exporter->CheckInstallation(this, ExportCheckInteractive);
    if (m_Frame && m_Frame->m_WizSave)
        m_Frame->m_WizSave->m_PresetFileType = true;
}

void ocWizKind::OnChoice(wxCommandEvent&)
{
    // The sample is picked from the members, so they are read from the radio buttons first.
    // EnableProjection is not needed, because what is allowed depends on the format and the
    // camera, not on these buttons.
    if (TransferDataFromWindow())
        ShowSample();
}
