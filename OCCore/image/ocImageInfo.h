// The open-file record of one image file: the file, its decoder positioned at the first pixel
// row and the header values the loaders need. Made by ocImage::ImageOpen, owned and deleted by
// its caller; deleting it closes what its format holds.
#pragma once

#include "services/ocCoreApi.h"

#include <wx/string.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
#include <png.h>

typedef struct tiff TIFF;

enum ocImageFormat
{
    ocFormatNone = 0,
    ocFormatOci = 1,
    ocFormatTiff = 2,
    ocFormatJpeg = 3,
    ocFormatBmp = 4,
    ocFormatPng = 5,
};

// The header of the core's raw format, in the machine's byte order.
struct ocOciHeader
{
    int32_t version = 0;
    int32_t mask = 0;
    int32_t bits = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t unit = 0;
    int32_t reserved = 0;
    double xResolution = 1.0;
    double yResolution = 1.0;
};

// BITMAPFILEHEADER and BITMAPINFOHEADER as read (little-endian on disk).
struct ocBmpFileHeader
{
    char type[2] = {0, 0};
    uint32_t size = 0;
    uint32_t reserved = 0;
    uint32_t offBits = 0;
};

struct ocBmpInfoHeader
{
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// libjpeg's error manager followed directly by the jump buffer its exit hook returns to, and
// what a reader learns beside the library's errors: why the decoder was stopped from outside,
// and whether a warning told of data missing or wrong.
struct ocJpegErrorManager
{
    enum Stop
    {
        NotStopped,
        TooManyScans,
        UserCancelled
    };

    jpeg_error_mgr pub;
    jmp_buf jump;
    jpeg_progress_mgr progress;
    Stop stop;
    bool damaged;
};

class OCCORE_API ocImageInfo
{
public:
    ocImageInfo();
    ~ocImageInfo();
    ocImageInfo(const ocImageInfo&) = delete;
    ocImageInfo& operator=(const ocImageInfo&) = delete;

    int m_Format;
    // The path being opened; for PNG it is also libpng's error pointer.
    wxString m_FileName;

    FILE* m_OciFile;
    char m_OciMagic[4];
    ocOciHeader m_Oci;
    bool m_OciSwap;

    int m_TiffDescriptor;
    TIFF* m_Tiff;

    FILE* m_JpegFile;
    jpeg_decompress_struct m_Jpeg;
    ocJpegErrorManager m_JpegError;
    bool m_JpegCreated;

    FILE* m_BmpFile;
    ocBmpFileHeader m_BmpFileHeader;
    ocBmpInfoHeader m_BmpInfoHeader;
    // BMP rows are stored bottom-up unless the height field is negative.
    bool m_BmpTopDown;

    FILE* m_PngFile;
    png_structp m_Png;
    png_infop m_PngInfo;
    png_infop m_PngEndInfo;
};

// Library hooks shared by the readers and the JPEG and PNG writers: messages go through the
// application's message box (libpng warnings to the runtime trace), errors jump back.
extern "C" {
OCCORE_API void my_jpeg_error_exit(jpeg_common_struct* info);
OCCORE_API void my_output_message(jpeg_common_struct* info);
// A reader's warnings go to the runtime trace; one that tells of missing or wrong data marks the
// file as damaged, for the reader to say once.
OCCORE_API void my_jpeg_emit_message(jpeg_common_struct* info, int level);
OCCORE_API void my_png_error(png_struct_def* png, char const* message);
OCCORE_API void my_png_warning(png_struct_def* png, char const* message);
OCCORE_API void* my_png_malloc(png_struct_def* png, png_alloc_size_t size);
OCCORE_API void my_png_free(png_struct_def* png, void* block);
}

namespace ocImageLimits
{
// Largest side and pixel count accepted from a file header: beyond them a header is taken as
// damaged rather than as an allocation to try.
constexpr long long kMaxSide = 1000000;
constexpr long long kMaxPixels = 1LL << 31;

inline bool Acceptable(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}
} // namespace ocImageLimits
