// Helpers of the image-file tests: fixtures written by ImageMagick from a source of known
// pixels, independent readings of a file (ImageMagick, djpeg), and images loaded from files.
#pragma once

#include "support/octest.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "image/ocImageServices.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace files
{
// Pixels in file order, 16-bit scale (8-bit readings are widened by 257 as ImageMagick does).
struct Picture
{
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<uint16_t> samples;

    uint16_t At(int x, int y, int k) const { return samples[(static_cast<size_t>(y) * width + x) * channels + k]; }
};

// A 16-bit PAM with distinct values in every pixel and channel, and alpha when asked.
inline std::string WriteSource(const std::string& path, int width, int height, bool alpha)
{
    const int depth = alpha ? 4 : 3;
    std::string bytes = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                        "\nDEPTH " + std::to_string(depth) + "\nMAXVAL 65535\nTUPLTYPE " +
                        (alpha ? "RGB_ALPHA" : "RGB") + "\nENDHDR\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < depth; ++k)
            {
                const unsigned v = k == 3 ? (x * 9000 + y * 5000 + 3000) % 65536
                                          : (x * 8731 + y * 13297 + k * 21011 + 257) % 65536;
                bytes += static_cast<char>(v >> 8);
                bytes += static_cast<char>(v & 0xFF);
            }
    octest::WriteFile(path, bytes);
    return path;
}

inline Picture ParsePnm(const std::string& data)
{
    Picture p;
    size_t at = 0;
    auto token = [&] {
        while (at < data.size() && isspace(static_cast<unsigned char>(data[at])))
            ++at;
        size_t start = at;
        while (at < data.size() && !isspace(static_cast<unsigned char>(data[at])))
            ++at;
        return data.substr(start, at - start);
    };
    EXPECT_EQ(token(), "P6");
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    const int maxval = std::stoi(token());
    ++at;
    const size_t count = static_cast<size_t>(p.width) * p.height * 3;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned v = maxval > 255 ? static_cast<unsigned char>(data[at + 2 * i]) << 8 |
                                              static_cast<unsigned char>(data[at + 2 * i + 1])
                                        : static_cast<unsigned char>(data[at + i]) * 257u;
        p.samples.push_back(static_cast<uint16_t>(v));
    }
    return p;
}

// ImageMagick's own reading of a file, at 16 bits, RGB or RGBA.
inline Picture MagickRead(const std::string& path, int channels = 3)
{
    Picture p;
    p.channels = channels;
    std::string size, data;
    EXPECT_EQ(octest::Run({"identify", "-format", "%w %h", path + "[0]"}, &size), 0);
    sscanf(size.c_str(), "%d %d", &p.width, &p.height);
    EXPECT_EQ(octest::Run({"convert", path + "[0]", "-depth", "16", "-endian", "MSB",
                           channels == 4 ? "rgba:-" : "rgb:-"},
                          &data),
              0);
    for (size_t i = 0; i + 1 < data.size(); i += 2)
        p.samples.push_back(static_cast<uint16_t>(static_cast<unsigned char>(data[i]) << 8 |
                                                  static_cast<unsigned char>(data[i + 1])));
    EXPECT_EQ(p.samples.size(), static_cast<size_t>(p.width) * p.height * channels) << path;
    return p;
}

// libjpeg-turbo's own decoder with the integer DCT, as the loader asks for.
inline Picture DjpegRead(const std::string& path)
{
    std::string out;
    EXPECT_EQ(octest::Run({"djpeg", "-dct", "int", "-pnm", path}, &out), 0);
    return ParsePnm(out);
}

// An ICC profile made with LittleCMS, as bytes: a wide-gamut RGB (sRGB's red and blue, a wider
// green, gamma 2.2) or LittleCMS's sRGB, under the given description.
inline std::string MakeProfile(bool wide, const char* description)
{
    cmsHPROFILE profile = nullptr;
    if (wide)
    {
        const cmsCIExyY white = {0.3127, 0.3290, 1.0};
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        profile = cmsCreateRGBProfile(&white, &primaries, curves);
        cmsFreeToneCurve(gamma);
    }
    else
        profile = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

inline std::string WideProfile()
{
    return MakeProfile(true, "Wide test RGB");
}

inline int RunArgs(const std::vector<std::string>& argv, std::string* output = nullptr, const std::string& input = {})
{
    return octest::Run(argv, output, nullptr, input);
}

// Runs ImageMagick's convert; the last argument is the file written, which is returned.
inline std::string Convert(std::vector<std::string> args)
{
    args.insert(args.begin(), "convert");
    EXPECT_EQ(RunArgs(args), 0) << args[1] << " -> " << args.back();
    return args.back();
}

// Where a file pixel lands in an image rotated by r quarter turns.
inline void Rotated(int x, int y, int w, int h, int r, int* col, int* row)
{
    switch (r)
    {
    case 1:
        *col = h - 1 - y, *row = x;
        break;
    case 2:
        *col = w - 1 - x, *row = h - 1 - y;
        break;
    case 3:
        *col = y, *row = w - 1 - x;
        break;
    default:
        *col = x, *row = y;
        break;
    }
}

// A document for file tests: images keep 16-bit pixels when wide, no colour management, and
// nothing is swapped out behind the test's back.
inline void Prepare(ocPanoramaDoc& doc, bool wide)
{
    doc.m_Use45BitPixels = wide ? 1 : 0;
    doc.m_Imported8Bit = true;
    doc.m_SwapOutImages = false;
    doc.m_EnableColorManagement = false;
    doc.m_ColorCorrection.Compute();
}

inline std::unique_ptr<ocImage> Open(ocPanoramaDoc* doc, const std::string& path, int rotation = 0)
{
    auto image = std::make_unique<ocImage>();
    image->m_Document = doc;
    image->m_Type = wxS("imported");
    image->m_Rotation = rotation;
    EXPECT_TRUE(image->OpenFile(wxString::FromUTF8(path), false)) << path;
    return image;
}

inline std::unique_ptr<ocImage> Load(ocPanoramaDoc* doc, const std::string& path, int rotation = 0)
{
    auto image = Open(doc, path, rotation);
    image->LoadRaw(QualityNormal);
    return image;
}

// Sample k of the image pixel (col, row) on the 16-bit scale: the 16-bit buffer when the image
// has one, else the raster widened as the core widens.
inline unsigned Sample(ocImage* image, int col, int row, int k)
{
    const size_t i = static_cast<size_t>(row) * image->m_Width + col;
    if (image->m_Raw)
        return image->m_Raw->m_Pixels[i * 3 + k];
    return image->m_Raster[i * 4 + k] << 8;
}

inline unsigned RasterByte(ocImage* image, int col, int row, int k)
{
    return image->m_Raster[(static_cast<size_t>(row) * image->m_Width + col) * 4 + k];
}

// Counts the message boxes a step shows.
class Messages
{
public:
    Messages() : m_Start(ocImageServices::MessagesShown()) {}
    unsigned long Count() const { return ocImageServices::MessagesShown() - m_Start; }

private:
    unsigned long m_Start;
};
} // namespace files
