// A small TIFF written with libtiff in any sample layout the format allows, for the tests of the
// readers: every sample a quarter of its range (0.25 for floating-point samples).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace octest
{
struct TiffSamples
{
    uint16_t bits;
    uint16_t perPixel;
    uint16_t format;      // SAMPLEFORMAT_UINT, SAMPLEFORMAT_IEEEFP, ...
    uint16_t photometric; // PHOTOMETRIC_RGB, PHOTOMETRIC_MINISBLACK, ...
};

inline bool WriteTiff(const std::string& path, uint32_t width, uint32_t height, const TiffSamples& s)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!tif)
        return false;
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, s.perPixel);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLEFORMAT, s.format);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 1);
    const size_t bytes = s.bits / 8;
    std::vector<unsigned char> sample(bytes);
    if (s.format == SAMPLEFORMAT_IEEEFP && bytes == 4)
    {
        const float quarter = 0.25f;
        std::memcpy(sample.data(), &quarter, 4);
    }
    else if (s.format == SAMPLEFORMAT_IEEEFP && bytes == 2)
        sample = {0x00, 0x34}; // 0.25 in half precision, little-endian
    else
        sample[bytes - 1] = 0x40; // a quarter of the unsigned range, little-endian
    std::vector<unsigned char> row;
    for (uint32_t i = 0; i < width * s.perPixel; ++i)
        row.insert(row.end(), sample.begin(), sample.end());
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFWriteScanline(tif.get(), row.data(), y, 0) < 0)
            return false;
    return true;
}
} // namespace octest
