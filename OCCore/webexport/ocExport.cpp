/*
 * Supplies the default behaviour of an exporter: capability answers, file names, settings and the
 * image write, as virtual methods that a derived type can replace one by one. A new object holds
 * no run, so the fields for the image, its path and the parts of its name must be filled before
 * the names are asked for or the image is written. Quality and viewer size are kept in the
 * application's profile, while the other settings answer with constants.
 */
#include "webexport/ocExport.h"

#include "image/ocImage.h"
#include "image/ocImageCap.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"

// wxWidgets creates objects of this class by name through the default constructor, which must
// therefore stay callable without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(ocExport, wxObject);

namespace
{
const wxString JpegSection = "Settings/JPEG";
const wxString ExportSection = "Settings/Export";
}  // namespace

ocExport::ocExport()
    : m_CanBePrinted(true),
      m_CanCreateHtml(true),
      m_CanPreview(true),
      m_CanExportConventional(true),
      m_CanExportCylindrical(true),
      m_CanExportSpherical(true),
      m_RequiresHtml(false),
      m_Parent(nullptr),
      m_Image(nullptr),
      m_Hotspots(nullptr),
      m_Projection(0),
      m_HFov(0),
      m_VFovAbove(0),
      m_VFovBelow(0),
      m_DegreesPerPixel(0),
      m_CenterX(0),
      m_HorizonY(0),
      m_FaceSize(0),
      m_FaceCenterX(0),
      m_FaceCenterY(0),
      m_FocalLength(0),
      m_RadiansPerPixel(0),
      m_PageTemplate(nullptr),
      m_IndexTemplate(nullptr),
      m_Width(0),
      m_Height(0),
      m_ThumbWidth(0),
      m_ThumbHeight(0),
      m_ThumbFileSize(0)
{
}

// Deletes nothing the run's pointers lead to, since the caller owns those objects.
ocExport::~ocExport() = default;

bool ocExport::CanBePrinted() { return m_CanBePrinted; }
bool ocExport::CanCreateHtml() { return m_CanCreateHtml; }
bool ocExport::CanPreview() { return m_CanPreview; }
// Accepts even a null image and does not consult the capability flags; a type with conditions of
// its own overrides this.
bool ocExport::CanExport(wxWindow*, ExportCheck, ocImage*) { return true; }
bool ocExport::CanExportConventional() { return m_CanExportConventional; }
bool ocExport::CanExportCylindrical() { return m_CanExportCylindrical; }
bool ocExport::CanExportSpherical() { return m_CanExportSpherical; }
bool ocExport::CanResizeImage() { return true; }
bool ocExport::CanSetViewerSize() { return false; }
bool ocExport::CheckInstallation(wxWindow*, ExportCheck) { return true; }
// The names made from the image's are cut as the program's other names beside a file are where they
// would be longer than a folder's names may be.
wxString ocExport::HtmlDefaultFilename() { return m_Folder + ocSafeFile::NameWithin(m_Name, 5) + ".html"; }
wxString ocExport::ImageFilename() { return m_Path; }
int ocExport::MaximumImageHeightForExport(ocImage* image, wxString path)
{
    // A null image gives 0, which callers read as no limit. The limit is asked for at Samples8,
    // the depth ExportImage writes.
    return image ? image->MaximumImageHeightForSave(path, Samples8) : 0;
}
int ocExport::MaximumImageWidthForExport(ocImage* image, wxString path)
{
    return image ? image->MaximumImageWidthForSave(path, Samples8) : 0;
}
wxString ocExport::OtherFilename() { return wxString(); }
wxString ocExport::PreviewName() { return m_Name + m_Extension; }
bool ocExport::RequiresHtml() { return m_RequiresHtml; }
// The 10 is the length of "_thumb.jpg", the room the cut name must leave for it.
wxString ocExport::ThumbnailFilename() { return m_Folder + ocSafeFile::NameWithin(m_Name, 10) + "_thumb.jpg"; }
// Every whole number is a multiple of 1, so this step leaves sizes unrestricted.
wxSize ocExport::TileSize() { return wxSize(1, 1); }
wxString ocExport::TypeName() { return "JPEG"; }
// Goes through the virtual TypeName, so a type that overrides only that is named correctly here
// too.
wxString ocExport::TypeNameForResizeError() { return TypeName(); }

int ocExport::GetProfileBitsPerPixel() { return 24; }
wxString ocExport::GetProfileExtras() { return wxString(); }
// Gives 75 until a quality is stored; section and key must match those in WriteProfileQuality.
int ocExport::GetProfileQuality() { return app->GetProfileInt(JpegSection, "quality", 75); }
bool ocExport::GetProfileSaveUnblendedLayers() { return true; }
bool ocExport::GetProfileSaveUncorrectedColors() { return false; }
bool ocExport::GetProfileSaveUncroppedLayers() { return true; }
int ocExport::GetProfileViewerHeight() { return app->GetProfileInt(ExportSection, "viewer height", 240); }
int ocExport::GetProfileViewerWidth() { return app->GetProfileInt(ExportSection, "viewer width", 320); }

// Settings a type does not have are ignored, so callers can drive every exporter alike.
void ocExport::WriteProfileBitsPerPixel(int) {}
void ocExport::WriteProfileExtras(wxString) {}
void ocExport::WriteProfileQuality(int quality) { app->WriteProfileInt(JpegSection, "quality", quality); }
void ocExport::WriteProfileSaveUnblendedLayers(bool) {}
void ocExport::WriteProfileSaveUncorrectedColors(bool) {}
void ocExport::WriteProfileSaveUncroppedLayers(bool) {}
void ocExport::WriteProfileViewerHeight(int height) { app->WriteProfileInt(ExportSection, "viewer height", height); }
void ocExport::WriteProfileViewerWidth(int width) { app->WriteProfileInt(ExportSection, "viewer width", width); }

bool ocExport::ExportImage()
{
    // Without an image the test stops before the save and the result is false; otherwise it is
    // what SaveToFile reports.
    return m_Image && m_Image->SaveToFile(m_Path, Samples8, false, nullptr, 0, *wxWHITE, 0, *wxWHITE, 0,
                                          *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
}

wxString ocExport::InfoMessage() { return wxString(); }
wxString ocExport::OneOffHtml() { return wxString(); }
wxString ocExport::WarningMessage() { return wxString(); }
