/*
 * Lets the user choose whether BMP pixels are converted to an output colour profile, and keeps
 * that choice in the application's settings. The constructor creates the window and fills the
 * list; InitDialog then loads the stored choice. The profile is remembered by name, while the list
 * works with positions, and m_Offered translates between those positions and the profile table. A
 * click on a radio button or in the list passes the values through the members and back to the
 * controls, but only OK stores them.
 */
#include "exporters/ocBmpSettings.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "services/Cor_Text.h"
#include "services/ocApp.h"

#include <algorithm>

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocBmpSettings, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocBmpSettings, ocLocalizedDialog)
    EVT_RADIOBUTTON(ocBmpSettings::ID_NO_CONVERT, ocBmpSettings::OnNoConvert)
    EVT_UPDATE_UI(ocBmpSettings::ID_NO_CONVERT, ocBmpSettings::OnNoConvertUpdate)
    EVT_RADIOBUTTON(ocBmpSettings::ID_CONVERT, ocBmpSettings::OnConvert)
    EVT_UPDATE_UI(ocBmpSettings::ID_CONVERT, ocBmpSettings::OnConvertUpdate)
    EVT_COMBOBOX(ocBmpSettings::ID_OUTPUT_PROFILE, ocBmpSettings::OnOutputProfile)
    EVT_UPDATE_UI(ocBmpSettings::ID_OUTPUT_PROFILE, ocBmpSettings::OnOutputProfileUpdate)
    EVT_BUTTON(wxID_OK, ocBmpSettings::OnOk)
wxEND_EVENT_TABLE()

namespace
{
const char* const kSection = "Settings/BMP";
const char* const kConvertKey = "convert to output color profile";
const char* const kProfileKey = "output color profile";
}  // namespace

ocBmpSettings::ocBmpSettings(wxWindow* parent, ocImage* image)
    : ocExportOptions(ID_DIALOG),
      m_Convert(false),
      m_ProfileIndex(0),
      m_Image(image),
      m_Note(nullptr),
      m_ProfileCombo(nullptr)
{
    // Create calls CreateControls, which binds validators to the members and tests m_Image, so the
    // members must be initialised before this call.
    Create(parent, ID_DIALOG, "BMP settings");
}

bool ocBmpSettings::ColorManaged() const
{
    // Without an image or a document, colour management counts as off.
    return m_Image && m_Image->m_Document && m_Image->m_Document->m_EnableColorManagement;
}

void ocBmpSettings::CreateControls()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* group = AddGroup(column, _("Color management"));
    m_Note = new wxStaticText(this, wxID_STATIC, _("BMP format does not support embedded color profiles."));
    group->Add(m_Note, 0, wxALL, 3);
    AddRadioPair(group, ID_NO_CONVERT, _("Do not convert when saving (use working color space)"), ID_CONVERT,
                 _("Convert to specified color profile when saving"), &m_Convert);
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Profile")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    const wxString placeholder[] = {wxS("$working profile")};
    // The validator ties the selected position, not the text, to m_ProfileIndex. The placeholder
    // entry is cleared below.
    m_ProfileCombo = new wxComboBox(this, ID_OUTPUT_PROFILE, wxEmptyString, wxDefaultPosition, wxSize(300, -1), 1,
                                    placeholder, wxCB_READONLY, wxGenericValidator(&m_ProfileIndex));
    row->Add(m_ProfileCombo, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    group->Add(row, 0, wxEXPAND);
    AddButtonRow(column);
    SetSizer(column);

    // The first position stands for the working colour space, as the table's no-profile entry 0.
    ocColorProfile::LoadProfiles();
    m_ProfileCombo->Clear();
    m_ProfileCombo->Append(_("(Working color space)"));
    // m_Offered must grow in step with the list. If table entries 1 and 3 hold RGB and 2 does not,
    // it becomes 0, 1, 3, and position 2 means table entry 3.
    m_Offered.assign(1, 0);
    for (size_t i = 1; i < ocColorProfile::s_Profile.GetCount(); ++i)
        if (ocColorProfile::s_Profile[i].HoldsRgb())
        {
            m_ProfileCombo->Append(ocColorProfile::s_Profile[i].m_Description);
            m_Offered.push_back(static_cast<int>(i));
        }
    Cor_SetDroppedWidthFor(m_ProfileCombo);
    if (!ColorManaged())
        m_Note->SetLabel(_("Color management is disabled"));
}

void ocBmpSettings::InitDialog()
{
    // The members are loaded first, as initialising a wxWidgets dialog is what moves their values
    // into the controls.
    m_Convert = app->GetProfileBool(kSection, kConvertKey, false);
    m_ProfileName = app->GetProfileString(kSection, kProfileKey, wxEmptyString);
    ocLocalizedDialog::InitDialog();
}

bool ocBmpSettings::TransferDataToWindow(bool force)
{
    // From name to table index to list position: with 0, 1, 3 offered, index 3 gives position 2.
    // An index that is not offered gives -1, which selects nothing.
    const auto offered = std::find(m_Offered.begin(), m_Offered.end(), ocColorProfile::FindProfileIndex(m_ProfileName));
    m_ProfileIndex = offered == m_Offered.end() ? -1 : static_cast<int>(offered - m_Offered.begin());
    return ocLocalizedDialog::TransferDataToWindow(force);
}

// A position that is no profile of the list (nothing chosen) counts as the working colour space.
bool ocBmpSettings::TransferDataFromWindow()
{
    const bool ok = ocLocalizedDialog::TransferDataFromWindow();
    // Without conversion the list is not read back, so the profile chosen earlier survives
    // switching to the other button.
    if (m_Convert)
    {
        // Positions 0 and -1 both give an empty name; the upper bound guards the access to
        // m_Offered.
        const bool listed = m_ProfileIndex > 0 && m_ProfileIndex < static_cast<int>(m_Offered.size());
        m_ProfileName = listed ? ocColorProfile::FindProfileName(m_Offered[m_ProfileIndex]) : wxString();
    }
    return ok;
}

void ocBmpSettings::Resync()
{
    // Reading first picks up the click; writing back then brings the controls in line with the
    // members. A failed read leaves the controls alone.
    if (TransferDataFromWindow())
        TransferDataToWindow();
}

void ocBmpSettings::OnNoConvert(wxCommandEvent&)
{
    Resync();
}

void ocBmpSettings::OnConvert(wxCommandEvent&)
{
    Resync();
}

void ocBmpSettings::OnOutputProfile(wxCommandEvent&)
{
    Resync();
}

void ocBmpSettings::OnNoConvertUpdate(wxUpdateUIEvent& event)
{
    event.Enable(ColorManaged());
}

void ocBmpSettings::OnConvertUpdate(wxUpdateUIEvent& event)
{
    event.Enable(ColorManaged());
}

void ocBmpSettings::OnOutputProfileUpdate(wxUpdateUIEvent& event)
{
    // m_Convert is current here because a click on either radio button goes through Resync.
    event.Enable(ColorManaged() && m_Convert);
}

void ocBmpSettings::OnOk(wxCommandEvent& event)
{
    if (!TransferDataFromWindow())
        return;
    // Conversion without a profile has no target, so it is stored as off.
    if (m_ProfileName.empty())
        m_Convert = false;
    app->WriteProfileBool(kSection, kConvertKey, m_Convert);
    app->WriteProfileString(kSection, kProfileKey, m_ProfileName);
    // Skipping lets the dialog's normal OK handling go on; the early return above omits it, so the
    // dialog stays open.
    event.Skip();
}
