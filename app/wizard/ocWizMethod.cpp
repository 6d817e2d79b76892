/*
 * Offers the stitching method as one group of four radio buttons and carries the choice to the
 * profile, the wizard panorama and the stored settings. m_Method holds the choice; the validator
 * on the first button connects it with the group, so a transfer from the window must run before
 * m_Method is read. CreateControls makes the buttons first, then PhotoBlock and DocumentBlock look
 * them up by id to place them. OnWizardNext applies the choice and picks the page that follows.
 */
#include "wizard/ocWizMethod.h"

#include "frame/ocFrame.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocRadioValidator.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "document/ocSettingRanges.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(ocWizMethod, ocWiz);

namespace
{
enum
{
    AutomaticId = 12383,
    SemiAutomaticId = 12384,
    ManualId = 12385,
    DocumentId = 12386,
    PhotoHeadingId = 12387,
    DocumentHeadingId = 12388,
    TipTextId = 12389,
};

// The four descriptions, in method order.
wxArrayString MethodDescriptions()
{
    wxArrayString texts;
    texts.Add(_("Fully automatic photo stitching may be used if the camera's frontal tilt (pitch) is zero and the "
                "lateral tilt (roll) is  identical for all images.  This option will give excellent results if you "
                "have used a tripod and leveled the camera properly."));
    texts.Add(_("Semi-automatic photo stitching is recommended if you used a tripod but the camera tilt angles are "
                "unknown.  You'll place stitching points on one or more pairs of images.  The Oculith will "
                "determine the camera tilt angles and apply the same values to all images."));
    texts.Add(_("Manual photo stitching is recommended for hand held images where the tilt angles may be different "
                "for different images.  You'll place stitching points on all pairs of images so that The Oculith "
                "can determine the tilt angles."));
    texts.Add(_("Manual document stitching is recommended for documents that were scanned in sections.  You'll "
                "place stitching points on all pairs of images so that The Oculith can determine the best match."));
    return texts;
}
}  // namespace

wxBEGIN_EVENT_TABLE(ocWizMethod, ocWiz)
    EVT_UPDATE_UI(ocWiz::MethodPage, ocWiz::OnWizUpdate)
    EVT_RADIOBUTTON(AutomaticId, ocWizMethod::OnMethod)
    EVT_RADIOBUTTON(SemiAutomaticId, ocWizMethod::OnMethod)
    EVT_RADIOBUTTON(ManualId, ocWizMethod::OnMethod)
    EVT_RADIOBUTTON(DocumentId, ocWizMethod::OnMethod)
wxEND_EVENT_TABLE()

ocWizMethod::ocWizMethod(ocFrame* frame, ocWizard* wizard) : ocWiz(frame, wizard), m_TipText(nullptr)
{
    m_TipKey = wxS("Instructions for Choose stitching method");
    // A stored number may lie outside the methods, so it is clamped before it is used; with
    // nothing stored the default is 0, fully automatic.
    m_Method = ocSettingRange::kStitchingMethod.Clamp(GetProfileInt("stitching method", 0));
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    Create(wizard, MethodPage);
}

void ocWizMethod::InitDialog()
{
    ocWiz::InitDialog();
}

wxSizer* ocWizMethod::PhotoBlock()
{
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, PhotoHeadingId, _("Photo stitching")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    block->Add(row, 0, wxALIGN_CENTER_HORIZONTAL);
    row->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 0, wxALIGN_CENTER_VERTICAL);
    // The lookups by id need the buttons to exist already, so CreateControls creates them before
    // it calls either block.
    column->Add(FindWindow(AutomaticId), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(FindWindow(SemiAutomaticId), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    column->Add(FindWindow(ManualId), 0, wxALL, 5);
    return block;
}

wxSizer* ocWizMethod::DocumentBlock(int lastBorder)
{
    wxBoxSizer* block = new wxBoxSizer(wxVERTICAL);
    block->Add(new wxStaticText(this, DocumentHeadingId, _("Document stitching")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    block->Add(row);
    // The spacer takes 5 pixels plus a border of 5 on both sides, so the button starts 15 pixels
    // to the right of its heading.
    row->Add(5, 5, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(FindWindow(DocumentId), 0, wxALIGN_CENTER_HORIZONTAL | lastBorder, 5);
    return block;
}

void ocWizMethod::CreateControls()
{
    // Cleared before the children go, because only the floating layout makes a new tip text; the
    // other layouts would keep a pointer to a destroyed window.
    m_TipText = nullptr;
    DestroyChildren();
    wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top, true);
    top->Add(MakeTitle(_("Choose stitching method")), 0, wxALL, 5);

    // wxRB_GROUP starts a group that the radio buttons created next join, so all four exclude each
    // other although they appear under two headings. Starting another group between them would
    // split the set.
    wxRadioButton* automatic = new wxRadioButton(this, AutomaticId, _("Fully automatic"), wxDefaultPosition,
                                                 wxDefaultSize, wxRB_GROUP);
    new wxRadioButton(this, SemiAutomaticId, _("Semi-automatic"));
    new wxRadioButton(this, ManualId, _("Manual"));
    new wxRadioButton(this, DocumentId, _("Manual"));
    automatic->SetValidator(ocRadioValidator(&m_Method, 0, true));

    if (m_Layout == WizardLayoutFloating)
    {
        wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
        top->Add(row, 0, wxEXPAND);
        wxBoxSizer* methods = new wxBoxSizer(wxVERTICAL);
        row->Add(methods, 1, wxALIGN_CENTER_VERTICAL);
        methods->Add(PhotoBlock());
        methods->Add(DocumentBlock(wxLEFT | wxRIGHT | wxTOP));
        row->Add(10, 10, 0, wxALL, 5);
        row->Add(NewPicture("wizard_bitmaps/wiz_method.xpm"), 0, wxALL, 5);
        wxBoxSizer* tipRow = new wxBoxSizer(wxHORIZONTAL);
        top->Add(tipRow, 0, wxEXPAND);
        tipRow->Add(NewPicture("miscellaneous_bitmaps/tip.xpm"), 0, wxALL, 5);
        m_TipText = NewTipText(TipTextId);
        tipRow->Add(m_TipText, 1, wxALL, 5);
    }
    else
    {
        top->Add(PhotoBlock());
        top->Add(DocumentBlock(wxALL));
    }
    ocWiz::CreateControls();
}

bool ocWizMethod::IsPageComplete()
{
    return GetImageCount() > 1;
}

wxArrayString ocWizMethod::TipTexts()
{
    return MethodDescriptions();
}

std::vector<wxWindow*> ocWizMethod::InlineTips()
{
    // Holds a null entry in layouts other than the floating one, where no inline tip exists.
    return {m_TipText};
}

void ocWizMethod::StoreWizardSettings(ocWizSettings& r)
{
    r.m_MethodSet = true;
    r.m_StitchingMethod = static_cast<StitchingMethod>(m_Method);
}

int ocWizMethod::OnWizardNext()
{
    if (!Validate() || !TransferDataFromWindow())
        return -1;
    WriteProfileInt("stitching method", m_Method);
    ocPanoramaDoc* doc = Document();
    ocPanoramaImage* working = doc ? doc->m_WizardPanorama : nullptr;
    // Solutions found with one method do not carry over to another, so a change discards them.
    // Confirming the same method keeps them, and the preview page can then show solved pairs
    // without solving again.
    if (working && working->m_StitchingMethod != m_Method)
    {
        ClearStitchingSolutions();
        working->m_StitchingMethod = static_cast<StitchingMethod>(m_Method);
        working->m_WizSettings.m_MethodSet = true;
        working->m_WizSettings.m_StitchingMethod = static_cast<StitchingMethod>(m_Method);
    }
    // Runs after the choice has been saved, so a refusal here leaves the new method in the profile
    // and in the panorama. Document stitching accepts sections of different sizes; the photo
    // methods need one size.
    if (m_Method != StitchManualDocument && !SourcesHaveOneSize())
        return -1;
    // Only a refusal by the base class counts; its choice of page gives way to the one below,
    // where document stitching skips the camera page.
    if (ocWiz::OnWizardNext() == -1)
        return -1;
    return m_Method == StitchManualDocument ? QualityPage : CameraPage;
}

wxBitmap ocWizMethod::GetBitmapResource(const wxString& name)
{
    return PagePicture(name);
}

void ocWizMethod::OnMethod(wxCommandEvent&)
{
    // The click is read into m_Method first; the transfer back then runs with the new value.
    if (TransferDataFromWindow())
        TransferDataToWindow();
}
