#include "exporters/ocMTiffExport.h"

#include "exporters/ocMTiffSettings.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"

#include <wx/dir.h>
#include <wx/intl.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocMTiffExport, ocExport);

ocMTiffExport::ocMTiffExport() : ocLayerSectionExport("Settings/Multiple TIFF")
{
}

wxString ocMTiffExport::TypeName()
{
    return "Multiple TIFF";
}

bool ocMTiffExport::CanExport(wxWindow* parent, ExportCheck check, ocImage* image)
{
    return CanExportLayers(
        parent, check, image,
        _("Cannot convert to a Multiple TIFF image because the image is not a stitched image or a crop of a "
          "stitched image."),
        _("This image was stitched with V3.  You must reblend the image before saving as a Multiple TIFF "
          "image.\n\nTo reblend, select the panorama as the current image by double-clicking its thumbnail and "
          "apply the Reblend command from the Image menu."));
}

// 4 GiB in kilobytes.
int64_t ocMTiffExport::MaximumFileSizeForExport(ocImage*, wxString)
{
    return 4194304;
}

int ocMTiffExport::MaximumImageSizeForExport(ocImage* image, wxString)
{
    if (!image || image->GetSampleSize() == SampleSize8)
        return 1000000;
    return m_Settings.BitsPerPixel() > 24 ? 500000 : 1000000;
}

wxArrayString ocMTiffExport::NumberedFiles(const wxString& path)
{
    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    wxArrayString listed, numbered;
    if (folder.empty() || !wxDir::Exists(folder))
        return numbered;
    Cor_GetAllFiles(folder, &listed, name + "_*" + ext, wxDIR_FILES);
    // The listing's wildcard would also take characters of the name as wildcards, and another
    // set's "name_x_12" is not this set's.
    for (const wxString& file : listed)
    {
        wxString base, extension, number;
        Cor_SplitPath(file, nullptr, &base, &extension);
        if (extension == ext && base.StartsWith(name + "_", &number) && !number.empty() &&
            number.find_first_not_of("0123456789") == wxString::npos)
            numbered.Add(file);
    }
    return numbered;
}

wxString ocMTiffExport::ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                                      wxString htmlPath)
{
    wxString files = ocExport::ExistingFiles(image, path, defaultPage, preview, thumbnail, htmlPath);
    for (const wxString& file : NumberedFiles(path))
        files += file + "\n";
    return files;
}

wxDialog* ocMTiffExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocMTiffSettings(parent, image);
}
