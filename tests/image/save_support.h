// Shared by the saving tests: a masked 16-bit image in a colour-managed document whose working
// profile is 150,000 bytes, and small readers of what the writers and ImageMagick produce.
#pragma once

#include "probe.h"

#include "image/ocColorProfile.h"
#include "image/ocImageCap.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Where the top and bottom caps keep their settings.
inline const wxString kCapSection = wxS("Settings/Top and bottom caps");

// Puts four bytes together least significant first, whatever the byte order of the machine: 23 2E
// 00 00 gives 0x2E23 = 11811. Nothing checks the range, so at + 3 must lie inside b.
inline uint32_t LE32(const std::string& b, size_t at)
{
    // Each byte goes through unsigned char because a plain char may be signed, and 0x80 or more
    // would then spread its sign over the higher bits. The top byte is widened before the shift to
    // keep it out of an int's sign bit.
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                                 static_cast<unsigned char>(b[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

inline int LE16(const std::string& b, size_t at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// The counterpart of LE32 for PNG, whose integers are stored most significant byte first.
inline uint32_t BE32(const std::string& b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
                                 static_cast<unsigned char>(b[at + 1]) << 16 |
                                 static_cast<unsigned char>(b[at + 2]) << 8 | static_cast<unsigned char>(b[at + 3]));
}

// One marker segment of a JPEG; data is the payload alone, without the marker and its two length
// bytes.
struct Segment
{
    int marker;
    std::string data;
};

// The marker segments of a JPEG up to the start of scan that have the given marker.
inline std::vector<Segment> Segments(const std::string& jpeg, int marker)
{
    std::vector<Segment> found;
    // The walk starts behind the two bytes of the start-of-image marker, which has no length
    // field.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF)
    {
        const int m = static_cast<unsigned char>(jpeg[at + 1]);
        // The stored length is big-endian and counts its own two bytes, so the payload is length -
        // 2 bytes and the next marker lies 2 + length further on.
        const size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        if (m == marker)
            found.push_back({m, jpeg.substr(at + 4, length - 2)});
        // Entropy-coded data follows the start of scan, so the chain of lengths ends here. The
        // test comes after the match, so 0xDA itself can still be asked for.
        if (m == 0xDA)
            break;
        at += 2 + length;
    }
    return found;
}

// A valid ICC profile of exactly `size` bytes: LittleCMS's sRGB with room after its last tag.
inline std::string PaddedProfile(size_t size)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number bytes = 0;
    // With a null buffer LittleCMS only reports the size it needs; the second call fills the
    // string made to that size.
    cmsSaveProfileToMem(srgb, nullptr, &bytes);
    std::string data(bytes, '\0');
    cmsSaveProfileToMem(srgb, &data[0], &bytes);
    cmsCloseProfile(srgb);
    // size must not be less than the profile's own length, or this would cut tags off instead of
    // adding room.
    data.resize(size, '\0');
    // An ICC header opens with the profile's length, big-endian, and it must agree with the padded
    // size: 150000 is written as 00 02 49 F0.
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>(size >> (24 - 8 * i));
    return data;
}

// The 16-bit samples ImageMagick reads from a file.
inline std::vector<unsigned short> Samples16Of(const std::string& path, const std::string& prefix = "")
{
    // prefix names the format, such as "tiff:", for files whose extension doesn't tell ImageMagick
    // what they are.
    std::string out;
    octest::Run({"convert", prefix + path, "-depth", "16", "-endian", "MSB", "rgb:-"}, &out);
    std::vector<unsigned short> samples(out.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned short>(static_cast<unsigned char>(out[2 * i]) << 8 |
                                                 static_cast<unsigned char>(out[2 * i + 1]));
    return samples;
}

inline std::string RgbOf(const std::string& path, int w, int h)
{
    std::string out;
    octest::Run({"convert", path, "-depth", "8", "rgb:-"}, &out);
    EXPECT_EQ(out.size(), static_cast<size_t>(w) * h * 3);
    return out;
}

using octest::FileSizeLimit;

struct SavingFixture : ::testing::Test
{
    static constexpr int kWidth = 37;
    static constexpr int kHeight = 23;

    // A solid strip of three columns plus diagonals eleven pixels apart, so mask edges fall at
    // many different places in a row.
    static bool MaskedAt(int x, int y) { return x < 3 || (x + y) % 11 == 0; }

    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        profileBytes = PaddedProfile(150000);
        doc.m_DefaultWorkingColorProfile.CopyData(reinterpret_cast<unsigned char*>(&profileBytes[0]),
                                             static_cast<unsigned long>(profileBytes.size()));
        folder = octest::MakeTempDir("save");
        // Bit 0 of a sample carries the mask. The AND clears it and drops what exceeds 16 bits,
        // then MaskedAt decides it: x=3, y=8, k=0 gives 13015, cleared to 13014, and is stored as
        // 13015 because 3 + 8 is a multiple of 11.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    pixels.push_back(static_cast<unsigned short>(((x * 1733 + y * 977 + k * 20011) & 0xFFFE) |
                                                                 (MaskedAt(x, y) ? 1 : 0)));
        image = new ocImage(pixels.data(), kWidth, kHeight);
        image->m_Document = &doc;
        image->m_Masked = true;
        image->m_ResolutionUnits = ResolutionPerInch;
        image->m_XResolution = image->m_YResolution = 300;
        image->m_NotesTitle = wxS("Sky");
        image->m_NotesText = wxS("A hill at dusk");
        image->ComputeRaw(0, 0, kWidth, kHeight, 1, 1);
    }

    void TearDown() override
    {
        // The image points at doc, so it goes first, while doc is still alive. The settings belong
        // to app, which outlives a test, so those the tests change are set again here for the next
        // one.
        delete image;
        app->WriteProfileString(wxS("Settings/TIFF"), wxS("compression"), wxS("none"));
        app->WriteProfileInt(wxS("Settings/TIFF"), wxS("bits per pixel"), 24);
        app->WriteProfileBool(wxS("Settings/TIFF"), wxS("save uncorrected colors"), false);
        app->WriteProfileInt(wxS("Settings/JPEG"), wxS("quality"), 75);
    }

    // Saves with no margins, cuts, caps or output profile. The four sizes 0 are left, right, top
    // and bottom; tests that need others call SaveToFile themselves.
    bool SaveAs(const std::string& path, Samples samples)
    {
        const wxColour white = *wxWHITE;
        return image->SaveToFile(wxString(path), samples, false, nullptr, 0, white, 0, white, 0,
                                 *ocImage::m_ImageCapNone, 0, *ocImage::m_ImageCapNone);
    }

    ocPanoramaDoc doc;
    ocImage* image = nullptr;
    // Kept for the whole test as the reference that samples read back from files are compared
    // with.
    std::vector<unsigned short> pixels;
    std::string profileBytes;
    std::string folder;
};
