/*
 * Runs the PNG and TIFF options dialogs, which share all their behaviour and differ in title, help
 * id and settings section. InitDialog loads the section into m_48Bit and m_Uncorrected, the
 * transfers move them to and from the controls, and OK writes them back. The transfers also keep
 * the uncorrected-colours choice in memory while 24-bit pixels hide it.
 */
#include "exporters/ocDepthSettings.h"

#include "exporters/ocExportSettings.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocPngSettings, ocLocalizedDialog);
wxIMPLEMENT_DYNAMIC_CLASS(ocTiffSettings, ocLocalizedDialog);

// The PNG and TIFF classes declare no table of their own and inherit this one.
wxBEGIN_EVENT_TABLE(ocDepthSettings, ocLocalizedDialog)
    EVT_RADIOBUTTON(ocDepthSettings::ID_24_BIT, ocDepthSettings::OnBitsPerPixel)
    EVT_RADIOBUTTON(ocDepthSettings::ID_48_BIT, ocDepthSettings::OnBitsPerPixel)
    EVT_UPDATE_UI(ocDepthSettings::ID_24_BIT, ocDepthSettings::OnBitsPerPixelUpdate)
    EVT_UPDATE_UI(ocDepthSettings::ID_48_BIT, ocDepthSettings::OnBitsPerPixelUpdate)
    EVT_UPDATE_UI(ocDepthSettings::ID_UNCORRECTED, ocDepthSettings::OnSaveUncorrectedColorsUpdate)
    EVT_BUTTON(wxID_OK, ocDepthSettings::OnOk)
wxEND_EVENT_TABLE()

ocDepthSettings::ocDepthSettings(wxWindow* parent, ocImage* image, int helpId, const wxString& title,
                                 const wxString& section)
    : ocExportOptions(helpId), m_48Bit(false), m_Uncorrected(false), m_Image(image), m_Section(section)
{
    // Create calls CreateControls while this constructor is still running, so an override in a
    // derived class would not be reached.
    Create(parent, helpId, title);
}

ocPngSettings::ocPngSettings(wxWindow* parent, ocImage* image)
    : ocDepthSettings(parent, image, ID_DIALOG, "PNG settings", "Settings/PNG")
{
}

ocTiffSettings::ocTiffSettings(wxWindow* parent, ocImage* image)
    : ocDepthSettings(parent, image, ID_DIALOG, "TIFF settings", "Settings/TIFF")
{
}

void ocDepthSettings::CreateControls()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    AddRadioPair(AddGroup(column, _("Pixel size")), ID_24_BIT, _("Save 24-bit pixels (8 bits per channel)"),
                 ID_48_BIT, _("Save 48-bit pixels (16 bits per channel)"), &m_48Bit);
    wxStaticBoxSizer* correction = AddGroup(column, _("Color correction"));
    correction->Add(new wxCheckBox(this, ID_UNCORRECTED, _("Save with uncorrected colors"), wxDefaultPosition,
                                   wxDefaultSize, 0, wxGenericValidator(&m_Uncorrected)),
                    0, wxALL, 3);
    AddButtonRow(column);
    SetSizer(column);
}

void ocDepthSettings::InitDialog()
{
    const ocExportSettings settings(m_Section);
    const bool deep = HasDeepSamples(m_Image);
    // A stored 48 selects the second button only if the image has deep samples; otherwise 24-bit
    // is shown whatever is stored.
    m_48Bit = deep && settings.BitsPerPixel() > 24;
    m_Uncorrected = deep && settings.Flag(ocExportSettings::Uncorrected);
    ocLocalizedDialog::InitDialog();
}

// With 24-bit pixels the box shows unticked, but the choice made for 48 bits is kept.
bool ocDepthSettings::TransferDataToWindow(bool force)
{
    // The member is cleared only for the transfer and restored after it, even if the transfer
    // fails.
    const bool uncorrected = m_Uncorrected;
    if (!m_48Bit)
        m_Uncorrected = false;
    const bool ok = ocLocalizedDialog::TransferDataToWindow(force);
    m_Uncorrected = uncorrected;
    return ok;
}

// While 24-bit pixels were shown, the unticked box was not the user's choice: it is not read back.
bool ocDepthSettings::TransferDataFromWindow()
{
    const bool uncorrected = m_Uncorrected;
    // Both values must be saved before the transfer overwrites them. On a click from 24 to 48 bits
    // with a remembered tick, the box reads as false, but shown48 is false too, so the tick is
    // restored and the next transfer shows it.
    const bool shown48 = m_48Bit;
    const bool ok = ocLocalizedDialog::TransferDataFromWindow();
    if (!shown48)
        m_Uncorrected = uncorrected;
    return ok;
}

void ocDepthSettings::OnBitsPerPixel(wxCommandEvent&)
{
    if (TransferDataFromWindow())
        TransferDataToWindow();
}

void ocDepthSettings::OnBitsPerPixelUpdate(wxUpdateUIEvent& event)
{
    event.Enable(HasDeepSamples(m_Image));
}

void ocDepthSettings::OnSaveUncorrectedColorsUpdate(wxUpdateUIEvent& event)
{
    // m_48Bit follows the buttons because OnBitsPerPixel reads them back at each click.
    event.Enable(HasDeepSamples(m_Image) && m_48Bit);
}

void ocDepthSettings::OnOk(wxCommandEvent& event)
{
    if (!TransferDataFromWindow())
        return;
    // Without deep samples 24 bits were forced on the dialog, so storing them would overwrite a
    // choice made for another image.
    if (HasDeepSamples(m_Image))
    {
        const ocExportSettings settings(m_Section);
        settings.SetBitsPerPixel(m_48Bit ? 48 : 24);
        // With 24-bit pixels the stored flag stays as it was.
        if (m_48Bit)
            settings.SetFlag(ocExportSettings::Uncorrected, m_Uncorrected);
    }
    event.Skip();
}
