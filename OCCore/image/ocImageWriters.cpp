/*
 * Supplies what the writers need around and inside a write: prompts, progress, settings, TIFF tags
 * and finished 8-bit rows. Sample depth and profile are settled from the request, the settings and
 * the document, while rows come one at a time from a composer that keeps a single row buffer.
 * Those rows must be asked for in order, and a colour world set before the first, because margins
 * are painted and converted only once. Scope objects keep scratch-write state per thread, which
 * decides whether a failure is asked about and which file name it carries.
 */
#include "image/ocImageWriters.h"

#include "dialogs/ocTiming.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "image/ocImageCap.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"
#include "services/Cor_Memory.h"
#include "services/Cor_Path.h"
#include "services/ocApp.h"
#include "services/ocSafeFile.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ocImageWriters
{
wxString FormatExtension(const wxString& path, bool dropHash)
{
    wxString ext;
    Cor_SplitPath(path, nullptr, nullptr, &ext);
    // At most one marker goes: "TIF$" gives "tif", while "tif#$" keeps its "#" even when
    // `dropHash` is set.
    if (!ext.empty() && (ext.Last() == '$' || (dropHash && ext.Last() == '#')))
        ext.RemoveLast();
    return ext.Lower();
}

wxString TempFolder()
{
    if (app && !app->m_tempFolder.empty())
        return app->m_tempFolder;
    return Cor_UserTempFolder();
}

// The row count is kept at 1 or more because RowDone divides by it. With 200 rows the 50th call
// reports 0.25 and the last one 1.0.
WriteProgress::WriteProgress(const wxString& path, int rows) : m_rows(std::max(rows, 1))
{
    wxString name, ext;
    Cor_SplitPath(path, nullptr, &name, &ext);
    ocImageServices::ShowProgress(Cor_String(_("Writing %1%2"), name, ext));
    pTiming->Start(ocStageTimers::StageWrite);
}

WriteProgress::~WriteProgress()
{
    ocImageServices::HideProgress();
    pTiming->Stop(ocStageTimers::StageWrite);
}

void WriteProgress::RowDone()
{
    Fraction(static_cast<double>(++m_done) / m_rows);
}

void WriteProgress::Fraction(double fraction)
{
    ocImageServices::UpdateProgress(fraction);
}

namespace
{
// A count rather than a flag, so that the end of an inner scope does not bring prompts back while
// an outer one still lives. Being per thread, it leaves prompts on other threads alone.
thread_local int tScratchWrites = 0;
thread_local const ScratchFor* tScratchFor = nullptr;
} // namespace

ScratchWrite::ScratchWrite()
{
    ++tScratchWrites;
}

ScratchWrite::~ScratchWrite()
{
    --tScratchWrites;
}

// Living scopes form a chain through m_outer, and each destructor puts back the scope before it.
// They must therefore end in reverse order, on the thread that made them, as local variables do.
ScratchFor::ScratchFor(const wxString& path) : m_path(path), m_outer(tScratchFor)
{
    tScratchFor = this;
}

ScratchFor::~ScratchFor()
{
    tScratchFor = m_outer;
}

wxString ScratchFor::Told(const wxString& scratch)
{
    return tScratchFor ? tScratchFor->m_path : scratch;
}

bool AskRetry(const wxString& path)
{
    if (tScratchWrites > 0)
        return false;
    // A file staged under the core's marker is the user's file under its final name.
    const wxString final = path.EndsWith(wxS("$")) ? path.Left(path.length() - 1) : path;
    const wxString text = ocSafeFile::NotWritten(final);
    return app && app->MessageBox(text, 0x20 | wxCANCEL | wxICON_EXCLAMATION, wxID_CANCEL) == wxID_OK;
}

size_t BmpRowBytes(int width, bool masked)
{
    const size_t w = static_cast<size_t>(std::max(width, 0));
    // Adding 3 and clearing the two low bits rounds up to a multiple of 4: a width of 5 gives 15
    // bytes, padded to 16. Masked rows need no padding, being 20 bytes at that width.
    return masked ? w * 4 : (w * 3 + 3) & ~size_t(3);
}

bool BmpCanHold(const ocImage& image)
{
    const unsigned long long headers = 54;
    const unsigned long long largest = 0x7FFFFFFF;
    // The product is formed in 64 bits so that it cannot wrap before the comparison. At 30000 by
    // 20000 pixels an unmasked image needs 1,800,000,000 bytes and fits; a masked one needs
    // 2,400,000,000 and does not.
    return static_cast<unsigned long long>(BmpRowBytes(image.m_Width, image.m_Masked)) *
                   static_cast<unsigned long long>(std::max(image.m_Height, 0)) <=
           largest - headers;
}

void TellTooLargeForBmp(const wxString& path)
{
    const wxString text = Cor_Message(_("Could not write %1. The BMP format cannot hold an image this large."), path);
    if (app)
        app->MessageBox(text, wxOK | wxICON_ERROR, 0);
}

int SettingInt(const wxString& section, const wxString& key, int def)
{
    return app ? app->GetProfileInt(section, key, def) : def;
}

bool SettingBool(const wxString& section, const wxString& key, bool def)
{
    return app ? app->GetProfileBool(section, key, def) : def;
}

wxString SettingString(const wxString& section, const wxString& key, const wxString& def)
{
    return app ? app->GetProfileString(section, key, def) : def;
}

Samples ResolveSamples(ocImage* image, Samples samples, const wxString& section)
{
    if (samples == SamplesDefault)
    {
        if (SettingInt(section, wxS("bits per pixel"), 24) <= 24)
            samples = Samples8;
        else
            samples = SettingBool(section, wxS("save uncorrected colors"), false) ? Samples16Uncorrected
                                                                                         : Samples16Corrected;
    }
    // This overrides even an explicit request: an image without a 16-bit buffer has nothing deeper
    // than 8 bits to write.
    return image->Has45BitImage() ? samples : Samples8;
}

ocColorProfile* EmbeddedProfile(ocImage* image)
{
    ocPanoramaDoc* doc = image->m_Document;
    if (!doc || !doc->m_EnableColorManagement)
        return nullptr;
    ocColorProfile* working = doc->WorkingProfileInUse();
    return working->m_Location.locType == ocNoProfileLocation ? nullptr : working;
}

ProfileBytes::ProfileBytes(ocColorProfile* profile) : m_profile(profile)
{
    if (m_profile)
    {
        m_data = m_profile->ProfileData();
        // Missing data forces the size to 0, so callers need to test only Size() before using
        // Data().
        m_size = m_data ? m_profile->ProfileDataSize() : 0;
    }
}

ProfileBytes::~ProfileBytes()
{
    if (m_profile)
        m_profile->ProfileDataFree();
}

// Call this before writing any row, since libtiff refuses to change the layout tags once writing
// has begun.
void SetRgbTiffTags(tiff* t, const ocImage& image, int width, int height, int bits, int samples, int compression,
                    const ProfileBytes& profile)
{
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 128);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT,
                 image.m_ResolutionUnits == ResolutionPerInch         ? RESUNIT_INCH
                 : image.m_ResolutionUnits == ResolutionPerCentimetre ? RESUNIT_CENTIMETER
                                                                      : RESUNIT_NONE);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(image.m_XResolution));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(image.m_YResolution));
    // TIFFSetField takes variable arguments and reads this count as 32 bits, so the cast must stay
    // where unsigned long is wider.
    if (profile.Size() > 0)
        TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.Size()), profile.Data());
}

OpaqueCMWorldRef* OutputWorld(ocImage* image, bool internalCopy, const wxString& target, bool useWorking)
{
    ocPanoramaDoc* doc = image->m_Document;
    if (!doc || !doc->m_EnableColorManagement || internalCopy || (target.empty() && !useWorking))
        return nullptr;
    ocColorProfile* working = doc->WorkingProfileInUse();
    const ocColorProfile* to = target.empty() ? working : ocColorProfile::FindProfileByUniqueName(target);
    // A target that is the working profile itself needs no conversion, and a null world makes
    // RowComposer::Convert return at once.
    if (to == working)
        return nullptr;
    return ocColorProfile::CreateColorTransform(true, working, to, doc->m_ConversionIntent);
}

long PixelsPerMetre(ImageResolutionUnits units, double resolution)
{
    switch (units)
    {
    // An inch is 2.54 cm, so 300 per inch becomes 11811 per metre. A resolution without a known
    // unit is only rounded.
    case ResolutionPerInch: return std::lrint(resolution / 2.54 * 100);
    case ResolutionPerCentimetre: return std::lrint(resolution * 100);
    default: return std::lrint(resolution);
    }
}

wxString CreatorText()
{
    const wxString maker = wxTheApp ? wxTheApp->GetVendorName() : wxString();
    return (app ? app->m_productName : wxString()) + wxS(" V5.2 by ") + maker + wxS("\n");
}

RowComposer::RowComposer(ocImage* image, ocImage::ColorFormat format, int left, const wxColour& leftColour,
                         int right, const wxColour& rightColour, int top, const ocImageCap& topCap, int bottom,
                         const ocImageCap& bottomCap)
    : m_image(image),
      m_format(format),
      m_bytes(format == ocImage::ColorFormatRGBX ? 4 : 3),
      m_left(left),
      m_right(right),
      m_top(top),
      m_bottom(bottom),
      m_leftColour(leftColour),
      m_rightColour(rightColour)
{
    const int W = image->m_Width, H = image->m_Height;
    m_width = left + W + right;
    m_rows = top + H + bottom;
    // A negative margin is a cut. These bounds select the source pixels that remain, with the ends
    // exclusive: for a width of 100, left -10 and right 20 keep columns 10 to 99 and give an
    // output 110 wide.
    m_x0 = std::max(0, -left);
    m_x1 = W + std::min(0, right);
    m_y0 = std::max(0, -top);
    m_y1 = H + std::min(0, bottom);

    const int D = m_rows;
    auto radius = [D](const ocImageCap& cap, int h) {
        // The angle shrinks as the band grows. With 1000 output rows, a band of 250 gives a
        // quarter of pi, whose tangent is 1, and so a radius of 500.
        return cap.m_Type == ImageCapMirrorBall ? (D / 2.0) / std::tan((D / 2.0 - h) * M_PI / D) : 0.0;
    };
    auto sums = [W](const ocImageCap& cap) {
        return cap.m_Type == ImageCapMirrorBall ? static_cast<int*>(Cor_Malloc(static_cast<size_t>(W) * 12))
                                                : nullptr;
    };
    // Only the addresses of the caps are stored, so both must outlive the composer, which passes
    // them on with each band row. The sums buffers belong to the composer and are released in its
    // destructor.
    m_info = ocImage::CapInfo{left,          right, D, top, &topCap, radius(topCap, top), sums(topCap), bottom,
                              &bottomCap, radius(bottomCap, bottom), sums(bottomCap)};
    // The picture path of the cap renderers stores a fourth byte after the last pixel.
    m_row.assign(static_cast<size_t>(std::max(m_width, 0)) * m_bytes + m_bytes, 0);
}

RowComposer::~RowComposer()
{
    Cor_Free(m_info.topSums);
    Cor_Free(m_info.bottomSums);
}

// The result points into the shared row buffer and is overwritten by the next call. With a top of
// 20, 100 image rows and a bottom of 30, rows 0 to 19 are the top band, 20 to 119 the image and
// 120 to 149 the bottom band.
unsigned char* RowComposer::Row(int i)
{
    unsigned char* row = m_row.data();
    const int bandRows = std::max(m_top, 0), imageRows = m_y1 - m_y0;
    if (i < bandRows)
    {
        // Positions are row centres measured from the picture's top edge: a top band of 20 runs
        // from -19.5 to -0.5.
        m_image->CapAbove(row, m_format, -m_top + i + 0.5, &m_info);
        Convert(0, m_width);
    }
    else if (i < bandRows + imageRows)
    {
        // The top band has used the full width of the buffer, so margins are painted when the
        // image rows begin. CopyImageRow writes only picture columns, which lets the margins last
        // until the bottom band.
        if (i == bandRows)
            SetMargins();
        CopyImageRow(m_y0 + i - bandRows);
    }
    else
    {
        m_image->CapBelow(row, m_format, m_image->m_Height + (i - bandRows - imageRows) + 0.5, &m_info);
        Convert(0, m_width);
    }
    return row;
}

void RowComposer::SetMargins()
{
    auto paint = [this](int from, int count, const wxColour& c) {
        for (int i = from; i < from + count; ++i)
        {
            unsigned char* p = m_row.data() + static_cast<size_t>(i) * m_bytes;
            p[0] = c.Red();
            p[1] = c.Green();
            p[2] = c.Blue();
            if (m_bytes == 4)
                p[3] = 0;
        }
    };
    if (m_left > 0)
    {
        paint(0, m_left, m_leftColour);
        Convert(0, m_left);
    }
    if (m_right > 0)
    {
        // This also holds after a left cut: with left -10 and a width of 100, the right margin
        // starts at column 90, just past the kept pixels.
        const int from = m_left + m_image->m_Width;
        paint(from, m_right, m_rightColour);
        Convert(from, m_right);
    }
}

void RowComposer::CopyImageRow(int y)
{
    const unsigned char* src = m_image->RasterLine(y) + static_cast<size_t>(m_x0) * 4;
    const int start = std::max(m_left, 0), count = m_x1 - m_x0;
    unsigned char* dst = m_row.data() + static_cast<size_t>(start) * m_bytes;
    if (m_bytes == 4)
        for (int i = 0; i < count; ++i, src += 4, dst += 4)
        {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // The lowest bit of the fourth raster byte marks a masked pixel; the other bits do not
            // affect alpha.
            dst[3] = (src[3] & 1) ? 0 : 255;
        }
    else
        for (int i = 0; i < count; ++i, src += 4, dst += 3)
        {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    Convert(start, count);
}

void RowComposer::Convert(int from, int count)
{
    if (!m_world || count <= 0)
        return;
    unsigned char* p = m_row.data() + static_cast<size_t>(from) * m_bytes;
    // One row is converted in place, its length given as three bytes per pixel, so a world belongs
    // with a three-byte row format.
    ocColorProfile::TranslateBitmapBits_8(m_world, p, bitmapRedFirst, count, 1, count * 3, p, bitmapRedFirst,
                                          count * 3);
}
} // namespace ocImageWriters
