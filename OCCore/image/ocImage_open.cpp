// Opening image files: the format by extension, each decoder positioned at its first row with
// the header checked and the embedded colour profile taken, the search for a file that moved,
// the size query and binding an image to a file; and the hooks given to libjpeg and libpng.
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "document/ocSettingRanges.h"
#include "image/ocImageFiles.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Initialize.h"
#include "services/Cor_Libraries.h"
#include "services/Cor_Path.h"
#include "services/Cor_Memory.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"
#include "services/Cor_Text.h"

#include <wx/intl.h>

#include <fcntl.h>
#include <jerror.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// The runtime-trace category of image files.
const int kTraceImageFiles = 3;

wxString UnsupportedFormat()
{
    return _("%1 has an unsupported format.");
}

wxString CutShort()
{
    return _("%1 is damaged or incomplete.");
}

// What the header check of a format found.
enum Header
{
    HeaderRefused,
    // A header of a known kind that declares more pixel rows than its file holds.
    RowsMissing,
    HeaderGood
};

// The message of a header that is not good.
void ReportHeader(Header header, const wxString& path)
{
    ocImageFiles::Report(header == RowsMissing ? CutShort() : UnsupportedFormat(), path);
}

int FormatOfExtension(wxString extension)
{
    // Files the core writes under a temporary or packed name carry a trailing marker.
    if (extension.EndsWith(wxS("$")) || extension.EndsWith(wxS("#")))
        extension.RemoveLast();
    extension.MakeLower();
    if (extension == wxS(".bmp") || extension == wxS(".dib"))
        return ocFormatBmp;
    if (extension == wxS(".jpg") || extension == wxS(".jpeg") || extension == wxS(".jpe"))
        return ocFormatJpeg;
    if (extension == wxS(".tif") || extension == wxS(".tiff"))
        return ocFormatTiff;
    if (extension == wxS(".png"))
        return ocFormatPng;
    if (extension == wxS(".oci"))
        return ocFormatOci;
    return ocFormatNone;
}

// Anything but a regular file under an image's name (a FIFO, a device, a folder) is refused as
// damaged before it is read: reading it could hold the program for good.
void RefuseNotFile(bool notFile, const wxString& path)
{
    if (notFile)
        ocImageFiles::Report(CutShort(), path);
}

int OpenDescriptor(const wxString& path)
{
    bool notFile = false;
    const int fd = Cor_OpenRegularFile(path, &notFile);
    RefuseNotFile(notFile, path);
    return fd;
}

FILE* OpenForReading(const wxString& path)
{
    bool notFile = false;
    FILE* file = Cor_FOpenRegularFile(path, &notFile);
    RefuseNotFile(notFile, path);
    return file;
}

uint16_t Le16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Whether `bytes` of pixel rows from `offset` on lie inside the file. A header of an uncompressed
// format that declares more rows than its file holds is damaged, and believing it would size
// buffers far beyond anything the file can fill.
Header FileHolds(FILE* file, unsigned long long offset, unsigned long long bytes)
{
    struct stat about;
    if (fstat(fileno(file), &about) != 0 || about.st_size < 0)
        return HeaderRefused;
    const unsigned long long length = static_cast<unsigned long long>(about.st_size);
    return offset <= length && bytes <= length - offset ? HeaderGood : RowsMissing;
}

uint32_t Le32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// --- BMP ---

Header ReadBmpHeaders(ocImageInfo* info)
{
    unsigned char file[14], head[40];
    if (std::fread(file, 1, sizeof file, info->m_BmpFile) != sizeof file || file[0] != 'B' || file[1] != 'M')
        return HeaderRefused;
    ocBmpFileHeader& f = info->m_BmpFileHeader;
    f.type[0] = 'B', f.type[1] = 'M';
    f.size = Le32(file + 2), f.reserved = Le32(file + 6), f.offBits = Le32(file + 10);
    if (std::fread(head, 1, sizeof head, info->m_BmpFile) != sizeof head)
        return HeaderRefused;
    ocBmpInfoHeader& h = info->m_BmpInfoHeader;
    h.size = Le32(head), h.width = static_cast<int32_t>(Le32(head + 4)), h.height = static_cast<int32_t>(Le32(head + 8));
    h.planes = Le16(head + 12), h.bitCount = Le16(head + 14), h.compression = Le32(head + 16);
    h.sizeImage = Le32(head + 20), h.xPelsPerMeter = static_cast<int32_t>(Le32(head + 24));
    h.yPelsPerMeter = static_cast<int32_t>(Le32(head + 28)), h.clrUsed = Le32(head + 32);
    h.clrImportant = Le32(head + 36);
    if (h.size != 40 || (h.bitCount != 24 && h.bitCount != 32) || h.compression != 0)
        return HeaderRefused;
    // A negative height stores the rows top-down.
    info->m_BmpTopDown = h.height < 0;
    const long long height = info->m_BmpTopDown ? -static_cast<long long>(h.height) : h.height;
    if (!ocImageLimits::Acceptable(h.width, height))
        return HeaderRefused;
    const unsigned long long rowBytes = (static_cast<unsigned long long>(h.width) * (h.bitCount / 8) + 3) & ~3ULL;
    return FileHolds(info->m_BmpFile, f.offBits, rowBytes * static_cast<unsigned long long>(height));
}

bool OpenBmp(const wxString& path, ocImageInfo* info)
{
    info->m_BmpFile = OpenForReading(path);
    if (!info->m_BmpFile)
        return false;
    info->m_Format = ocFormatBmp;
    const Header header = ReadBmpHeaders(info);
    if (header == HeaderGood)
        return true;
    ReportHeader(header, path);
    return false;
}

// --- JPEG ---

// Reassembles an ICC profile stored in numbered APP2 segments. A set with a missing, repeated
// or inconsistent segment is ignored: a profile with a hole would describe the wrong colours.
void TakeJpegProfile(jpeg_decompress_struct* jpeg, ocColorProfile* profile)
{
    static const char kIcc[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    jpeg_saved_marker_ptr slot[256] = {};
    int count = 0;
    size_t total = 0;
    for (jpeg_saved_marker_ptr m = jpeg->marker_list; m; m = m->next)
    {
        if (m->marker != JPEG_APP0 + 2 || m->data_length < 14 || std::memcmp(m->data, kIcc, 12) != 0)
            continue;
        const int sequence = m->data[12], segments = m->data[13];
        if (count == 0)
            count = segments;
        if (segments != count || sequence == 0 || sequence > count || slot[sequence])
            return;
        slot[sequence] = m;
        total += m->data_length - 14;
    }
    for (int i = 1; i <= count; ++i)
        if (!slot[i])
            return;
    if (count == 0 || total == 0)
        return;
    unsigned char* data = static_cast<unsigned char*>(Cor_Malloc(total));
    unsigned char* at = data;
    for (int i = 1; i <= count; ++i)
    {
        std::memcpy(at, slot[i]->data + 14, slot[i]->data_length - 14);
        at += slot[i]->data_length - 14;
    }
    profile->TakeData(data, total);
}

// Kept free of objects with destructors: a decoder error jumps back into it.
bool StartJpeg(ocImageInfo* info)
{
    jpeg_decompress_struct* jpeg = &info->m_Jpeg;
    jpeg->err = jpeg_std_error(&info->m_JpegError.pub);
    info->m_JpegError.pub.error_exit = my_jpeg_error_exit;
    info->m_JpegError.pub.output_message = my_output_message;
    info->m_JpegError.pub.emit_message = my_jpeg_emit_message;
    if (setjmp(info->m_JpegError.jump))
        return false;
    jpeg_create_decompress(jpeg);
    info->m_JpegCreated = true;
    jpeg_save_markers(jpeg, JPEG_APP0 + 2, 0xFFFF);
    jpeg_stdio_src(jpeg, info->m_JpegFile);
    jpeg_read_header(jpeg, TRUE);
    return true;
}

bool OpenJpeg(const wxString& path, ocImageInfo* info, ocColorProfile* profile)
{
    info->m_JpegFile = OpenForReading(path);
    if (!info->m_JpegFile)
        return false;
    info->m_Format = ocFormatJpeg;
    if (!StartJpeg(info))
        return false;
    if (!ocImageLimits::Acceptable(info->m_Jpeg.image_width, info->m_Jpeg.image_height))
    {
        ocImageFiles::Report(UnsupportedFormat(), path);
        return false;
    }
    TakeJpegProfile(&info->m_Jpeg, profile);
    return true;
}

// --- TIFF ---

// A tile is read whole, so memory follows the tile the file claims rather than its picture: a
// tile may pad the picture's edges, or be a few megabytes whatever the picture, and no more.
bool TilesFollowThePicture(TIFF* tif, uint32_t height)
{
    if (!TIFFIsTiled(tif))
        return true;
    const long long tile = TIFFTileSize64(tif), line = TIFFScanlineSize64(tif);
    const long long slack = 16LL << 20;
    return tile > 0 && line > 0 && tile <= line * height + slack;
}

// The most picture bytes one byte of a compression scheme can give. Uncompressed data gives its own
// size, PackBits a run of 128 bytes for 2, Deflate about a thousand for one; LZW's codes of 12 bits
// stand for strings of some thousand bytes; the others are left a margin no real file reaches.
long long MostBytesPerByte(uint16_t compression)
{
    switch (compression)
    {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1100;
    case COMPRESSION_LZW:
        return 4096;
    default:
        return 1LL << 20;
    }
}

// The bytes of the file that the strips or tiles of `tif` cover, each byte once: strips of no
// length, past the file's end or laid over one another give no more than the file holds.
unsigned long long TiffDataBytes(TIFF* tif, unsigned long long length)
{
    std::vector<std::pair<unsigned long long, unsigned long long>> spans;
    const uint32_t count = TIFFNumberOfStrips(tif);
    spans.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const unsigned long long offset = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
        if (offset < length && bytes > 0)
            spans.emplace_back(offset, offset + std::min(bytes, length - offset));
    }
    std::sort(spans.begin(), spans.end());
    unsigned long long covered = 0, reached = 0;
    for (const auto& [from, to] : spans)
    {
        if (to > reached)
            covered += to - std::max(from, reached);
        reached = std::max(reached, to);
    }
    return covered;
}

// Whether the data the file really holds could give a fair share of its picture, at the most its
// compression could give. A header over strips of no length, or placed beyond the file's end,
// would size buffers for a picture the file cannot hold; a file that holds most of its picture
// still loads, its missing rows as background.
Header TiffDataFollowsThePicture(TIFF* tif, int descriptor)
{
    struct stat about;
    if (fstat(descriptor, &about) != 0 || about.st_size < 0)
        return HeaderRefused;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const long long each = TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    const uint32_t count = TIFFNumberOfStrips(tif);
    if (each <= 0 || count == 0)
        return HeaderRefused;
    const unsigned long long picture = static_cast<unsigned long long>(each) * count;
    const unsigned long long data = TiffDataBytes(tif, static_cast<unsigned long long>(about.st_size));
    const unsigned long long most = MostBytesPerByte(compression);
    // A few strips past a cut end are what a damaged file shows; a picture mostly missing is refused.
    constexpr unsigned long long kLeastShare = 8;
    return data >= picture / kLeastShare / most ? HeaderGood : RowsMissing;
}

bool OpenTiff(const wxString& path, ocImageInfo* info, ocColorProfile* profile)
{
    info->m_TiffDescriptor = OpenDescriptor(path);
    if (info->m_TiffDescriptor < 0)
        return false;
    info->m_Tiff = Cor_TIFFFdOpen(info->m_TiffDescriptor, path, "rm");
    if (!info->m_Tiff)
    {
        ::close(info->m_TiffDescriptor);
        info->m_TiffDescriptor = -1;
        // libtiff has only written to the standard error stream: the user hears it here.
        ocImageFiles::Report(UnsupportedFormat(), path);
        return false;
    }
    info->m_Format = ocFormatTiff;
    uint32_t width = 0, height = 0;
    TIFFGetField(info->m_Tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(info->m_Tiff, TIFFTAG_IMAGELENGTH, &height);
    if (!ocImageLimits::Acceptable(width, height) || !TilesFollowThePicture(info->m_Tiff, height) ||
        !ocImageFiles::TiffReadable(info->m_Tiff))
    {
        ocImageFiles::Report(UnsupportedFormat(), path);
        return false;
    }
    const Header held = TiffDataFollowsThePicture(info->m_Tiff, info->m_TiffDescriptor);
    if (held != HeaderGood)
    {
        ReportHeader(held, path);
        return false;
    }
    uint32_t size = 0;
    void* data = nullptr;
    if (TIFFGetField(info->m_Tiff, TIFFTAG_ICCPROFILE, &size, &data) && size != 0 && data)
        profile->CopyData(static_cast<unsigned char*>(data), size);
    return true;
}

// --- PNG ---

// Kept free of objects with destructors: a libpng error jumps back into it.
int StartPng(ocImageInfo* info)
{
    png_structp png = info->m_Png;
    if (setjmp(png_jmpbuf(png)))
        return -1;
    png_init_io(png, info->m_PngFile);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info->m_PngInfo);
    if (png_get_interlace_type(png, info->m_PngInfo) != PNG_INTERLACE_NONE)
        return 1;
    switch (png_get_color_type(png, info->m_PngInfo))
    {
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 0;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_palette_to_rgb(png);
        return 0;
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        // Grey files load as RGB with three equal samples.
        png_set_gray_to_rgb(png);
        return 0;
    default:
        return 2;
    }
}

bool OpenPng(const wxString& path, ocImageInfo* info, ocColorProfile* profile)
{
    info->m_PngFile = OpenForReading(path);
    if (!info->m_PngFile)
        return false;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, info->m_PngFile) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        // A file named as a PNG that is none is damaged: the user hears why it does not open.
        ocImageFiles::Report(UnsupportedFormat(), path);
        return false;
    }
    info->m_FileName = path;
    // libpng refuses a caller built for another minor version, so the version is its own.
    info->m_Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &info->m_FileName, my_png_error, my_png_warning,
                                           nullptr, my_png_malloc, my_png_free);
    if (!info->m_Png)
        return false;
    info->m_PngInfo = png_create_info_struct(info->m_Png);
    info->m_Format = ocFormatPng;
    info->m_PngEndInfo = nullptr;
    if (!info->m_PngInfo)
        return false;
    switch (StartPng(info))
    {
    case -1:
        return false; // the hook has shown libpng's message
    case 1:
        ocImageFiles::Report(_("%1 has an unsupported interlacing format."), path);
        return false;
    case 2:
        ocImageFiles::Report(_("%1 has an unsupported color format."), path);
        return false;
    default:
        break;
    }
    if (!ocImageLimits::Acceptable(png_get_image_width(info->m_Png, info->m_PngInfo),
                                   png_get_image_height(info->m_Png, info->m_PngInfo)))
    {
        ocImageFiles::Report(UnsupportedFormat(), path);
        return false;
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 size = 0;
    if (png_get_iCCP(info->m_Png, info->m_PngInfo, &name, &compression, &data, &size) == PNG_INFO_iCCP && size)
        profile->CopyData(data, size);
    return true;
}

// --- the core's raw format ---

Header ReadOciHeader(ocImage* image, ocImageInfo* info)
{
    FILE* file = info->m_OciFile;
    bool ok = std::fread(info->m_OciMagic, 1, 4, file) == 4 && std::memcmp(info->m_OciMagic, "oci\n", 4) == 0;
    ocOciHeader& h = info->m_Oci;
    h.version = image->ReadInt32(file, false, &ok);
    if (h.version != 1 && h.version != 2)
    {
        const int32_t reversed = static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(h.version)));
        if (reversed == 1 || reversed == 2)
        {
            info->m_OciSwap = true;
            h.version = reversed;
        }
    }
    ok = ok && (h.version == 1 || h.version == 2);
    const bool swap = info->m_OciSwap;
    h.mask = image->ReadInt32(file, swap, &ok);
    h.bits = image->ReadInt32(file, swap, &ok);
    h.width = image->ReadInt32(file, swap, &ok);
    h.height = image->ReadInt32(file, swap, &ok);
    h.unit = image->ReadInt32(file, swap, &ok);
    h.reserved = image->ReadInt32(file, swap, &ok);
    long long x = image->ReadInt64(file, swap, &ok), y = image->ReadInt64(file, swap, &ok);
    std::memcpy(&h.xResolution, &x, sizeof x);
    std::memcpy(&h.yResolution, &y, sizeof y);
    // The writer never gives a 16-bit file mask rows; a file that claims them is not one of ours.
    const bool maskFits = h.mask == 0 || (h.mask == 1 && h.bits != 16);
    if (!ok || (h.bits != 8 && h.bits != 12 && h.bits != 16) || !maskFits || h.unit < 0 || h.unit > 2 ||
        !ocImageLimits::Acceptable(h.width, h.height))
        return HeaderRefused;
    const unsigned long long rowBytes =
        ocImageFiles::OciRowBytes(h.bits, h.width) + (h.mask ? ocImageFiles::OciMaskBytes(h.width) : 0);
    return FileHolds(file, std::ftell(file), rowBytes * static_cast<unsigned long long>(h.height));
}

bool OpenOci(const wxString& path, ocImage* image, ocImageInfo* info)
{
    info->m_OciFile = OpenForReading(path);
    if (!info->m_OciFile)
        return false;
    info->m_Format = ocFormatOci;
    const Header header = ReadOciHeader(image, info);
    if (header != HeaderGood)
    {
        ReportHeader(header, path);
        return false;
    }
    // The core writes these files from pixels already in the working space.
    image->m_Profile = *ocImageFiles::WorkingProfile(image->m_Document);
    return true;
}

// A picture's resolution comes into the range an image keeps, as every file saved from it
// writes it; one that is no number or not above zero gives none, and with it no unit.
void KeepResolutionInRange(ImageResolutionUnits& unit, double& x, double& y)
{
    x = ocSettingRange::kResolution.Clamp(x, 0.0);
    y = ocSettingRange::kResolution.Clamp(y, 0.0);
    if (x > 0 && y > 0)
        return;
    unit = ResolutionNone;
    x = y = 1.0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// The record

ocImageInfo::ocImageInfo()
    : m_Format(ocFormatNone), m_OciFile(nullptr), m_OciMagic{0, 0, 0, 0}, m_OciSwap(false), m_TiffDescriptor(-1),
      m_Tiff(nullptr), m_JpegFile(nullptr), m_Jpeg(), m_JpegError(), m_JpegCreated(false), m_BmpFile(nullptr),
      m_BmpTopDown(false), m_PngFile(nullptr), m_Png(nullptr), m_PngInfo(nullptr), m_PngEndInfo(nullptr)
{
}

ocImageInfo::~ocImageInfo()
{
    // Files are closed whatever the format code says, so that a refusal half-way leaks nothing.
    if (m_Tiff)
        Cor_TIFFClose(m_Tiff);
    else if (m_TiffDescriptor >= 0)
        ::close(m_TiffDescriptor);
    if (m_JpegCreated)
        jpeg_destroy_decompress(&m_Jpeg);
    if (m_Png)
        png_destroy_read_struct(&m_Png, m_PngInfo ? &m_PngInfo : nullptr, m_PngEndInfo ? &m_PngEndInfo : nullptr);
    for (FILE* file : {m_OciFile, m_JpegFile, m_BmpFile, m_PngFile})
        if (file)
            std::fclose(file);
}

// ---------------------------------------------------------------------------------------------------
// Opening

ocImageInfo* ocImage::ImageOpen(wxString path)
{
    wxString extension;
    Cor_SplitPath(path, nullptr, nullptr, &extension);
    m_Profile = ocColorProfile::s_NoProfile;
    const int format = FormatOfExtension(extension);
    if (format == ocFormatNone)
        return nullptr;

    ocImageInfo* info = new ocImageInfo;
    bool opened = false;
    switch (format)
    {
    case ocFormatBmp:
        opened = OpenBmp(path, info);
        break;
    case ocFormatJpeg:
        opened = OpenJpeg(path, info, &m_Profile);
        break;
    case ocFormatTiff:
        opened = OpenTiff(path, info, &m_Profile);
        break;
    case ocFormatPng:
        opened = OpenPng(path, info, &m_Profile);
        break;
    default:
        opened = OpenOci(path, this, info);
        break;
    }
    if (!opened)
    {
        delete info;
        m_Profile = ocColorProfile::s_NoProfile;
        return nullptr;
    }
    return info;
}

ocImageInfo* ocImage::ImageOpen(bool search, bool abortLoad)
{
    wxString base, extension, otherBase, otherExtension;
    Cor_SplitPath(m_FileName, nullptr, &base, &extension);
    Cor_SplitPath(m_OtherFileName, nullptr, &otherBase, &otherExtension);
    // A path is tried once: a file that is refused is reported, and one report is enough.
    wxArrayString tried;
    auto tryPath = [this, &tried](const wxString& path) {
        const bool fresh = !path.empty() && tried.Index(path) == wxNOT_FOUND;
        if (fresh)
            tried.Add(path);
        ocImageInfo* info = fresh ? ImageOpen(path) : nullptr;
        if (info)
            m_FileName = path;
        return info;
    };

    const ocPanoramaDoc* doc = m_Document;
    if (m_FileInProjectFolder && doc && (!doc->m_UnpackFolder.empty() || !doc->m_ProjectFolder.empty()))
    {
        const wxString folder = !doc->m_UnpackFolder.empty() ? doc->m_UnpackFolder : doc->m_ProjectFolder;
        if (ocImageInfo* info = base.empty() ? nullptr : tryPath(folder + base + extension))
            return info;
        if (ocImageInfo* info = otherBase.empty() ? nullptr : tryPath(folder + otherBase + otherExtension))
            return info;
    }
    if (ocImageInfo* info = tryPath(m_FileName))
        return info;
    if (!search)
        return nullptr;
    if (ocImageInfo* info = tryPath(m_OtherFileName))
        return info;
    if (doc && !doc->m_MissingImageFolder.empty())
    {
        const wxString name = !otherBase.empty() ? otherBase + otherExtension : base + extension;
        if (ocImageInfo* info = tryPath(doc->m_MissingImageFolder + name))
            return info;
    }
    if (m_Computed || !app)
        return nullptr;
    const wxString name = !m_OtherFileName.empty() ? m_OtherFileName : m_FileName;
    // The program may let the user find a moved file; it then names it in this image.
    if (app->DocumentCantOpenImage(m_Document, this, name, true, abortLoad))
        return ImageOpen(m_FileName);
    m_FileName.clear();
    m_FileInternal = false;
    m_FileInProjectFolder = true;
    return nullptr;
}

bool ocImage::GetSize(int* width, int* height, ImageResolutionUnits* unit, double* xResolution, double* yResolution,
                      bool search, bool abortLoad)
{
    int w = -1, h = -1;
    ImageResolutionUnits u = ResolutionNone;
    double xr = 1.0, yr = 1.0;
    m_FileSampleSize = SampleSize8;
    ocImageInfo* info = ImageOpen(search, abortLoad);
    if (!info)
    {
        if (width)
            *width = w;
        if (height)
            *height = h;
        if (unit)
            *unit = u;
        if (xResolution)
            *xResolution = xr;
        if (yResolution)
            *yResolution = yr;
        return false;
    }
    switch (info->m_Format)
    {
    case ocFormatOci:
        w = info->m_Oci.width, h = info->m_Oci.height;
        u = info->m_Oci.unit, xr = info->m_Oci.xResolution, yr = info->m_Oci.yResolution;
        break;
    case ocFormatTiff:
    {
        TIFF* tif = info->m_Tiff;
        uint32_t tw = 0, th = 0;
        uint16_t resolutionUnit = 0, bits = 1;
        float x = 1.0f, y = 1.0f;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
        w = static_cast<int>(tw), h = static_cast<int>(th);
        if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit))
            u = resolutionUnit == RESUNIT_INCH ? ResolutionPerInch
                : resolutionUnit == RESUNIT_CENTIMETER ? ResolutionPerCentimetre
                                                       : ResolutionNone;
        if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x))
            xr = x;
        if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y))
            yr = y;
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        if (bits == 16)
            m_FileSampleSize = SampleSize16;
        break;
    }
    case ocFormatJpeg:
    {
        const jpeg_decompress_struct& jpeg = info->m_Jpeg;
        w = static_cast<int>(jpeg.image_width), h = static_cast<int>(jpeg.image_height);
        if (jpeg.saw_JFIF_marker)
            u = jpeg.density_unit <= 2 ? jpeg.density_unit : 0, xr = jpeg.X_density, yr = jpeg.Y_density;
        break;
    }
    case ocFormatBmp:
    {
        const ocBmpInfoHeader& b = info->m_BmpInfoHeader;
        w = b.width, h = b.height < 0 ? -b.height : b.height;
        if (b.xPelsPerMeter != 0 && b.yPelsPerMeter != 0)
            u = ResolutionPerCentimetre, xr = b.xPelsPerMeter / 100.0, yr = b.yPelsPerMeter / 100.0;
        break;
    }
    default:
    {
        png_structp png = info->m_Png;
        w = static_cast<int>(png_get_image_width(png, info->m_PngInfo));
        h = static_cast<int>(png_get_image_height(png, info->m_PngInfo));
        png_uint_32 x = 0, y = 0;
        int type = 0;
        if (unit && png_get_pHYs(png, info->m_PngInfo, &x, &y, &type) == PNG_INFO_pHYs)
        {
            if (type == PNG_RESOLUTION_METER)
                u = ResolutionPerCentimetre, xr = x / 100.0, yr = y / 100.0;
            else
                xr = x, yr = y;
        }
        if (png_get_bit_depth(png, info->m_PngInfo) == 16)
            m_FileSampleSize = SampleSize16;
        break;
    }
    }
    delete info;
    KeepResolutionInRange(u, xr, yr);
    if (m_Rotation % 2 != 0)
        std::swap(w, h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (unit)
        *unit = u;
    if (xResolution)
        *xResolution = xr;
    if (yResolution)
        *yResolution = yr;
    return true;
}

bool ocImage::OpenFile(wxString path, bool inDocumentFolder)
{
    FreeImages(true);
    m_FileName = path;
    m_FileInProjectFolder = inDocumentFolder;
    if (GetSize(&m_Width, &m_Height, &m_ResolutionUnits, &m_XResolution, &m_YResolution, false, false))
    {
        MakeLazy();
        return true;
    }
    m_FileName.clear();
    m_FileInternal = false;
    m_FileInProjectFolder = true;
    return false;
}

void ocImage::BindToFileOf(const ocImage& opened)
{
    FreeImages(true);
    m_FileName = opened.m_FileName;
    m_FileInProjectFolder = opened.m_FileInProjectFolder;
    m_Rotation = opened.m_Rotation;
    m_Width = opened.m_Width;
    m_Height = opened.m_Height;
    m_ResolutionUnits = opened.m_ResolutionUnits;
    m_XResolution = opened.m_XResolution;
    m_YResolution = opened.m_YResolution;
    m_FileSampleSize = opened.m_FileSampleSize;
    m_Profile = opened.m_Profile;
}

// ---------------------------------------------------------------------------------------------------
// Library hooks

extern "C" {
void my_jpeg_error_exit(jpeg_common_struct* info)
{
    (*info->err->output_message)(info);
    longjmp(reinterpret_cast<ocJpegErrorManager*>(info->err)->jump, 1);
}

void my_output_message(jpeg_common_struct* info)
{
    char buffer[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, buffer);
    // The library's text is shown as it is, never read as a message template.
    const wxString text = Cor_FromUtf8(buffer);
    if (!Cor_TraceLibraryMessage(text))
        ocImageServices::MessageBox(text, wxOK | wxICON_HAND);
}

void my_jpeg_emit_message(jpeg_common_struct* info, int level)
{
    if (level >= 0)
        return; // the library's notes on what it reads, not meant for anyone
    jpeg_error_mgr* err = info->err;
    ++err->num_warnings;
    char buffer[JMSG_LENGTH_MAX];
    (*err->format_message)(info, buffer);
    Cor_Trace(kTraceImageFiles, "jpeg", L"%s", Cor_FromUtf8(buffer).wc_str());
    // Extraneous bytes, an odd progression or colour transform leave the picture whole.
    switch (err->msg_code)
    {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
        reinterpret_cast<ocJpegErrorManager*>(err)->damaged = true;
        break;
    default:
        break;
    }
}

void my_png_error(png_struct_def* png, char const* message)
{
    {
        const wxString* name = static_cast<const wxString*>(png_get_error_ptr(png));
        const wxString text = wxString::Format(wxS("%s: %s"), name ? *name : wxString(), Cor_FromUtf8(message));
        if (!Cor_TraceLibraryMessage(text))
            ocImageServices::MessageBox(text, wxOK | wxICON_HAND);
    }
    png_longjmp(png, 1);
}

void my_png_warning(png_struct_def* png, char const* message)
{
    // libpng warns about many harmless chunks of real-world files: the trace hears them, the
    // user does not.
    const wxString* name = static_cast<const wxString*>(png_get_error_ptr(png));
    const wxString text = wxString::Format(wxS("%s: %s"), name ? *name : wxString(), Cor_FromUtf8(message));
    Cor_Trace(kTraceImageFiles, "png", L"%s", text.wc_str());
}

// libpng reads and writes a picture here row by row, and no row, text or profile comes near this
// size; but it clears a chunk's buffer before reading into it, so a chunk that claims gigabytes
// would take them whatever the file holds. A refused block is libpng's to report or skip.
constexpr png_alloc_size_t kLargestPngBlock = 64 << 20;

void* my_png_malloc(png_struct_def*, png_alloc_size_t size)
{
    return size > kLargestPngBlock ? nullptr : Cor_Malloc(size);
}

void my_png_free(png_struct_def*, void* block)
{
    Cor_Free(block);
}
}
