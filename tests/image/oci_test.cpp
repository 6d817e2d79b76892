// The core's raw format: the header layout, rows at 8, 12 and 16 bits with and without mask
// rows, depth chosen from the settings, and round trips that must be bit-exact, also for a file
// written in the other byte order.
#include "files.h"

#include "image/ocImageInfo.h"
#include "services/ocApp.h"

#include <wx/config.h>
#include <wx/dir.h>

#include <algorithm>
#include <cstring>

namespace
{
// A stored image of 16-bit samples with bit 0 carrying a mask on every third pixel.
std::unique_ptr<ocImage> Pattern(int width, int height, bool masked)
{
    // The samples are packed three to a pixel, row after row. Each value has bit 0 cleared before
    // the mask is put in, so an odd sample can only mean a masked pixel: x=1, y=0, k=0 gives 4099
    // (0x1003), stored as 0x1002. All three samples of a pixel carry the same bit.
    std::vector<unsigned short> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const unsigned short bit = masked && (x + y) % 3 == 0 ? 1 : 0;
            for (int k = 0; k < 3; ++k)
                pixels[(static_cast<size_t>(y) * width + x) * 3 + k] =
                    static_cast<unsigned short>(((x * 4099 + y * 917 + k * 20011) & 0xFFFE) | bit);
        }
    auto image = std::make_unique<ocImage>(pixels.data(), width, height);
    image->m_Masked = masked;
    image->m_ResolutionUnits = ResolutionPerInch;
    // The two resolutions differ, so exchanging them would show, and both are exact in binary,
    // which allows plain equality after a reload.
    image->m_XResolution = 300.5;
    image->m_YResolution = 72.25;
    return image;
}

// The setting outlives the test that writes it, hence the reset in TearDown.
void SetBits(int bits)
{
    app->WriteProfileInt(wxS("Settings/OCI"), wxS("bits per pixel"), bits);
}

// Reads in the byte order of the machine running the test. The copy avoids an unaligned access;
// the caller must make sure that four bytes exist at that offset.
int32_t Int32At(const std::string& bytes, size_t at)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Without a document the callers compare 16-bit scan lines; with a prepared one they compare the
// 8-bit raster. A failed open is recorded but does not stop the function, because the fatal ASSERT
// macros cannot be used where a value is returned.
std::unique_ptr<ocImage> Reload(const std::string& path, ocPanoramaDoc* doc = nullptr)
{
    auto image = std::make_unique<ocImage>();
    image->m_Document = doc;
    EXPECT_TRUE(image->OpenFile(wxString::FromUTF8(path), false));
    image->LoadRaw(QualityNormal);
    return image;
}

class RawFormat : public ::testing::Test
{
protected:
    void SetUp() override { dir = octest::MakeTempDir("oci"); }
    // Runs after each test, also after a failed assertion, so a depth chosen by one test does not
    // leak into the next.
    void TearDown() override { SetBits(45); }
    std::string dir;
};

TEST_F(RawFormat, RoundTripsAreBitExactWithMasksAtEveryDepth)
{
    // Nine pixels are 27 samples. At 16 bits that is 54 bytes a row; at 12 bits it is 40.5,
    // rounded up to 41, and a mask row of nine bits adds 2 bytes. The masked 12-bit file is
    // therefore 48 + 4 * 43 = 220 bytes long.
    const struct
    {
        int settingBits, fileBits;
        bool masked;
        size_t rowBytes;
    } cases[] = {{48, 16, false, 6 * 9}, {48, 16, true, 6 * 9}, {36, 12, false, 9 * 4 + 5},
                 {36, 12, true, 9 * 4 + 5 + 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fileBits << " bits" << (c.masked ? " masked" : ""));
        SetBits(c.settingBits);
        auto image = Pattern(9, 4, c.masked);
        const std::string path = dir + "/r.oci";
        ASSERT_TRUE(image->SaveToOci(wxString::FromUTF8(path), Samples16Uncorrected, false));
        const std::string bytes = octest::ReadFile(path);
        ASSERT_EQ(bytes.size(), 48 + 4 * c.rowBytes);
        EXPECT_EQ(bytes.substr(0, 4), "oci\n");
        EXPECT_EQ(Int32At(bytes, 4), 1);
        EXPECT_EQ(Int32At(bytes, 8), c.masked && c.fileBits == 12 ? 1 : 0) << "16-bit files carry no mask rows";
        EXPECT_EQ(Int32At(bytes, 12), c.fileBits);
        EXPECT_EQ(Int32At(bytes, 16), 9);
        EXPECT_EQ(Int32At(bytes, 20), 4);
        EXPECT_EQ(Int32At(bytes, 24), ResolutionPerInch);

        auto back = Reload(path);
        // A 12-bit file is also expected to report 16-bit samples, since its values are widened on
        // loading.
        EXPECT_EQ(back->m_FileSampleSize, SampleSize16);
        EXPECT_EQ(back->m_XResolution, 300.5);
        EXPECT_EQ(back->m_YResolution, 72.25);
        for (int y = 0; y < 4; ++y)
            for (int i = 0; i < 9 * 3; ++i)
            {
                const unsigned s = image->ScanLine(y)[i];
                // Widening from 12 bits repeats the top four bits in the empty low ones, so full
                // scale stays full scale: 0x1002 is kept as 0x100 and comes back as 0x1001.
                const unsigned want = c.fileBits == 16 ? s : (((s >> 4) << 4) | (s >> 12));
                const unsigned mask = c.masked ? s & 1 : 0;
                // With a mask row, bit 0 belongs to the mask again and replaces the repeated bit,
                // so the unmasked sample 0x1002 comes back as 0x1000 instead of 0x1001. At 16 bits
                // the mask travels inside the sample itself.
                ASSERT_EQ(back->ScanLine(y)[i], c.fileBits == 12 && c.masked ? ((want & 0xFFFE) | mask) : want) << y << "," << i;
            }
    }
}

TEST_F(RawFormat, EightBitRoundTripKeepsTheMaskByteAndPlacesColoursRightInEveryRotation)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, false);
    ocImage image;
    image.m_Document = &doc;
    image.m_Masked = true;
    image.SetWidthAndHeight(9, 2);
    // Four bytes a pixel, the last being the mask. Masking pixel 2 and the last pixel of each row
    // puts bits into both mask bytes, because nine pixels need one bit more than a byte holds.
    for (size_t i = 0; i < 9 * 2; ++i)
    {
        unsigned char* p = image.m_Raster + i * 4;
        p[0] = static_cast<unsigned char>(i * 11), p[1] = static_cast<unsigned char>(i * 7 + 1);
        p[2] = static_cast<unsigned char>(200 - i), p[3] = i % 9 == 8 || i == 2 ? 1 : 0;
    }
    // The raster was filled by hand, so the area of 9 by 2 pixels has to be marked valid by hand
    // too.
    image.m_RasterValid = image.m_RawValid = ValidRect{0, 9, 0, 2, 1, 1};
    const std::string path = dir + "/eight.oci";
    ASSERT_TRUE(image.SaveToOci(wxString::FromUTF8(path), Samples16Corrected, false)) << "no 16-bit buffer: 8 bits";
    const std::string bytes = octest::ReadFile(path);
    ASSERT_EQ(bytes.size(), 48u + 2 * (27 + 2));
    EXPECT_EQ(Int32At(bytes, 12), 8);
    EXPECT_EQ(static_cast<unsigned char>(bytes[48]), 200u) << "blue first";
    EXPECT_EQ(static_cast<unsigned char>(bytes[48 + 27]), 0x04u) << "pixel 2 in bit 2";
    EXPECT_EQ(static_cast<unsigned char>(bytes[48 + 28]), 0x01u) << "pixel 8 in bit 0 of the second byte";

    for (int r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        auto back = std::make_unique<ocImage>();
        back->m_Document = &doc;
        back->m_Rotation = r;
        ASSERT_TRUE(back->OpenFile(wxString::FromUTF8(path), false));
        back->LoadRaw(QualityNormal);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 9; ++x)
            {
                // Maps the stored position to where it lands after r turns; the fourth byte is
                // compared as well, so the mask must turn with the colours.
                int col, row;
                files::Rotated(x, y, 9, 2, r, &col, &row);
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(files::RasterByte(back.get(), col, row, k), image.m_Raster[(y * 9 + x) * 4 + k]);
            }
    }
}

TEST_F(RawFormat, DepthFollowsTheSettingsAndSamplesChoice)
{
    // The setting counts all three channels, so 36 means 12 bits a sample and 48 means 16. It
    // decides for SamplesDefault, while Samples8 overrides it. With nothing stored, SamplesDefault
    // gives 8 bits and an explicit 16-bit choice gives 16.
    const struct
    {
        int setting; // 0: none stored
        Samples samples;
        int bits;
    } cases[] = {{0, SamplesDefault, 8}, {0, Samples16Corrected, 16}, {36, Samples16Corrected, 12},
                 {48, Samples16Uncorrected, 16}, {48, Samples8, 8}, {48, SamplesDefault, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.samples);
        // Absence is tested by deleting the entry, as earlier tests and TearDown leave a value
        // behind.
        if (c.setting)
            SetBits(c.setting);
        else
            wxConfigBase::Get()->DeleteEntry(wxS("/Settings/OCI/bits per pixel"));
        auto image = Pattern(3, 1, false);
        const std::string path = dir + "/d.oci";
        ASSERT_TRUE(image->SaveToOci(wxString::FromUTF8(path), c.samples, false));
        const std::string bytes = octest::ReadFile(path);
        EXPECT_EQ(Int32At(bytes, 12), c.bits);
        // One row of nine samples: 9 bytes, 13.5 rounded up to 14, or 18.
        EXPECT_EQ(bytes.size(), 48u + (c.bits == 8 ? 9 : c.bits == 12 ? 14 : 18));
    }
}

TEST_F(RawFormat, AFileOfTheOtherByteOrderLoadsTheSamePixels)
{
    SetBits(48);
    auto image = Pattern(5, 3, true);
    const std::string path = dir + "/native.oci";
    ASSERT_TRUE(image->SaveToOci(wxString::FromUTF8(path), Samples16Uncorrected, false));
    std::string bytes = octest::ReadFile(path);
    // The magic is text and keeps its order; the seven 32-bit fields after it are reversed one by
    // one.
    for (size_t at = 4; at < 32; at += 4)
        std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
    // The two resolutions are 8-byte values and must be reversed whole.
    for (size_t at = 32; at < 48; at += 8)
        std::reverse(bytes.begin() + at, bytes.begin() + at + 8);
    // Swapping pairs is right only because the depth was set to 16 bits, where everything after
    // the header is 2-byte samples.
    for (size_t at = 48; at < bytes.size(); at += 2)
        std::swap(bytes[at], bytes[at + 1]);
    const std::string swapped = dir + "/swapped.oci";
    octest::WriteFile(swapped, bytes);

    ocImage header;
    std::unique_ptr<ocImageInfo> info(header.ImageOpen(wxString::FromUTF8(swapped)));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->m_OciSwap);
    EXPECT_EQ(info->m_Oci.width, 5);
    EXPECT_EQ(info->m_Oci.xResolution, 300.5);
    info.reset();

    auto back = Reload(swapped);
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(back->ScanLine(y)[i], image->ScanLine(y)[i]);
}

TEST_F(RawFormat, DeepFilesInARasterOnlyImageKeepTheirTopBytes)
{
    ocPanoramaDoc doc;
    files::Prepare(doc, false);
    for (int bits : {48, 36})
    {
        SetBits(bits);
        auto image = Pattern(7, 2, false);
        const std::string path = dir + "/deep.oci";
        ASSERT_TRUE(image->SaveToOci(wxString::FromUTF8(path), Samples16Uncorrected, false));
        auto back = Reload(path, &doc);
        // Makes sure that the comparison below really concerns the 8-bit raster. The top byte is
        // the same for both depths, since 12-bit storage loses only the low four bits.
        ASSERT_EQ(back->m_Raw, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 7; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(files::RasterByte(back.get(), x, y, k), image->ScanLine(y)[x * 3 + k] >> 8u);
    }
}

TEST_F(RawFormat, RefusedHeadersSayUnsupportedFormat)
{
    SetBits(48);
    const std::string good = dir + "/good.oci";
    ASSERT_TRUE(Pattern(2, 2, false)->SaveToOci(wxString::FromUTF8(good), Samples16Uncorrected, false));
    const std::string bytes = octest::ReadFile(good);
    // Works on a copy, so each case differs from a good file in a single field.
    auto patched = [&](size_t at, int32_t value) {
        std::string b = bytes;
        std::memcpy(&b[at], &value, 4);
        return b;
    };
    // A mask flag of 1 is valid in a 12-bit file but refused here, where the samples are 16 bits
    // wide.
    const struct
    {
        const char* name;
        std::string content;
    } cases[] = {{"magic", "OCI\n" + bytes.substr(4)}, {"version", patched(4, 3)},     {"mask", patched(8, 2)},
                 {"16-bit mask", patched(8, 1)},       {"bits", patched(12, 10)},       {"unit", patched(24, 3)},
                 {"zero width", patched(16, 0)},       {"absurd height", patched(20, 0x7FFFFFFF)},
                 {"negative width", patched(16, -5)},  {"short header", bytes.substr(0, 40)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/bad.oci";
        octest::WriteFile(path, c.content);
        ocImage image;
        // Created anew for each case and before the open, so exactly one message must come from
        // each refusal.
        files::Messages messages;
        EXPECT_FALSE(image.OpenFile(wxString::FromUTF8(path), false));
        EXPECT_EQ(messages.Count(), 1u);
    }
}

TEST_F(RawFormat, WritesBesideTheFileAndReplacesItOnlyWhenComplete)
{
    // A folder of its own, so that the file count at the end sees nothing but this test's output.
    const std::string folder = octest::MakeTempDir("replace");
    const std::string path = folder + "/kept.oci";
    octest::WriteFile(path, "previous");
    auto image = Pattern(3, 3, false);
    EXPECT_FALSE(image->SaveToOci(wxString::FromUTF8(folder + "/no/such/folder/x.oci"), Samples16Uncorrected, false));
    EXPECT_EQ(octest::ReadFile(path), "previous");
    ASSERT_TRUE(image->SaveToOci(wxString::FromUTF8(path), Samples16Uncorrected, false));
    EXPECT_EQ(octest::ReadFile(path).substr(0, 4), "oci\n");
    wxArrayString names;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &names);
    EXPECT_EQ(names.size(), 1u) << "no temporary file is left behind";
}
} // namespace
