/*
 * Shows the options for layered Photoshop export as radio pairs bound to bool members. InitDialog
 * loads those members from the "Settings/PSD" section, and OnOk writes them back once the controls
 * have been read, so leaving the dialog by another route changes no setting. The image serves only
 * to decide whether 48-bit pixels can be chosen.
 */
#include "exporters/ocPsdSettings.h"

#include "exporters/ocExportSettings.h"

#include <wx/intl.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocPsdSettings, ocLocalizedDialog);

wxBEGIN_EVENT_TABLE(ocPsdSettings, ocLocalizedDialog)
    EVT_UPDATE_UI(ocPsdSettings::ID_24_BIT, ocPsdSettings::OnBitsPerPixelUpdate)
    EVT_UPDATE_UI(ocPsdSettings::ID_48_BIT, ocPsdSettings::OnBitsPerPixelUpdate)
    EVT_BUTTON(wxID_OK, ocPsdSettings::OnOk)
wxEND_EVENT_TABLE()

namespace
{
const ocExportSettings kPsdSettings("Settings/PSD");
}  // namespace

ocPsdSettings::ocPsdSettings(wxWindow* parent, ocImage* image)
    : ocExportOptions(ID_DIALOG),
      m_48Bit(false),
      m_Uncropped(false),
      m_Unblended(false),
      m_Uncorrected(false),
      m_Image(image)
{
    Create(parent, ID_DIALOG, "PSD settings");
}

void ocPsdSettings::CreateControls()
{
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    AddRadioPair(AddGroup(column, _("Pixel size")), ID_24_BIT, _("Save 24-bit pixels (8 bits per channel)"),
                 ID_48_BIT, _("Save 48-bit pixels (16 bits per channel)"), &m_48Bit);
    AddRadioPair(AddGroup(column, _("Layer cropping")), ID_CROPPED, _("Crop layers to image bounds"), ID_UNCROPPED,
                 _("Do not crop layers"), &m_Uncropped);
    AddRadioPair(AddGroup(column, _("Layer blending")), ID_BLENDED, _("Use layer masks to blend layers"),
                 ID_UNBLENDED, _("Do not blend layers"), &m_Unblended);
    AddRadioPair(AddGroup(column, _("Exposure and color correction")), ID_ADJUSTMENT_LAYERS,
                 _("Use adjustment layers for corrections"), ID_UNCORRECTED, _("Save with uncorrected colors"),
                 &m_Uncorrected);
    AddButtonRow(column);
    SetSizer(column);
}

void ocPsdSettings::InitDialog()
{
    // A stored depth of 48 counts only if the image has deep samples: with an 8-bit image the
    // result is false and the 24-bit button starts selected.
    m_48Bit = HasDeepSamples(m_Image) && kPsdSettings.BitsPerPixel() > 24;
    m_Uncropped = kPsdSettings.Flag(ocExportSettings::Uncropped);
    m_Unblended = kPsdSettings.Flag(ocExportSettings::Unblended);
    m_Uncorrected = kPsdSettings.Flag(ocExportSettings::Uncorrected);
    // The base call comes last because dialog initialisation is when wxWidgets moves member values
    // into the controls.
    ocLocalizedDialog::InitDialog();
}

void ocPsdSettings::OnBitsPerPixelUpdate(wxUpdateUIEvent& event)
{
    // Both depth buttons share this handler, so the pair is enabled or greyed out together.
    event.Enable(HasDeepSamples(m_Image));
}

// An image without 16-bit samples stores 24 bits per pixel.
void ocPsdSettings::OnOk(wxCommandEvent& event)
{
    // If the controls cannot be read, the section stays untouched and the event is not skipped, so
    // the dialog remains open.
    if (!TransferDataFromWindow())
        return;
    kPsdSettings.SetBitsPerPixel(m_48Bit ? 48 : 24);
    kPsdSettings.SetFlag(ocExportSettings::Uncropped, m_Uncropped);
    kPsdSettings.SetFlag(ocExportSettings::Unblended, m_Unblended);
    kPsdSettings.SetFlag(ocExportSettings::Uncorrected, m_Uncorrected);
    // Skipping passes the click on to the default OK handling of wxWidgets, which closes the
    // dialog.
    event.Skip();
}
