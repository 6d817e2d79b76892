/*
 * Shows one JPEG quality in two controls and keeps them equal. Each control has a validator bound
 * to its own member, so a change is handled by pulling both controls into the members, copying the
 * changed side over the other and pushing both back. The constructor loads the stored quality and,
 * given a parent, builds the window; InitDialog loads it again. The setting is written only in
 * OnOk, from the text field's member.
 */
#include "exporters/ocJpegSettings.h"

#include "dialogs/ocNumberValidator.h"
#include "dialogs/ocTextCtrl.h"
#include "document/ocSettingRanges.h"
#include "services/ocApp.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocJpegSettings, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocJpegSettings, ocLocalizedDialog)
    EVT_TEXT_ENTER(ocJpegSettings::ID_QUALITY_TEXT, ocJpegSettings::OnJpegQualityTextEnter)
    EVT_SLIDER(ocJpegSettings::ID_QUALITY_SLIDER, ocJpegSettings::OnJpegQualitySliderUpdated)
    EVT_COMMAND_SCROLL_CHANGED(ocJpegSettings::ID_QUALITY_SLIDER, ocJpegSettings::OnJpegQualitySliderEnd)
    EVT_BUTTON(wxID_OK, ocJpegSettings::OnOk)
wxEND_EVENT_TABLE()

namespace
{
const char* const kJpegSection = "Settings/JPEG";

// A missing setting counts as 75, and one outside the range is brought to its nearer end, so 130
// becomes 100.
int StoredQuality()
{
    return ocSettingRange::kJpegQuality.Clamp(app->GetProfileInt(kJpegSection, "quality", 75));
}
}  // namespace

// m_SliderQuality is declared before m_TextQuality, so it is already set when m_TextQuality copies
// it; swapping the declarations would copy an unset value.
ocJpegSettings::ocJpegSettings(wxWindow* parent)
    : ocExportOptions(ID_DIALOG),
      m_SliderQuality(StoredQuality()),
      m_TextQuality(m_SliderQuality),
      m_QualityText(nullptr),
      m_Note(nullptr)
{
    if (parent)
        Create(parent, ID_DIALOG, "JPEG settings");
}

bool ocJpegSettings::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style)
{
    // CreateControls must have run by the time this returns, because m_Note is used right after
    // it.
    ocExportOptions::Create(parent, id, title, pos, size, style);
    // The note is wrapped to the width the layout gave its placeholder.
    const int width = m_Note->GetSize().GetWidth();
    m_Note->SetLabel(_("NOTE: Extremely high settings may produce large files with minimal improvements in "
                       "image quality."));
    m_Note->Wrap(width);
    // Wrapping can change the note's height, so the window is fitted again.
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    return true;
}

void ocJpegSettings::CreateControls()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* group = AddGroup(column, _("Image quality"));
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    group->Add(row, 0, wxEXPAND | wxALL, 5);

    wxBoxSizer* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, wxALL, 3);
    m_QualityText = new ocTextCtrl(this, ID_QUALITY_TEXT, wxEmptyString, wxDefaultPosition, wxSize(50, -1),
                                   wxTE_PROCESS_ENTER,
                                   ocNumberValidator(&m_TextQuality, ocVALIDATE_MINIMUM | ocVALIDATE_MAXIMUM,
                                                     ocSettingRange::kJpegQuality.low,
                                                     ocSettingRange::kJpegQuality.high, nullptr));
    left->Add(m_QualityText, 0, wxALL, 3);
    row->Add(left, 0, wxRIGHT, 10);

    wxBoxSizer* right = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* labels = new wxBoxSizer(wxHORIZONTAL);
    // The stretches total 8, which puts the names roughly over the slider's ticks: Lowest starts
    // at 0, Low is centred at 2/8 or 25, Medium at 4/8, Normal at 6/8, and High ends at 100.
    const struct
    {
        const char* text;
        int stretch;
        long align;
    } names[] = {{"Lowest", 1, wxALIGN_LEFT},   {"Low", 2, wxALIGN_CENTRE_HORIZONTAL},
                 {"Medium", 2, wxALIGN_CENTRE_HORIZONTAL}, {"Normal", 2, wxALIGN_CENTRE_HORIZONTAL},
                 {"High", 1, wxALIGN_RIGHT}};
    for (const auto& name : names)
        labels->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(name.text), wxDefaultPosition,
                                     wxDefaultSize, name.align | wxST_NO_AUTORESIZE),
                    name.stretch, wxEXPAND);
    right->Add(labels, 0, wxEXPAND | wxLEFT | wxRIGHT, 3);
    right->Add(new wxSlider(this, ID_QUALITY_SLIDER, m_SliderQuality, 0, 100, wxDefaultPosition, wxSize(300, -1),
                            wxSL_HORIZONTAL | wxSL_LABELS | wxSL_TOP | wxSL_AUTOTICKS,
                            wxGenericValidator(&m_SliderQuality)),
               0, wxEXPAND | wxALL, 3);
    right->Add(new wxStaticText(this, wxID_STATIC, _("Choose lower quality settings to reduce file sizes.")), 0,
               wxALL, 3);
    // Create replaces this label with the real note; what counts here is the width that wxEXPAND
    // gives the control.
    m_Note = new wxStaticText(this, wxID_STATIC, wxS("$Tip1"));
    right->Add(m_Note, 0, wxEXPAND | wxALL, 3);
    row->Add(right, 1, wxEXPAND);

    AddButtonRow(column);
    SetSizer(column);
}

void ocJpegSettings::InitDialog()
{
    if (wxSlider* slider = dynamic_cast<wxSlider*>(FindWindow(ID_QUALITY_SLIDER)))
    {
        slider->ClearTicks();
        for (int tick = 0; tick <= 100; tick += 25)
            slider->SetTick(tick);
    }
    // Both members are set before the base call, since wxWidgets fills the controls from them
    // while the dialog is initialised.
    m_SliderQuality = m_TextQuality = StoredQuality();
    ocLocalizedDialog::InitDialog();
}

void ocJpegSettings::OnJpegQualityTextEnter(wxCommandEvent&)
{
    if (!TransferDataFromWindow())
        return;
    // The typed number wins: with 90 typed and the slider at 75, both end at 90.
    m_SliderQuality = m_TextQuality;
    TransferDataToWindow();
}

void ocJpegSettings::FollowSlider()
{
    if (!TransferDataFromWindow())
        return;
    m_TextQuality = m_SliderQuality;
    // The slider's number replaces whatever the field holds, valid or not.
    if (wxValidator* validator = m_QualityText->GetValidator())
        validator->TransferToWindow();
    TransferDataToWindow();
}

void ocJpegSettings::OnJpegQualitySliderUpdated(wxCommandEvent&)
{
    FollowSlider();
}

void ocJpegSettings::OnJpegQualitySliderEnd(wxScrollEvent&)
{
    FollowSlider();
}

// A quality outside 0-100 is refused by the field's validator before anything is written.
void ocJpegSettings::OnOk(wxCommandEvent& event)
{
    if (!Validate() || !TransferDataFromWindow())
        return;
    // The field's number is stored, so 82 typed without Enter is saved even while the slider still
    // shows 75.
    app->WriteProfileInt(kJpegSection, "quality", m_TextQuality);
    // Skipping passes the event on to the standard OK handling, which closes the dialog; the early
    // return above leaves it open.
    event.Skip();
}
