#include "exporters/ocMTiffExport.h"

#include "exporters/ocMTiffSettings.h"
#include "image/ocImage.h"
#include "services/Cor_Path.h"
#include "services/ocSafeFile.h"

#include "services/Cor_Initialize.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <tiffio.h>

#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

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

namespace
{
// The beginning of the names of a set of `digits`-digit numbers: the name the user gave, cut as
// the program's other names beside a file are where a numbered name would be longer than a
// folder's names may be.
wxString MemberStem(const wxString& name, const wxString& ext, int digits)
{
    return ocSafeFile::NameWithin(name, 1 + digits + strlen(ext.fn_str()));
}

// Numbers of up to UINT16_MAX files, and one more, have at most this many digits.
const int kMostDigits = 5;
} // namespace

wxString ocMTiffExport::MemberPath(const wxString& path, size_t number, size_t count)
{
    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    int digits = 1;
    for (size_t n = count + 1; n >= 10; n /= 10)
        ++digits;
    return folder + wxString::Format(wxS("%s_%0*zu"), MemberStem(name, ext, digits), digits, number) + ext;
}

namespace
{
// A set's name in the record of its files: the name of the file the user named, in the file
// system's bytes.
std::string SetName(const wxString& path)
{
    wxString name, ext;
    Cor_SplitPath(path, nullptr, &name, &ext);
    return std::string((name + ext).fn_str());
}

// Whether `file` is a regular file whose record makes it a file of the set `path` names, under
// the name the set gave it.
bool IsRecordedMember(const wxString& path, const wxString& file)
{
    struct stat about;
    if (lstat(file.fn_str(), &about) != 0 || !S_ISREG(about.st_mode))
        return false;
    const int fd = Cor_OpenRegularFile(file);
    if (fd < 0)
        return false;
    Cor_LibraryMessagesToTrace quiet;
    TIFF* tif = TIFFFdOpen(fd, file.fn_str(), "rm");
    if (!tif)
    {
        close(fd);
        return false;
    }
    char* set = nullptr;
    uint16_t number = 0, count = 0;
    const bool member = TIFFGetField(tif, TIFFTAG_DOCUMENTNAME, &set) == 1 &&
                        TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &count) == 1 && set && SetName(path) == set &&
                        number < count && ocMTiffExport::MemberPath(path, number + 1u, count) == file;
    TIFFClose(tif);
    return member;
}
} // namespace

wxArrayString ocMTiffExport::RecordedFiles(const wxString& path)
{
    wxString folder, name, ext;
    Cor_SplitPath(path, &folder, &name, &ext);
    wxArrayString listed, recorded;
    if (folder.empty() || !wxDir::Exists(folder))
        return recorded;
    wxArrayString stems;
    for (int digits = 1; digits <= kMostDigits; ++digits)
        if (stems.Index(MemberStem(name, ext, digits)) == wxNOT_FOUND)
            stems.Add(MemberStem(name, ext, digits));
    for (const wxString& stem : stems)
        Cor_GetAllFiles(folder, &listed, stem + "_*" + ext, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& file : listed)
        if (recorded.Index(file) == wxNOT_FOUND && IsRecordedMember(path, file))
            recorded.Add(file);
    return recorded;
}

// The files the export replaces, where they exist, and those it removes: the files of an earlier
// export of this set. A file of the user's under another name of the same shape stays unlisted,
// as the export leaves it alone.
wxString ocMTiffExport::ExistingFiles(ocImage* image, wxString path, bool defaultPage, bool preview, bool thumbnail,
                                      wxString htmlPath)
{
    wxString files = ocExport::ExistingFiles(image, path, defaultPage, preview, thumbnail, htmlPath);
    wxArrayString listed;
    const size_t count = image ? MostLayers(image) : 0;
    for (size_t n = 1; n <= count; ++n)
    {
        const wxString member = MemberPath(path, n, count);
        if (wxFileName::Exists(member, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
            listed.Add(member);
    }
    for (const wxString& file : RecordedFiles(path))
        if (listed.Index(file) == wxNOT_FOUND)
            listed.Add(file);
    for (const wxString& file : listed)
        files += file + "\n";
    return files;
}

wxDialog* ocMTiffExport::MoreDialog(wxWindow* parent, ocImage* image)
{
    return new ocMTiffSettings(parent, image);
}
