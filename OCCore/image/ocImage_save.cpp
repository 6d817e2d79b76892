// Saving an image: the choice of writer with Retry and Cancel, the four streaming writers (BMP
// directly, JPEG, PNG and TIFF through their libraries) and the limits of each format. Every
// writer composes one output row at a time and writes beside its target, which it replaces only
// when the whole file is written.
#include "image/ocImage.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "image/ocImageCap.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "image/ocImageWriters.h"
#include "services/Cor_Format.h"
#include "services/Cor_Initialize.h"
#include "services/Cor_Multibyte.h"
#include "services/ocApp.h"
#include "services/ocWorkerPool.h"

#include <wx/intl.h>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace ocImageWriters;

namespace
{
// The length field of a JPEG marker has 16 bits and counts its own two bytes, which leaves 65535 -
// 2 = 65533 for the content.
const int kJpegMarkerBytes = 65533;
// Each profile piece shares its marker with a 12-byte tag and two counting bytes: 65533 - 14 =
// 65519. A change to the tag in SaveToJpeg has to change this figure too.
const int kIccPieceBytes = 65519;
// Largest side libjpeg accepts. It also applies to TIFF files whose strips are JPEG compressed.
const int kMaxScaled = 65500;

// Lets a colour transform be released on whichever path a writer returns. unique_ptr doesn't call
// it for a null pointer, so a save without a transform needs no special case.
struct WorldDeleter
{
    void operator()(OpaqueCMWorldRef* world) const { ocColorProfile::DestroyColorTransform(world); }
};
typedef std::unique_ptr<OpaqueCMWorldRef, WorldDeleter> World;

// The text in the locale's multibyte encoding, cut to at most `limit` bytes at a character.
std::string MultibyteWithin(const wxString& text, size_t limit)
{
    std::string bytes = Cor_Multibyte(text);
    size_t keep = text.length();
    while (bytes.size() > limit && keep > 0)
    {
        // Dividing the excess by four, the most bytes UTF-8 needs for a character, keeps one step
        // from cutting too much. ASCII text that is 100 bytes over loses 25 characters, then 18 of
        // the remaining 75 over, and so on. The minimum of one keeps the loop moving when the
        // excess is under four, and the cap stops keep from wrapping below zero.
        keep -= std::max<size_t>(1, std::min(keep, (bytes.size() - limit) / 4));
        bytes = Cor_Multibyte(text.Left(keep));
    }
    return bytes;
}

wxString NotesText(const ocImage* image)
{
    // Title and text are separated by a newline only when both exist, so empty notes give an empty
    // string. The writers test for that to leave the notes out.
    wxString text = image->m_NotesTitle;
    if (!image->m_NotesTitle.empty() && !image->m_NotesText.empty())
        text += wxS("\n");
    return text + image->m_NotesText;
}

void PutLE(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    // Lowest byte first, whatever the byte order of the machine: 40 in four bytes becomes 28 00 00
    // 00 in hexadecimal. bytes must not exceed 4, since a shift by 32 or more is undefined for
    // this type.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Makes the 16-bit rows of a save current and returns the row source.
const unsigned short* Row16(ocImage* image, Samples samples, int y)
{
    // Only Samples16Uncorrected reads the plain scan line; any other value gets the corrected one.
    // Both calls come after Prepare16 in the writers.
    return samples == Samples16Uncorrected ? image->ScanLine(y) : image->CorrectedScanLine(y, 0, image->m_Width);
}

// A picture computed while memory refused what it is made from holds the background there: it is
// not written.
bool Prepare16(ocImage* image)
{
    image->ComputeRaw(0, 0, image->m_Width, image->m_Height, 1, 1);
    return image->m_Raw != nullptr && !image->m_SourcesRefused;
}

bool Prepare8(ocImage* image)
{
    // Unlike Prepare16, this also refuses an empty picture. SaveToBmp has no size test of its own
    // after this call and relies on it.
    image->ComputeRaster();
    return image->m_Raster != nullptr && image->m_Width > 0 && image->m_Height > 0 && !image->m_SourcesRefused;
}
} // namespace

// Picks the writer by extension and repeats it for as long as the user asks for another try. An
// extension that matches no branch counts as a failed write and leads to the same question. The
// result is true only when a writer reported success.
bool ocImage::SaveToFile(wxString path, Samples samples, bool internalCopy, const wchar_t* outputProfile, int left,
                         wxColour leftColour, int right, wxColour rightColour, int top, const ocImageCap& topCap,
                         int bottom, const ocImageCap& bottomCap)
{
    if (path.empty())
        return false;
    const wxString ext = FormatExtension(path, true);
    const bool bmp = ext == wxS(".bmp") || ext == wxS(".dib");
    // Asked before any pixel is made: an image too large for the format never fits.
    if (bmp && !BmpCanHold(*this))
    {
        TellTooLargeForBmp(path);
        return false;
    }
    // The value returned here is handed back to the same call at the end, so there must be no
    // return between the two. Tests that can end the save early belong above this line.
    const bool paint = app ? app->EnablePaintInProgress(false, this) : true;
    // Loading comes before the loop because the loop condition reads the refusal flags: if memory
    // has already been refused, no writer is started and only the message below appears.
    if (m_Lazy)
        LoadRaw(QualityNormal);

    bool written = false;
    while (!m_MemoryRefused && !m_SourcesRefused)
    {
        // A write that fails says so once, below; what the library said on the way is traced.
        Cor_LibraryMessagesToTrace quiet;
        if (bmp)
            written = SaveToBmp(path, samples, internalCopy, outputProfile);
        else if (ext == wxS(".jpeg") || ext == wxS(".jpg") || ext == wxS(".jpe"))
            written = SaveToJpeg(path, samples, internalCopy, left, leftColour, right, rightColour, top, topCap,
                                 bottom, bottomCap);
        else if (ext == wxS(".tiff") || ext == wxS(".tif"))
            written = SaveToTiff(path, samples, internalCopy, outputProfile, left, leftColour, right, rightColour,
                                 top, topCap, bottom, bottomCap);
        else if (ext == wxS(".png"))
            written = SaveToPng(path, samples, internalCopy, left, leftColour, right, rightColour, top, topCap,
                                bottom, bottomCap);
        else if (ext == wxS(".oci"))
            written = SaveToOci(path, samples, internalCopy);
        // The writers never touch the target until their file is complete, so a cancelled save
        // leaves whatever was there before.
        if (written || m_MemoryRefused || m_SourcesRefused || !AskRetry(ScratchFor::Told(path)))
            break;
    }
    // Pixels that do not fit in memory are no fault of the disk.
    if (!written && (m_MemoryRefused || m_SourcesRefused))
        ocImageServices::MessageBox(
            Cor_Message(m_MemoryRefused
                            ? _("%1 could not be written: its %2 x %3 pixels do not fit in the memory available.")
                            : _("%1 could not be written: the pictures it is made from do not fit in the memory "
                                "available."),
                        path, m_Width, m_Height),
            wxOK | wxICON_HAND);
    if (app)
        app->EnablePaintInProgress(paint, this);
    return written;
}

bool ocImage::SaveToBmp(wxString path, Samples, bool internalCopy, const wchar_t* outputProfile)
{
    // Tested here as well as in SaveToFile, so a direct call is also refused before a file is
    // opened, though without the message.
    if (!BmpCanHold(*this))
        return false;
    // Opening comes before Prepare8, so a target that can't be written fails before the whole
    // raster is computed.
    ocSafeFile file(path);
    if (!file.IsOpen() || !Prepare8(this))
        return false;
    WriteProgress progress(path, m_Height);

    // A null outputProfile means the settings decide; a non-null one, even if empty, bypasses
    // them. With conversion switched on but no profile named, useWorking is set instead of a
    // target.
    wxString target = outputProfile ? outputProfile : L"";
    bool useWorking = false;
    if (!outputProfile && SettingBool(wxS("Settings/BMP"), wxS("convert to output color profile"), false))
    {
        target = SettingString(wxS("Settings/BMP"), wxS("output color profile"), wxString());
        useWorking = target.empty();
    }
    World world(OutputWorld(this, internalCopy, target, useWorking));
    if (internalCopy)
        m_FileFlags = true;

    // The fourth byte per pixel is written only for a masked image, and the conversion format
    // chosen below has to agree with this count.
    const int bits = m_Masked ? 32 : 24;
    const size_t rowBytes = BmpRowBytes(m_Width, m_Masked);
    // The cast comes first so that the product is formed in 64 bits. The 54 added are the 14-byte
    // file header and the 40-byte info header: 50 rows of 300 bytes give 15,054.
    const unsigned long long fileSize = static_cast<unsigned long long>(rowBytes) * m_Height + 54;

    // The fields are appended in file order with no padding, which is why they don't come from a
    // struct. The first four calls complete the 14-byte file header, and the one writing 40 starts
    // the info header. Adding or resizing a field shifts the pixels and breaks the offset of 54.
    std::vector<unsigned char> header{'B', 'M'};
    PutLE(header, static_cast<uint32_t>(fileSize), 4);
    PutLE(header, 0, 4);
    PutLE(header, 54, 4);
    PutLE(header, 40, 4);
    PutLE(header, static_cast<uint32_t>(m_Width), 4);
    // A positive height declares the rows as stored from the bottom up, which is the order the
    // loop below writes them in.
    PutLE(header, static_cast<uint32_t>(m_Height), 4);
    PutLE(header, 1, 2);
    PutLE(header, static_cast<uint32_t>(bits), 2);
    PutLE(header, 0, 4);
    PutLE(header, 0, 4);
    PutLE(header, static_cast<uint32_t>(PixelsPerMetre(m_ResolutionUnits, m_XResolution)), 4);
    PutLE(header, static_cast<uint32_t>(PixelsPerMetre(m_ResolutionUnits, m_YResolution)), 4);
    PutLE(header, 0, 4);
    PutLE(header, 0, 4);
    if (!file.Write(header.data(), header.size()))
        return false;

    // Rows are converted a block of a few bands at a time, on every thread, and written bottom
    // row first.
    const int blockRows = std::min(8 * ocWorkerPool::BandRows(m_Width), m_Height);
    // Zero filled, so padding bytes at the row ends that the conversion leaves alone reach the
    // file as zeros.
    std::vector<unsigned char> block(rowBytes * blockRows, 0);
    const BitmapFormat format = m_Masked ? (bitmapBlueFirst | bitmapFourBytes) : bitmapBlueFirst;
    // Blocks are taken from the bottom of the picture, and the last one may be short. With 100
    // rows and blocks of 40, first and end run through 60 to 100, 20 to 60 and 0 to 20.
    for (int end = m_Height; end > 0; end -= blockRows)
    {
        const int first = std::max(end - blockRows, 0);
        // This step also changes the layout, from four-byte red-first pixels to blue-first ones of
        // three or four bytes, so it is called whether or not there is a transform.
        ocColorProfile::TranslateBitmapBits_8(world.get(), RasterLine(first), bitmapRedFirst | bitmapFourBytes,
                                              m_Width, end - first, m_Width * 4, block.data(), format,
                                              static_cast<int>(rowBytes));
        // Within the block, rows lie from the top down, so they are taken out backwards.
        for (int y = end - 1; y >= first; --y)
        {
            if (!file.Write(block.data() + rowBytes * (y - first), rowBytes))
                return false;
            progress.RowDone();
        }
    }
    return file.Commit();
}

// The sample depth and the internal copy flag are unnamed because they have no effect here: the
// rows are always 8-bit RGB.
bool ocImage::SaveToJpeg(wxString path, Samples, bool, int left, wxColour leftColour, int right,
                         wxColour rightColour, int top, const ocImageCap& topCap, int bottom,
                         const ocImageCap& bottomCap)
{
    ocSafeFile file(path);
    if (!file.IsOpen() || !file.Stream() || !Prepare8(this))
        return false;
    // The composer's width and row count, not those of the image, set the size of the file,
    // because it is given the side bands and caps as well.
    RowComposer rows(this, ColorFormatRGB, left, leftColour, right, rightColour, top, topCap, bottom, bottomCap);
    if (rows.Width() <= 0 || rows.Rows() <= 0)
        return false;
    WriteProgress progress(path, rows.Rows());

    wxString comment = NotesText(this);
    if (!comment.empty())
        comment += wxS("\n\n");
    comment += wxS("Created with ") + CreatorText();
    // Cutting keeps the start of the text, so notes that are too long push out the creator line
    // first.
    const std::string commentBytes = MultibyteWithin(comment, kJpegMarkerBytes);
    const ProfileBytes profile(EmbeddedProfile(this));
    // Rounds up: a profile of 100,000 bytes needs two pieces, and an empty one gives zero, which
    // skips the loop below.
    const unsigned long pieces = (profile.Size() + kIccPieceBytes - 1) / kIccPieceBytes;
    const int quality = SettingInt(wxS("Settings/JPEG"), wxS("quality"), 75);

    // Everything that lives across a library error is made before the jump point.
    std::vector<JOCTET> marker;
    jpeg_compress_struct cinfo;
    ocJpegErrorManager error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = my_jpeg_error_exit;
    error.pub.output_message = my_output_message;
    // A library error jumps back to this point, and the ordinary return then destroys the locals
    // made above. An object with a destructor created after this line would be skipped by the
    // jump, which is why marker is declared early and only refilled in the loop.
    if (setjmp(error.jump))
    {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.Stream());
    cinfo.image_width = static_cast<JDIMENSION>(rows.Width());
    cinfo.image_height = static_cast<JDIMENSION>(rows.Rows());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Needs the component count and colour space set above. It also resets the density fields and
    // the quality, so those must follow it.
    jpeg_set_defaults(&cinfo);
    // The values 0 to 2 are passed on as JFIF codes; anything else becomes 0, which gives the
    // densities as a mere ratio.
    cinfo.density_unit = static_cast<UINT8>(m_ResolutionUnits >= 0 && m_ResolutionUnits <= 2 ? m_ResolutionUnits : 0);
    // Rounded and limited because the field has 16 bits: 72.4 is stored as 72 and 70,000 as
    // 65,535.
    cinfo.X_density = static_cast<UINT16>(std::clamp(std::nearbyint(m_XResolution), 0.0, 65535.0));
    cinfo.Y_density = static_cast<UINT16>(std::clamp(std::nearbyint(m_YResolution), 0.0, 65535.0));
    // A negative setting leaves the library's default quality in place, and values above 100 count
    // as 100.
    if (quality >= 0)
        jpeg_set_quality(&cinfo, std::min(quality, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    // libjpeg takes extra markers only between the start of compression and the first scan line,
    // so the comment and profile have to stay here.
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(commentBytes.data()),
                      static_cast<unsigned>(commentBytes.size()));
    // The sequence number and count of the pieces are single bytes.
    if (pieces > 0 && pieces <= 255)
    {
        for (unsigned long k = 0; k < pieces; ++k)
        {
            // Only the last piece is shorter: of 100,000 bytes, the second starts at 65,519 and
            // holds 34,481.
            const unsigned long offset = k * kIccPieceBytes;
            const unsigned long length = std::min<unsigned long>(kIccPieceBytes, profile.Size() - offset);
            const char tag[] = "ICC_PROFILE";
            // sizeof counts the terminating zero, which belongs to the tag: 11 letters and the
            // zero make 12 bytes.
            marker.assign(tag, tag + sizeof(tag));
            // Pieces are numbered from 1, so readers can put them back in order.
            marker.push_back(static_cast<JOCTET>(k + 1));
            marker.push_back(static_cast<JOCTET>(pieces));
            marker.insert(marker.end(), profile.Data() + offset, profile.Data() + offset + length);
            jpeg_write_marker(&cinfo, JPEG_APP0 + 2, marker.data(), static_cast<unsigned>(marker.size()));
        }
    }

    for (int i = 0; i < rows.Rows(); ++i)
    {
        JSAMPROW row = rows.Row(i);
        jpeg_write_scanlines(&cinfo, &row, 1);
        progress.RowDone();
    }
    // Writes what the library still buffers, and must come before Commit. An error here still goes
    // through the jump point above.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return file.Commit();
}

bool ocImage::SaveToPng(wxString path, Samples samples, bool, int left, wxColour leftColour, int right,
                        wxColour rightColour, int top, const ocImageCap& topCap, int bottom,
                        const ocImageCap& bottomCap)
{
    // Bands are kept only when Samples8 is asked for outright. SamplesDefault drops them too, even
    // if the settings later resolve it to 8 bits, because 16-bit rows come straight from the image
    // and have no bands.
    if (samples != Samples8)
        left = right = top = bottom = 0;
    if (m_Lazy)
        LoadRaw(QualityNormal);
    // Transparency is written only for a masked image without bands. The 16-bit branch ignores
    // this flag and stores plain RGB.
    const bool alpha = m_Masked && left == 0 && right == 0 && top == 0 && bottom == 0;

    ocSafeFile file(path);
    if (!file.IsOpen() || !file.Stream())
        return false;
    // The address of path is the error pointer libpng keeps for its callbacks, so path has to
    // outlive the structure.
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &path, my_png_error, my_png_warning, nullptr,
                                                my_png_malloc, my_png_free);
    // If either structure can't be made, info is null and one branch covers both cases; destroying
    // a null png does nothing.
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }

    const Samples depth = ResolveSamples(this, samples, wxS("Settings/PNG"));
    const bool deep = depth != Samples8;
    RowComposer rows(this, ColorFormatRGBX, left, leftColour, right, rightColour, top, topCap, bottom, bottomCap);
    const bool ready = deep ? Prepare16(this) : Prepare8(this);
    if (!ready || rows.Width() <= 0 || rows.Rows() <= 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Counts the rows that will really be written, which at 16 bits are those of the image alone.
    WriteProgress progress(path, deep ? m_Height : rows.Rows());

    const std::string software = Cor_Multibyte(CreatorText());
    const std::string description = Cor_Multibyte(NotesText(this));
    const ProfileBytes profile(EmbeddedProfile(this));
    // m_Document is reached only when there is a profile to name.
    const std::string profileName =
        profile.Size() > 0 ? Cor_Multibyte(m_Document->WorkingProfileInUse()->m_UniqueName) : std::string();

    // libpng errors return here. The strings, profile and composer are made above, so they are
    // destroyed normally after a jump; keep new objects with destructors above this line.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.Stream());
    png_set_IHDR(png, info, static_cast<png_uint_32>(deep ? m_Width : rows.Width()),
                 static_cast<png_uint_32>(deep ? m_Height : rows.Rows()), deep ? 16 : 8,
                 alpha && !deep ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // struct tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    png_time stamp{static_cast<png_uint_16>(local.tm_year + 1900), static_cast<png_byte>(local.tm_mon + 1),
                   static_cast<png_byte>(local.tm_mday), static_cast<png_byte>(local.tm_hour),
                   static_cast<png_byte>(local.tm_min), static_cast<png_byte>(local.tm_sec)};
    png_set_tIME(png, info, &stamp);

    png_text texts[2] = {};
    texts[0].compression = texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>("Software");
    texts[0].text = const_cast<char*>(software.c_str());
    texts[1].key = const_cast<char*>("Description");
    texts[1].text = const_cast<char*>(description.c_str());
    // The description comes second so that a count of 1 leaves it out when there are no notes.
    png_set_text(png, info, texts, description.empty() ? 1 : 2);

    // Other units have no conversion to metres, so no resolution is stored for them.
    if (m_ResolutionUnits == ResolutionPerInch || m_ResolutionUnits == ResolutionPerCentimetre)
        png_set_pHYs(png, info, static_cast<png_uint_32>(PixelsPerMetre(m_ResolutionUnits, m_XResolution)),
                     static_cast<png_uint_32>(PixelsPerMetre(m_ResolutionUnits, m_YResolution)), PNG_RESOLUTION_METER);
    if (profile.Size() > 0)
        png_set_iCCP(png, info, profileName.c_str(), 0, profile.Data(), static_cast<png_uint_32>(profile.Size()));
    // Writes the header chunks, so the png_set calls that describe the file have to come before
    // it.
    png_write_info(png, info);

    if (deep)
    {
        // PNG stores 16-bit samples high byte first, while the rows are in the order of a
        // little-endian machine. Without the swap, 0x1234 would be read back as 0x3412. It must
        // follow png_write_info, or it would not apply to the rows properly.
        png_set_swap(png);
        for (int y = 0; y < m_Height; ++y)
        {
            png_write_row(png, reinterpret_cast<png_const_bytep>(Row16(this, depth, y)));
            progress.RowDone();
        }
    }
    else
    {
        // The composer delivers four bytes per pixel. Without alpha the file has three, and on
        // writing this call makes libpng drop the last byte of each pixel.
        if (!alpha)
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        for (int i = 0; i < rows.Rows(); ++i)
        {
            png_write_row(png, rows.Row(i));
            progress.RowDone();
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file.Commit();
}

namespace
{
struct TiffCloser
{
    // TIFFClose also closes the descriptor it was opened with, which is why the writer passes it a
    // duplicate.
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
typedef std::unique_ptr<TIFF, TiffCloser> TiffFile;

uint16_t TiffCompression(bool internalCopy)
{
    // An internal copy ignores the user's setting. For other saves an unknown word also means no
    // compression.
    if (internalCopy)
        return COMPRESSION_NONE;
    const wxString c = SettingString(wxS("Settings/TIFF"), wxS("compression"), wxS("none"));
    if (c.IsSameAs(wxS("jpeg"), false))
        return COMPRESSION_JPEG;
    if (c.IsSameAs(wxS("deflate"), false))
        return COMPRESSION_ADOBE_DEFLATE;
    return COMPRESSION_NONE;
}
} // namespace

bool ocImage::SaveToTiff(wxString path, Samples samples, bool internalCopy, const wchar_t* outputProfile, int left,
                         wxColour leftColour, int right, wxColour rightColour, int top, const ocImageCap& topCap,
                         int bottom, const ocImageCap& bottomCap)
{
    if (samples != Samples8)
        left = right = top = bottom = 0;
    ocSafeFile file(path);
    if (!file.IsOpen())
        return false;
    const int fd = file.DuplicateDescriptor();
    // Declared after file, so on an early return the TIFF is closed before the file object goes
    // away. The m in the mode turns memory mapping off.
    TiffFile tif(fd >= 0 ? TIFFFdOpen(fd, path.fn_str(), "wm") : nullptr);
    if (!tif)
    {
        // When opening fails, libtiff has not taken over the descriptor, so it is closed here.
        if (fd >= 0)
            close(fd);
        return false;
    }
    if (m_Lazy)
        LoadRaw(QualityNormal);
    const Samples depth = ResolveSamples(this, samples, wxS("Settings/TIFF"));
    const bool deep = depth != Samples8;
    World world(OutputWorld(this, internalCopy, outputProfile ? outputProfile : L"", false));
    RowComposer rows(this, ColorFormatRGB, left, leftColour, right, rightColour, top, topCap, bottom, bottomCap);
    // Covers only the 8-bit rows, which the composer converts. The 16-bit rows bypass it and are
    // converted in their own loop.
    rows.SetWorld(world.get());
    const bool ready = deep ? Prepare16(this) : Prepare8(this);
    if (!ready || rows.Width() <= 0 || rows.Rows() <= 0)
        return false;
    const int width = deep ? m_Width : rows.Width(), height = deep ? m_Height : rows.Rows();
    WriteProgress progress(path, height);

    TIFF* t = tif.get();
    // With an explicit output profile, the one from EmbeddedProfile is not attached.
    const ProfileBytes profile(outputProfile ? nullptr : EmbeddedProfile(this));
    SetRgbTiffTags(t, *this, width, height, deep ? 16 : 8, 3, TiffCompression(internalCopy), profile);

    if (deep)
    {
        // The size is in bytes, hence the halving, and the extra element covers an odd count. A
        // width of 100 gives 600 bytes and 301 elements, of which 300 are filled.
        std::vector<unsigned short> row(static_cast<size_t>(TIFFScanlineSize(t)) / 2 + 1);
        for (int y = 0; y < height; ++y)
        {
            // The row is copied because the conversion below works in place and the source row is
            // read-only.
            std::copy_n(Row16(this, depth, y), static_cast<size_t>(width) * 3, row.data());
            if (world)
                ocColorProfile::TranslateBitmapBits_16(world.get(), row.data(), bitmapRedFirst, width, 1, width * 6,
                                                       row.data(), bitmapRedFirst, width * 6);
            if (TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(y), 0) != 1)
                return false;
            progress.RowDone();
        }
    }
    else
        for (int i = 0; i < height; ++i)
        {
            if (TIFFWriteScanline(t, rows.Row(i), static_cast<uint32_t>(i), 0) != 1)
                return false;
            progress.RowDone();
        }
    // TIFFClose returns nothing, so flushing first is the only way to notice that the last data
    // could not be written.
    if (TIFFFlush(t) != 1)
        return false;
    // Closing can still write through the duplicated descriptor, so it has to be finished before
    // Commit.
    tif.reset();
    return file.Commit();
}

long long ocImage::MaximumFileSizeForSave(wxString path, Samples)
{
    // Only TIFF has a figure; other extensions return 0.
    const wxString ext = FormatExtension(path, false);
    return ext == wxS(".tiff") || ext == wxS(".tif") ? 4194304 : 0;
}

namespace
{
bool IsJpeg(const wxString& ext)
{
    return ext == wxS(".jpeg") || ext == wxS(".jpg") || ext == wxS(".jpe");
}

bool IsTiff(const wxString& ext)
{
    return ext == wxS(".tiff") || ext == wxS(".tif");
}

wxString TiffCompressionSetting()
{
    // Lower case makes the comparisons below ignore case, as TiffCompression does. Group, key and
    // default must stay the same as there, or the limits would describe a different file from the
    // one written.
    return SettingString(wxS("Settings/TIFF"), wxS("compression"), wxS("none")).Lower();
}

int MaximumSide(const wxString& path)
{
    const wxString ext = FormatExtension(path, false);
    if (IsJpeg(ext))
        return kMaxScaled;
    // The limit belongs to the JPEG compression, not to TIFF, so it disappears with any other
    // setting.
    if (IsTiff(ext))
        return TiffCompressionSetting() == wxS("jpeg") ? kMaxScaled : 0;
    return 0;
}
} // namespace

int ocImage::MaximumImageHeightForSave(wxString path, Samples)
{
    return MaximumSide(path);
}

int ocImage::MaximumImageWidthForSave(wxString path, Samples)
{
    return MaximumSide(path);
}

int ocImage::MaximumImageSizeForSave(wxString path, Samples samples)
{
    if (!IsTiff(FormatExtension(path, false)))
        return 0;
    const wxString c = TiffCompressionSetting();
    // The size of compressed data can't be worked out from the pixel count, so no limit is given.
    if (c == wxS("jpeg") || c == wxS("deflate"))
        return 0;
    // Only the default depth consults the settings: 24 bits per pixel keeps the 8-bit limit, 48
    // selects the other.
    bool wide = samples == Samples16Corrected || samples == Samples16Uncorrected;
    if (samples == SamplesDefault)
        wide = SettingInt(wxS("Settings/TIFF"), wxS("bits per pixel"), 24) > 24;
    // Six bytes per pixel instead of three halve the figure.
    return wide ? 666666 : 1333333;
}

double ocImage::OverheadRatioForSave(wxString path, Samples)
{
    // JPEG falls through to the lower ratio, as does any extension not listed.
    const wxString ext = FormatExtension(path, false);
    if (ext == wxS(".bmp") || ext == wxS(".dib") || IsTiff(ext) || ext == wxS(".png"))
        return 0.99;
    return 0.9;
}
