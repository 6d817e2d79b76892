// The pixel loaders of BMP, JPEG, PNG and TIFF files: each streams the rows of an open file
// record into the image's raster or 16-bit buffer, placed by the image's rotation.
#include "image/ocImage.h"
#include "services/ocWorkerPool.h"

#include "image/ocImageFiles.h"
#include "image/ocImageInfo.h"
#include "image/ocImageServices.h"
#include "services/Cor_Format.h"

#include <wx/intl.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Byte rows of a BMP file (blue, green, red and an optional fourth byte) as raster pixels.
void BgrToRaster(const unsigned char* s, unsigned char* d, int width, int bytes)
{
    for (int x = 0; x < width; ++x, s += bytes, d += 4)
    {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = bytes == 4 ? s[3] : 0;
    }
}

// Four-byte pixels from libjpeg (red, green, blue, filler) get a fourth byte of 0.
void ClearFourthBytes(unsigned char* row, int width)
{
    for (int x = 0; x < width; ++x)
        row[x * 4 + 3] = 0;
}

// Samples widened into 16-bit samples, the byte on top. Blocks of a fixed length let the
// compiler use vector code even at its cheapest vectorising setting.
void WidenSamples(const unsigned char* __restrict s, unsigned short* __restrict d, size_t count)
{
    const size_t block = 16;
    size_t i = 0;
    for (; i + block <= count; i += block)
        for (size_t k = 0; k < block; ++k)
            d[i + k] = static_cast<unsigned short>(s[i + k] << 8);
    for (; i < count; ++i)
        d[i] = static_cast<unsigned short>(s[i] << 8);
}

// --- JPEG ---

// A progressive file may hold any number of scans, each a pass over the whole picture: a few
// hundred kilobytes can keep the decoder busy for minutes. Cameras and editors write a dozen at
// most; a file beyond this many is refused.
constexpr int kMostJpegScans = 300;

// Called by libjpeg through each scan it reads before the first row comes out: the scans are
// counted, the user sees how far the reading is and may cancel it.
void WatchJpegScans(j_common_ptr common)
{
    jpeg_decompress_struct* jpeg = reinterpret_cast<jpeg_decompress_struct*>(common);
    ocJpegErrorManager* manager = reinterpret_cast<ocJpegErrorManager*>(common->err);
    if (jpeg->input_scan_number > kMostJpegScans)
        manager->stop = ocJpegErrorManager::TooManyScans;
    else if (ocImageServices::Cancelled())
        manager->stop = ocJpegErrorManager::UserCancelled;
    if (manager->stop != ocJpegErrorManager::NotStopped)
        longjmp(manager->jump, 1);
    const jpeg_progress_mgr* p = common->progress;
    if (p->pass_limit > 0 && p->total_passes > 0)
        ocImageServices::UpdateProgress((p->completed_passes + static_cast<double>(p->pass_counter) / p->pass_limit) /
                                        p->total_passes);
}

// Kept free of objects with destructors: a decoder error jumps back into it. Rows arrive a band
// at a time, as four-byte pixels (libjpeg-turbo's RGB with a filler byte) straight into the
// raster, or as three-byte RGB (the same colours) widened into the 16-bit buffer of an image
// that keeps one. The image is sized, and its memory checked, before the decoder takes the
// buffers of a progressive file, which grow with the picture.
ocRowLoad::Outcome ReadJpegRows(ocImageInfo* info, ocRowLoad* load, bool toRaster, volatile int* done)
{
    jpeg_decompress_struct* jpeg = &info->m_Jpeg;
    ocJpegErrorManager* manager = &info->m_JpegError;
    if (setjmp(manager->jump))
        return manager->stop == ocJpegErrorManager::UserCancelled ? ocRowLoad::Cancelled : ocRowLoad::Failed;
    jpeg->out_color_space = toRaster ? JCS_EXT_RGBX : JCS_EXT_RGB;
    jpeg->dct_method = JDCT_ISLOW;
    jpeg_calc_output_dimensions(jpeg);
    if (jpeg->output_components != (toRaster ? 4 : 3) ||
        !load->Begin(static_cast<int>(jpeg->output_width), static_cast<int>(jpeg->output_height), toRaster, true))
        return ocRowLoad::Failed;
    manager->progress.progress_monitor = WatchJpegScans;
    jpeg->progress = &manager->progress;
    jpeg_start_decompress(jpeg);
    jpeg->progress = nullptr; // the rows report their own progress
    const int rows = load->FileHeight(), width = load->FileWidth();
    const size_t stride = static_cast<size_t>(width) * (toRaster ? 4 : 3);
    const bool direct = toRaster && load->Straight();
    JSAMPROW lines[ocRowLoad::BandRows];
    for (int y = 0; y < rows;)
    {
        if (load->UserCancelled())
            return ocRowLoad::Cancelled;
        const int band = std::min(ocRowLoad::BandRows, rows - y);
        for (int i = 0; i < band; ++i)
            lines[i] = direct ? load->Row8(y + i) : load->Scratch() + i * stride;
        const int got = static_cast<int>(jpeg_read_scanlines(jpeg, lines, static_cast<JDIMENSION>(band)));
        if (got <= 0)
            return ocRowLoad::Failed;
        for (int i = 0; i < got; ++i, ++y)
        {
            if (toRaster)
            {
                ClearFourthBytes(lines[i], width);
                load->Put(y, lines[i]);
            }
            else
            {
                unsigned short* wide = load->Row16(y);
                WidenSamples(lines[i], wide, stride);
                load->Put(y, wide);
            }
        }
        *done = y;
        load->RowDone(y, rows);
    }
    jpeg_finish_decompress(jpeg);
    return ocRowLoad::Complete;
}

// --- PNG ---

struct PngRead
{
    ocRowLoad* load;
    bool wide; // the image keeps 16-bit pixels
    int done;
    bool refused;
};

// Sets libpng's transforms so that every row arrives as RGBA bytes, or as RGB 16-bit samples
// in the machine's order; false when the rows would not have that size.
bool PrepareRows(png_structp png, png_infop info, PngRead* read, SampleSize* sampleSize)
{
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    const bool sixteen = depth == 16 && read->wide;
    *sampleSize = depth == 16 ? SampleSize16 : SampleSize8;
    if (sixteen)
    {
        png_set_swap(png);
        if (type & PNG_COLOR_MASK_ALPHA)
            png_set_strip_alpha(png);
    }
    else
    {
        if (depth == 16)
            png_set_strip_16(png);
        if (depth < 8)
        {
            if (type == PNG_COLOR_TYPE_GRAY)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_packing(png);
        }
        if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_PALETTE)
            png_set_filler(png, 255, PNG_FILLER_AFTER);
    }
    png_read_update_info(png, info);
    const size_t width = png_get_image_width(png, info);
    read->wide = sixteen;
    return png_get_rowbytes(png, info) == width * (sixteen ? 6 : 4);
}

// Kept free of objects with destructors: a libpng error jumps back into it.
ocRowLoad::Outcome ReadPngRows(ocImageInfo* info, PngRead* read, SampleSize* sampleSize)
{
    png_structp png = info->m_Png;
    if (setjmp(png_jmpbuf(png)))
        return ocRowLoad::Failed;
    if (!PrepareRows(png, info->m_PngInfo, read, sampleSize))
    {
        read->refused = true;
        return ocRowLoad::Failed;
    }
    ocRowLoad* load = read->load;
    if (!load->Begin(static_cast<int>(png_get_image_width(png, info->m_PngInfo)),
                     static_cast<int>(png_get_image_height(png, info->m_PngInfo)), !read->wide, true))
        return ocRowLoad::Failed;
    const int rows = load->FileHeight();
    for (int y = 0; y < rows; ++y)
    {
        if (load->UserCancelled())
            return ocRowLoad::Cancelled;
        if (read->wide)
        {
            unsigned short* row = load->Row16(y);
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            load->Put(y, row);
        }
        else
        {
            unsigned char* row = load->Row8(y);
            png_read_row(png, row, nullptr);
            load->Put(y, row);
        }
        read->done = y + 1;
        load->RowDone(y + 1, rows);
    }
    return ocRowLoad::Complete;
}

// --- TIFF ---

// Lines of a strip or tile file, one plane at a time; a line that cannot be read is reported
// by a false result and left as the background.
class TiffLines
{
public:
    TiffLines(TIFF* tif, size_t lineBytes, size_t pixelBytes) : m_Tif(tif), m_LineBytes(lineBytes), m_PixelBytes(pixelBytes)
    {
    }
    ~TiffLines()
    {
        std::free(m_Band);
        std::free(m_Tile);
    }
    TiffLines(const TiffLines&) = delete;
    TiffLines& operator=(const TiffLines&) = delete;

    // Makes the buffers; false when the file's layout cannot be read this way.
    bool Prepare()
    {
        if (!TIFFIsTiled(m_Tif))
        {
            const tmsize_t size = TIFFScanlineSize(m_Tif);
            if (size <= 0 || static_cast<size_t>(size) < m_LineBytes)
                return false;
            m_Band = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
            return m_Band != nullptr;
        }
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(m_Tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(m_Tif, TIFFTAG_TILELENGTH, &tileLength);
        const tmsize_t tileSize = TIFFTileSize(m_Tif);
        const size_t tileRow = ocImage::BufferBytes(tileWidth, 1, m_PixelBytes);
        if (tileWidth == 0 || tileLength == 0 || tileWidth > 65536 || tileLength > 65536 || tileSize <= 0 ||
            static_cast<size_t>(tileSize) < ocImage::BufferBytes(tileWidth, tileLength, m_PixelBytes))
            return false;
        m_TileWidth = tileWidth, m_TileLength = tileLength, m_TileRow = tileRow;
        m_Tile = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(tileSize)));
        m_Band = static_cast<unsigned char*>(std::malloc(ocImage::BufferBytes(tileLength, 1, m_LineBytes)));
        return m_Tile && m_Band;
    }

    // Line `row` of plane `plane`, or null when it could not be read.
    const unsigned char* Line(uint32_t row, uint16_t plane)
    {
        if (!m_Tile)
            return TIFFReadScanline(m_Tif, m_Band, row, plane) >= 0 ? m_Band : nullptr;
        const uint32_t top = row - row % m_TileLength;
        if (top != m_BandTop || plane != m_BandPlane)
            LoadBand(top, plane);
        return m_BandGood ? m_Band + (row - top) * m_LineBytes : nullptr;
    }

private:
    void LoadBand(uint32_t top, uint16_t plane)
    {
        m_BandTop = top, m_BandPlane = plane, m_BandGood = true;
        const size_t width = m_LineBytes / m_PixelBytes;
        for (uint32_t x = 0; x < width; x += m_TileWidth)
        {
            if (TIFFReadTile(m_Tif, m_Tile, x, top, 0, plane) < 0)
                m_BandGood = false;
            const size_t bytes = std::min<size_t>(m_TileWidth, width - x) * m_PixelBytes;
            for (uint32_t j = 0; j < m_TileLength; ++j)
                std::memcpy(m_Band + j * m_LineBytes + x * m_PixelBytes, m_Tile + j * m_TileRow, bytes);
        }
    }

    TIFF* m_Tif;
    size_t m_LineBytes;
    size_t m_PixelBytes;
    unsigned char* m_Band = nullptr;
    unsigned char* m_Tile = nullptr;
    uint32_t m_TileWidth = 0;
    uint32_t m_TileLength = 0;
    size_t m_TileRow = 0;
    uint32_t m_BandTop = UINT32_MAX;
    uint16_t m_BandPlane = 0;
    bool m_BandGood = false;
};

struct TiffLayout
{
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = 0;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    bool hasPhotometric = false;
};

TiffLayout LayoutOf(TIFF* tif)
{
    TiffLayout t;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &t.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &t.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &t.sampleFormat);
    t.hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &t.photometric) != 0;
    return t;
}

// How the rows of one file are read: 16-bit lines into the 16-bit buffer (A), 8-bit RGB lines
// into the raster (B), or libtiff's RGBA reader for everything else (C). 16-bit RGB and grey
// lines for an image without 16-bit pixels go to the raster as their top bytes rather than
// through the RGBA reader, which refuses 16-bit tiles and rounds where the core shifts.
enum class TiffPath
{
    Lines16,
    Lines16To8,
    Lines8,
    Rgba
};

TiffPath ChoosePath(const TiffLayout& t, bool wide)
{
    // The line readers take unsigned integers; libtiff's RGBA reader judges every other sample.
    const bool lines = t.sampleFormat == SAMPLEFORMAT_UINT &&
                       (t.planar == PLANARCONFIG_CONTIG || t.planar == PLANARCONFIG_SEPARATE);
    const bool rgb = t.samples == 3 && t.hasPhotometric && t.photometric == PHOTOMETRIC_RGB;
    const bool grey = t.samples == 1 && t.hasPhotometric &&
                      (t.photometric == PHOTOMETRIC_MINISWHITE || t.photometric == PHOTOMETRIC_MINISBLACK);
    if (lines && t.bits == 16 && (rgb || grey))
        return wide ? TiffPath::Lines16 : TiffPath::Lines16To8;
    if (lines && rgb && t.bits == 8)
        return TiffPath::Lines8;
    return TiffPath::Rgba;
}

template <typename D>
D* RowOf(ocRowLoad& load, int y);
template <>
unsigned char* RowOf<unsigned char>(ocRowLoad& load, int y)
{
    return load.Row8(y);
}
template <>
unsigned short* RowOf<unsigned short>(ocRowLoad& load, int y)
{
    return load.Row16(y);
}

// A file sample (T) as a buffer sample (D): 16-bit samples keep their top byte in the raster.
template <typename T, typename D>
D Narrow(T v)
{
    return static_cast<D>(sizeof(T) > sizeof(D) ? v >> 8 : v);
}

// Contiguous lines (RGB, or grey spread to RGB) or one plane after the other, read as T and
// stored as D. Returns the outcome; *damaged tells of lines that could not be read.
template <typename T, typename D>
ocRowLoad::Outcome ReadTiffLines(TIFF* tif, const TiffLayout& t, ocRowLoad& load, bool* damaged)
{
    const int width = load.FileWidth(), rows = load.FileHeight();
    const int channels = load.ToRaster() ? 4 : 3;
    const bool planar = t.samples == 3 && t.planar == PLANARCONFIG_SEPARATE;
    const size_t lineSamples = static_cast<size_t>(width) * (planar ? 1 : t.samples);
    TiffLines lines(tif, lineSamples * sizeof(T), (planar ? 1 : t.samples) * sizeof(T));
    std::vector<D> plane(planar ? width : 0);
    if (!lines.Prepare())
        return ocRowLoad::Failed;
    if (planar)
        load.Fill(0, rows); // the planes leave the fourth raster byte as the fill made it
    const T top = static_cast<T>(~T(0));
    const bool invert = t.photometric == PHOTOMETRIC_MINISWHITE;
    const int planes = planar ? 3 : 1;
    for (int s = 0; s < planes; ++s)
        for (int y = 0; y < rows; ++y)
        {
            if (load.UserCancelled())
                return ocRowLoad::Cancelled;
            const T* line = reinterpret_cast<const T*>(lines.Line(static_cast<uint32_t>(y), static_cast<uint16_t>(s)));
            if (!line)
            {
                // The fill (or the background the buffer was given) stays.
                *damaged = true;
                if (!planar)
                    load.Fill(y, y + 1);
            }
            else if (planar)
            {
                for (int x = 0; x < width; ++x)
                    plane[x] = Narrow<T, D>(line[x]);
                load.PutSample(y, plane.data(), s);
            }
            else
            {
                D* row = RowOf<D>(load, y);
                D* d = row;
                for (int x = 0; x < width; ++x, d += channels)
                {
                    if (t.samples == 1)
                        d[0] = d[1] = d[2] = Narrow<T, D>(invert ? static_cast<T>(top - line[x]) : line[x]);
                    else
                    {
                        d[0] = Narrow<T, D>(line[x * 3]);
                        d[1] = Narrow<T, D>(line[x * 3 + 1]);
                        d[2] = Narrow<T, D>(line[x * 3 + 2]);
                    }
                    if (channels == 4)
                        d[3] = 0;
                }
                load.Put(y, row);
            }
            load.RowDone(s * rows + y + 1, planes * rows);
        }
    return ocRowLoad::Complete;
}

// libtiff's RGBA pixels, which pack red in the lowest byte, as raster pixels; `d` may be `s`.
void RgbaToRaster(const uint32_t* s, unsigned char* d, size_t count)
{
    for (size_t i = 0; i < count; ++i, d += 4)
    {
        const uint32_t p = s[i];
        d[0] = static_cast<unsigned char>(TIFFGetR(p));
        d[1] = static_cast<unsigned char>(TIFFGetG(p));
        d[2] = static_cast<unsigned char>(TIFFGetB(p));
        d[3] = 0;
    }
}

// The rows libtiff's RGBA reader is given at a time: a strip, or a row of tiles, so that each is
// decoded once; never fewer than a loader's band, nor more than the picture.
int RgbaBandRows(TIFF* tif, int rows)
{
    uint32_t blockRows = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &blockRows);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &blockRows);
    return static_cast<int>(std::clamp<uint32_t>(blockRows, ocRowLoad::BandRows, static_cast<uint32_t>(rows)));
}

// Path C: libtiff's RGBA reader, a band of rows at a time. Rows that land straight in the raster
// are read there; the rows of a turned image pass through a band of the file's strip, which
// libtiff holds decoded beside it anyway, rather than a second picture. The rows come in the
// file's order, as the other paths read them; a band that cannot be read is left as the
// background and *damaged tells of it.
ocRowLoad::Outcome ReadTiffRgba(TIFF* tif, ocRowLoad& load, bool* damaged)
{
    char message[1024];
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, 0, message))
        return ocRowLoad::Failed;
    image.req_orientation = image.orientation;
    const int width = load.FileWidth(), rows = load.FileHeight(), bandRows = RgbaBandRows(tif, rows);
    const size_t stride = static_cast<size_t>(width) * 4;
    unsigned char* turned =
        load.Straight() ? nullptr : static_cast<unsigned char*>(std::malloc(ocImage::BufferBytes(width, bandRows, 4)));
    ocRowLoad::Outcome outcome = load.Straight() || turned ? ocRowLoad::Complete : ocRowLoad::Failed;
    for (int y = 0; y < rows && outcome == ocRowLoad::Complete; y += bandRows)
    {
        if (load.UserCancelled())
        {
            outcome = ocRowLoad::Cancelled;
            break;
        }
        const int band = std::min(bandRows, rows - y);
        unsigned char* pixels = turned ? turned : load.Row8(y);
        image.row_offset = y;
        image.col_offset = 0;
        if (!TIFFRGBAImageGet(&image, reinterpret_cast<uint32_t*>(pixels), width, band))
        {
            *damaged = true;
            load.Fill(y, y + band);
        }
        else
            for (int i = 0; i < band; ++i)
            {
                unsigned char* row = pixels + i * stride;
                RgbaToRaster(reinterpret_cast<const uint32_t*>(row), row, width);
                load.Put(y + i, row);
            }
        load.RowDone(y + band, rows);
    }
    std::free(turned);
    TIFFRGBAImageEnd(&image);
    return outcome;
}
} // namespace

bool ocImageFiles::TiffReadable(TIFF* tif)
{
    if (ChoosePath(LayoutOf(tif), true) != TiffPath::Rgba)
        return true;
    char message[1024];
    return TIFFRGBAImageOK(tif, message) != 0;
}

void ocImage::LoadRawBmp(ocImageInfo* info)
{
    const ocBmpInfoHeader& h = info->m_BmpInfoHeader;
    const bool topDown = info->m_BmpTopDown;
    const int rows = topDown ? -h.height : h.height;
    m_FileSampleSize = SampleSize8;
    ocRowLoad load(this);
    if (!load.Begin(h.width, rows, true))
        return;
    const int bytes = h.bitCount / 8;
    const size_t rowBytes = (static_cast<size_t>(h.width) * bytes + 3) & ~static_cast<size_t>(3);
    // Rows that land straight in the image are read a block at a time and converted on every
    // thread; a rotated image takes them one by one through the work row.
    const bool straight = load.Straight();
    const int bandRows = ocWorkerPool::BandRows(h.width);
    const int blockRows = straight ? std::min(8 * bandRows, rows) : 1;
    unsigned char* block = static_cast<unsigned char*>(std::malloc(rowBytes * std::max(blockRows, 1)));
    bool damaged = !block || std::fseek(info->m_BmpFile, static_cast<long>(info->m_BmpFileHeader.offBits), SEEK_SET) != 0;
    ocRowLoad::Outcome outcome = ocRowLoad::Complete;
    int done = 0;
    auto rowOf = [&](int fileRow) { return topDown ? fileRow : rows - 1 - fileRow; };
    while (done < rows && !damaged)
    {
        if (load.UserCancelled())
        {
            outcome = ocRowLoad::Cancelled;
            break;
        }
        const int wanted = std::min(blockRows, rows - done);
        const int got = static_cast<int>(std::fread(block, rowBytes, static_cast<size_t>(wanted), info->m_BmpFile));
        ocWorkerPool::ForBands(0, got, bandRows, [&](int first, int end, int) {
            for (int i = first; i < end; ++i)
                BgrToRaster(block + rowBytes * i, load.Row8(rowOf(done + i)), h.width, bytes);
        });
        if (!straight && got == 1)
            load.Put(rowOf(done), load.Row8(rowOf(done)));
        done += got;
        damaged = got < wanted;
        load.RowDone(done, rows);
    }
    std::free(block);
    if (topDown)
        load.Fill(done, rows);
    else
        load.Fill(0, rows - done);
    if (damaged)
        ocImageFiles::ReportDamaged(m_FileName);
    load.Finish(outcome);
}

void ocImage::LoadRawJpeg(ocImageInfo* info)
{
    m_FileSampleSize = SampleSize8;
    ocRowLoad load(this);
    volatile int done = 0;
    const ocRowLoad::Outcome outcome = ReadJpegRows(info, &load, !Has45BitImage(), &done);
    if (info->m_JpegError.stop == ocJpegErrorManager::TooManyScans)
        ocImageServices::MessageBox(Cor_Message(_("%1 cannot be opened: it is made of more than %2 scans, far more "
                                                  "than any camera or editor writes."),
                                                m_FileName, kMostJpegScans),
                                    wxOK | wxICON_HAND);
    else if (info->m_JpegError.damaged)
        ocImageFiles::ReportDamaged(m_FileName);
    if (load.FileHeight() == 0)
        return;
    load.Fill(done, load.FileHeight());
    load.Finish(outcome);
}

void ocImage::LoadRawPng(ocImageInfo* info)
{
    ocRowLoad load(this);
    PngRead read{&load, Has45BitImage(), 0, false};
    SampleSize sampleSize = SampleSize8;
    const ocRowLoad::Outcome outcome = ReadPngRows(info, &read, &sampleSize);
    m_FileSampleSize = sampleSize;
    if (read.refused)
        ocImageFiles::Report(_("%1 has an unsupported color format."), m_FileName);
    if (load.FileHeight() == 0)
        return;
    load.Fill(read.done, load.FileHeight());
    load.Finish(outcome);
}

void ocImage::LoadRawTiff(ocImageInfo* info)
{
    TIFF* tif = info->m_Tiff;
    const TiffLayout t = LayoutOf(tif);
    uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    m_FileSampleSize = t.bits == 16 ? SampleSize16 : SampleSize8;

    const TiffPath path = ChoosePath(t, Has45BitImage());
    ocRowLoad load(this);
    if (!load.Begin(static_cast<int>(width), static_cast<int>(height), path != TiffPath::Lines16))
        return;
    bool damaged = false;
    ocRowLoad::Outcome outcome = ocRowLoad::Complete;
    switch (path)
    {
    case TiffPath::Lines16:
        outcome = ReadTiffLines<unsigned short, unsigned short>(tif, t, load, &damaged);
        break;
    case TiffPath::Lines16To8:
        outcome = ReadTiffLines<unsigned short, unsigned char>(tif, t, load, &damaged);
        break;
    case TiffPath::Lines8:
        outcome = ReadTiffLines<unsigned char, unsigned char>(tif, t, load, &damaged);
        break;
    default:
        outcome = ReadTiffRgba(tif, load, &damaged);
        break;
    }
    if (outcome == ocRowLoad::Failed)
    {
        // The reader gave up: the picture shows the background instead of leftover memory.
        load.Fill(0, load.FileHeight());
        damaged = true;
    }
    if (damaged)
        ocImageFiles::ReportDamaged(m_FileName);
    load.Finish(outcome);
}
