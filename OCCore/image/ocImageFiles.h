// Shared by the image-file opener and the pixel loaders (not exported): the messages about a
// file, the document's working profile, and the frame every loader runs in, which sizes the
// image for the file, places each file row by the image's rotation and marks the result.
#pragma once

#include "image/ocImage.h"

#include <cstddef>

class ocPanoramaDoc;
typedef struct tiff TIFF;

namespace ocImageFiles
{
// Shows `templ` ("%1 has an unsupported format." and its kind) with the full path as %1.
void Report(const wxString& templ, const wxString& path);
void ReportDamaged(const wxString& path);
// Whether the buffers of `image` at `width` x `height` pixels (the 16-bit pixels where it keeps
// them and the display raster) fit in the memory the process can still get beside the `held`
// bytes of buffers it already has; tells the user when they do not and `tell` is set.
bool FitsInMemory(ocImage* image, int width, int height, unsigned long long held, bool tell);
// Whether one of the TIFF loader's ways of reading can decode the samples of `tif`: a picture of
// floating-point samples, say, has none.
bool TiffReadable(TIFF* tif);
// The profile the document works in: the chosen one, or the default one when none is named.
const ocColorProfile* WorkingProfile(const ocPanoramaDoc* document);
// The bytes of one row of the core's raw format at `bits` per sample, and of its mask row.
size_t OciRowBytes(int bits, int width);
size_t OciMaskBytes(int width);
} // namespace ocImageFiles

// Where the pixel at column x of file row y lands in an image buffer of a rotated image:
// at start + y * rowStep + x * pixelStep (in pixels).
class ocRowPlacer
{
public:
    ocRowPlacer(int fileWidth, int fileHeight, ImageRotation rotation);

    bool Straight() const { return m_PixelStep == 1; }
    ptrdiff_t RowStart(int y) const { return m_Start + y * m_RowStep; }

    // Copies `count` samples per pixel from src (one pixel every srcStep samples) into the
    // channels first.. of the buffer's pixels of `channels` samples.
    template <typename T>
    void Place(T* buffer, int channels, int y, const T* src, int srcStep, int first, int count) const
    {
        T* d = buffer + RowStart(y) * channels + first;
        const ptrdiff_t step = m_PixelStep * channels;
        if (src == d)
            return;
        for (int x = 0; x < m_FileWidth; ++x, d += step, src += srcStep)
            for (int k = 0; k < count; ++k)
                d[k] = src[k];
    }

private:
    int m_FileWidth;
    ptrdiff_t m_Start;
    ptrdiff_t m_RowStep;
    ptrdiff_t m_PixelStep;
};

// One pass of a loader over the rows of a file.
class ocRowLoad
{
public:
    enum Outcome
    {
        Complete,
        Cancelled,
        Failed
    };

    explicit ocRowLoad(ocImage* image);
    ~ocRowLoad();
    ocRowLoad(const ocRowLoad&) = delete;
    ocRowLoad& operator=(const ocRowLoad&) = delete;

    // The most file rows a loader decodes at once into the scratch band.
    static constexpr int BandRows = 16;

    // Sizes the image for a fileWidth x fileHeight file (exchanged for quarter turns) and gives
    // it the buffer the rows go to: the raster (four bytes per pixel) or the 16-bit buffer.
    // A loader that puts or fills every row itself, whatever happens, passes everyRow and gets
    // buffers without the background. False when the size is refused or a buffer cannot be had
    // (already reported).
    bool Begin(int fileWidth, int fileHeight, bool toRaster, bool everyRow = false);

    bool ToRaster() const { return m_ToRaster; }
    // True when file rows are image rows: a work row is then the destination row itself.
    bool Straight() const { return m_Placer->Straight(); }
    // Asked before each row: true once the user has cancelled.
    bool UserCancelled();
    // After each row.
    void RowDone(int rowsDone, int rows);

    // A work row of the file's width in the destination's layout: the destination row itself
    // when no rotation is needed.
    unsigned char* Row8(int y);
    unsigned short* Row16(int y);
    // A scratch band of BandRows rows of four bytes per pixel of the file's width, apart from
    // the work row.
    unsigned char* Scratch() { return m_Scratch; }
    // Places a work row (RGBA bytes, or RGB 16-bit samples) at file row y.
    void Put(int y, const unsigned char* rgba) { m_Placer->Place(m_Raster, 4, y, rgba, 4, 0, 4); }
    void Put(int y, const unsigned short* rgb) { m_Placer->Place(m_Raw, 3, y, rgb, 3, 0, 3); }
    // One plane of a planar file: sample s of each pixel.
    void PutSample(int y, const unsigned char* plane, int s) { m_Placer->Place(m_Raster, 4, y, plane, 1, s, 1); }
    void PutSample(int y, const unsigned short* plane, int s) { m_Placer->Place(m_Raw, 3, y, plane, 1, s, 1); }
    // File rows from..to (exclusive) get the background (their fourth raster byte 0).
    void Fill(int from, int to);
    // Widens the raster into the 16-bit buffer when there is one, and marks the result: valid
    // when complete, lazy again when cancelled, nothing valid after a decoder error.
    void Finish(Outcome outcome);

    int FileWidth() const { return m_FileWidth; }
    int FileHeight() const { return m_FileHeight; }

private:
    ocImage* m_Image;
    ocRowPlacer* m_Placer;
    int m_FileWidth;
    int m_FileHeight;
    bool m_ToRaster;
    unsigned char* m_Raster;
    unsigned short* m_Raw;
    unsigned char* m_Work;
    unsigned char* m_Scratch;
};
