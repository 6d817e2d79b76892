// The multiple-TIFF exporter: a stitched panorama, or a crop of one, written as numbered RGBA TIFF
// files beside the target, one per source photograph, all of the same size, with an alpha channel
// that tells where and how strongly that photograph shows.
#pragma once

#include "exporters/ocSectionExport.h"

#include <wx/arrstr.h>

class OCCORE_API ocMTiffExport : public ocLayerSectionExport
{
    wxDECLARE_DYNAMIC_CLASS(ocMTiffExport);

public:
    ocMTiffExport();

    bool CanExport(wxWindow* parent, ExportCheck check, ocImage* image) override;
    wxString ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                           wxString htmlPath) override;
    int64_t MaximumFileSizeForExport(ocImage* image, wxString path) override;
    int MaximumImageSizeForExport(ocImage* image, wxString path) override;
    wxDialog* MoreDialog(wxWindow* parent, ocImage* image) override;
    wxString TypeName() override;
    bool ExportImage() override;

    // The path of file `number` of a set of `count` files for `path`: folder/name_<number>.ext,
    // the number with leading zeros to as many digits as count + 1 has.
    static wxString MemberPath(const wxString& path, size_t number, size_t count);
    // The files an earlier export to `path` wrote, as each file's own record tells: a regular file
    // (a link is not followed) that names this set and stands under the name the set gave it.
    static wxArrayString RecordedFiles(const wxString& path);
};
