/*
 * Connects exporters to a settings section of their own and does the checks that layered formats
 * need. The profile getters and writers pass straight through to m_Settings, so a written option
 * is what the next read of the section returns. For layers, the image is first traced to the
 * stitched panorama beneath it, and that panorama supplies the source count, the exposure values
 * and the pixel depth on which CanExportLayers bases its answer.
 */
#include "exporters/ocSectionExport.h"

#include "document/ocPanoramaImage.h"
#include "image/ocImage.h"
#include "image/ocImageCap.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"

bool ocSaveFlatExport(ocExport& exporter, Samples samples)
{
    const wxString path = exporter.m_Path;
    ocImage* image = exporter.m_Image;
    // An exporter without an image reports failure here instead of reaching SaveToFile.
    return image && image->SaveToFile(path, samples, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                                      *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}

int ocFlatSectionExport::GetProfileBitsPerPixel() { return m_Settings.BitsPerPixel(); }
// The fixed value goes with the empty WriteProfileQuality below: a quality handed to this exporter
// is dropped, not stored.
int ocFlatSectionExport::GetProfileQuality() { return 75; }
bool ocFlatSectionExport::GetProfileSaveUncorrectedColors() { return m_Settings.Flag(ocExportSettings::Uncorrected); }
void ocFlatSectionExport::WriteProfileBitsPerPixel(int bits) { m_Settings.SetBitsPerPixel(bits); }
void ocFlatSectionExport::WriteProfileQuality(int) {}
void ocFlatSectionExport::WriteProfileSaveUncorrectedColors(bool uncorrected)
{
    m_Settings.SetFlag(ocExportSettings::Uncorrected, uncorrected);
}
bool ocFlatSectionExport::ExportImage() { return ocSaveFlatExport(*this, SamplesDefault); }

ocLayerSectionExport::ocLayerSectionExport(const wxString& section) : m_Settings(section)
{
    m_CanCreateHtml = false;
    m_CanPreview = false;
}

bool ocLayerSectionExport::CanResizeImage() { return false; }
wxString ocLayerSectionExport::ViewHtml() { return wxString(); }
int ocLayerSectionExport::GetProfileBitsPerPixel() { return m_Settings.BitsPerPixel(); }
bool ocLayerSectionExport::GetProfileSaveUnblendedLayers() { return m_Settings.Flag(ocExportSettings::Unblended); }
bool ocLayerSectionExport::GetProfileSaveUncorrectedColors() { return m_Settings.Flag(ocExportSettings::Uncorrected); }
bool ocLayerSectionExport::GetProfileSaveUncroppedLayers() { return m_Settings.Flag(ocExportSettings::Uncropped); }
void ocLayerSectionExport::WriteProfileBitsPerPixel(int bits) { m_Settings.SetBitsPerPixel(bits); }
void ocLayerSectionExport::WriteProfileSaveUnblendedLayers(bool unblended)
{
    m_Settings.SetFlag(ocExportSettings::Unblended, unblended);
}
void ocLayerSectionExport::WriteProfileSaveUncorrectedColors(bool uncorrected)
{
    m_Settings.SetFlag(ocExportSettings::Uncorrected, uncorrected);
}
void ocLayerSectionExport::WriteProfileSaveUncroppedLayers(bool uncropped)
{
    m_Settings.SetFlag(ocExportSettings::Uncropped, uncropped);
}

namespace
{
// The stitched panorama an image's layers come from: itself, or the one below a chain of crops.
ocPanoramaImage* PanoramaOf(ocImage* image)
{
    // The result is null when the image is neither a crop nor a panorama, or is itself null, since
    // dynamic_cast lets null through.
    ocCropImage* crop = dynamic_cast<ocCropImage*>(image);
    return crop ? crop->LayerPanorama() : dynamic_cast<ocPanoramaImage*>(image);
}
}  // namespace

size_t ocLayerSectionExport::MostLayers(ocImage* image)
{
    ocImage* panorama = PanoramaOf(image);
    // Without a panorama the image's own source list is counted, so the image must not be null
    // here. An image that has no list gives 0.
    const ListOfImages* sources = (panorama ? panorama : image)->GetSourceImages();
    return sources ? sources->GetCount() : 0;
}

bool ocLayerSectionExport::PanoramaExposure(ocImage* image, double* black, double* white, double* gamma)
{
    // On failure the three outputs are left as they were, so a caller must preset them to neutral
    // values.
    ocPanoramaImage* panorama = PanoramaOf(image);
    if (!panorama)
        return false;
    *black = panorama->GetExposureMin();
    *white = panorama->GetExposureMax();
    *gamma = panorama->GetExposureExp();
    return true;
}

bool ocLayerSectionExport::CanExportLayers(wxWindow* parent, ExportCheck check, ocImage* image,
                                           const wxString& notStitched, const wxString& reblend)
{
    if (!image)
        return true;
    wxString refusal;
    // Neutral exposure, which stays in force when PanoramaExposure returns false; black is then 0
    // and cannot cause a refusal.
    double black = 0, white = 1, gamma = 1;
    ocPanoramaImage* panorama = PanoramaOf(image);
    // The layer test comes first, so an unstitched image gets the message about stitching.
    // Exposure is looked at only without a 45-bit image: a black point of -0.1 then asks for
    // reblending, while 0 passes.
    if (!image->CanMakeLayers())
        refusal = notStitched;
    else if (!(panorama ? panorama : image)->Has45BitImage() && PanoramaExposure(image, &black, &white, &gamma) &&
             black < 0)
        refusal = reblend;
    if (refusal.empty())
        return true;
    // Silence affects only the message; the export is refused either way.
    if (check != ExportCheckSilent && app)
        app->MessageBox(parent, refusal, wxOK | wxICON_ERROR, wxID_OK);
    return false;
}
